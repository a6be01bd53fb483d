// A boxed optional behaves as std::optional does for a value that lives
// elsewhere: a copy owns its own value, comparison looks at the values, and
// absence compares equal to nullopt only.
#include "platform/boxed_optional.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace halvern {
namespace {

using Texts = std::vector<std::string>;

TEST(BoxedOptional, CopiesOwnTheirValueAndCompareByIt) {
  BoxedOptional<Texts> original(Texts{"ssn", "email"});
  BoxedOptional<Texts> copy = original;
  copy->push_back("phone");
  EXPECT_EQ(original, (Texts{"ssn", "email"}));
  EXPECT_EQ(*copy, (Texts{"ssn", "email", "phone"}));
  EXPECT_FALSE(copy == original);
  copy = original;
  EXPECT_EQ(copy, original);

  BoxedOptional<Texts> moved = std::move(copy);
  EXPECT_EQ(moved, original);
}

TEST(BoxedOptional, AbsenceIsNulloptAndNoValue) {
  const BoxedOptional<Texts> absent;
  const BoxedOptional<Texts> from_empty_optional = std::optional<Texts>();
  const BoxedOptional<Texts> empty_value(Texts{});
  EXPECT_EQ(absent, std::nullopt);
  EXPECT_EQ(absent, from_empty_optional);
  EXPECT_FALSE(empty_value == std::nullopt);  // present, though empty
  EXPECT_FALSE(absent == empty_value);
  EXPECT_FALSE(absent == Texts{});

  BoxedOptional<Texts> reset(Texts{"a"});
  reset.reset();
  EXPECT_FALSE(reset.has_value());
  EXPECT_EQ(reset, absent);
}

}  // namespace
}  // namespace halvern
