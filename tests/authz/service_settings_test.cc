// The two settings read from the environment.
#include <gtest/gtest.h>

#include "authz/service_settings.h"

namespace halvern {
namespace {

using Value = std::optional<std::string>;

// The word "enforce" is matched after trimming and without regard to case, so the tab and U+2003
// behind it do no harm. An unset, empty, longer or undecodable value gives Observe.
TEST(ServiceSettings, UnattributedRunMode) {
  // "\xFF" is a literal of its own because the hex escape would otherwise take in the e that
  // follows.
  const std::pair<Value, UnattributedRunMode> cases[] = {
      {std::nullopt, UnattributedRunMode::Observe},
      {"enforce", UnattributedRunMode::Enforce},
      {"  EnFoRcE\t\u2003", UnattributedRunMode::Enforce},
      {"enforce!", UnattributedRunMode::Observe},
      {"enforced", UnattributedRunMode::Observe},
      {"", UnattributedRunMode::Observe},
      {"observe", UnattributedRunMode::Observe},
      {"\xFF" "enforce", UnattributedRunMode::Observe},
      {"enforce\xC0", UnattributedRunMode::Observe},  // not valid UTF-8
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(parse_unattributed_run_mode(value), expected) << value.value_or("(unset)");
}

TEST(ServiceSettings, RunEndsReadyGraceSeconds) {
  // Values from 0 to 600 pass, and 601 gives the default 60, not the nearest limit. One plus sign
  // and leading zeros are accepted; 18446744073709551616, one past the 64-bit maximum, gives 60
  // and does not wrap to 0.
  const std::pair<Value, std::uint64_t> cases[] = {
      {std::nullopt, 60},
      {" 42 ", 42},
      {"+0", 0},
      {"0", 0},
      {"600", 600},
      {"601", 60},
      {"-5", 60},
      {"+", 60},
      {"-", 60},
      {"++5", 60},
      {"4 2", 60},
      {"", 60},
      {"\u00A0", 60},
      {"18446744073709551616", 60},
      {"99999999999999999999999", 60},
      {"000000000000000000007", 7},
      {"1e2", 60},
      {"\xFF", 60},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(parse_run_ends_ready_grace_secs(value), expected) << value.value_or("(unset)");
  }
}

}  // namespace
}  // namespace halvern
