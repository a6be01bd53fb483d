/*
 * Checks that reading an environment variable keeps an empty value apart from an unset one.
 */
#include "platform/env.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace halvern {
namespace {

TEST(Env, ReadsSetEmptyAndUnsetVariables) {
  ASSERT_EQ(setenv("HALVERN_ENV_TEST_SET", " enforce ", 1), 0);
  ASSERT_EQ(setenv("HALVERN_ENV_TEST_EMPTY", "", 1), 0);
  // Removes a value the process may have inherited.
  ASSERT_EQ(unsetenv("HALVERN_ENV_TEST_UNSET"), 0);
  EXPECT_EQ(read_env("HALVERN_ENV_TEST_SET"), " enforce ");  // returned as is, untrimmed
  EXPECT_EQ(read_env("HALVERN_ENV_TEST_EMPTY"), "");
  EXPECT_EQ(read_env("HALVERN_ENV_TEST_UNSET"), std::nullopt);
  EXPECT_EQ(read_env(nullptr), std::nullopt);
}

}  // namespace
}  // namespace halvern
