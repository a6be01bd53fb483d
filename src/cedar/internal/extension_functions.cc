/*
 * Keeps one constant table that is read in two ways: by name through a scan, and by enum value
 * through direct indexing. Both hand out the same entries, which live as long as the program.
 * Direct indexing depends on row order, which is verified at compile time.
 */
#include "cedar/internal/extension_functions.h"

#include <array>

namespace halvern::cedar::internal {

namespace {

using F = ExtensionFunction;

// In the order of the ExtensionFunction enum; extension_function_info relies on it.
constexpr std::array<ExtensionFunctionInfo, 22> kFunctions = {{
    {"decimal", F::Decimal, false, 1},
    {"ip", F::Ip, false, 1},
    {"datetime", F::Datetime, false, 1},
    {"duration", F::Duration, false, 1},
    {"lessThan", F::LessThan, true, 1},
    {"lessThanOrEqual", F::LessThanOrEqual, true, 1},
    {"greaterThan", F::GreaterThan, true, 1},
    {"greaterThanOrEqual", F::GreaterThanOrEqual, true, 1},
    {"isIpv4", F::IsIpv4, true, 0},
    {"isIpv6", F::IsIpv6, true, 0},
    {"isLoopback", F::IsLoopback, true, 0},
    {"isMulticast", F::IsMulticast, true, 0},
    {"isInRange", F::IsInRange, true, 1},
    {"offset", F::Offset, true, 1},
    {"durationSince", F::DurationSince, true, 1},
    {"toDate", F::ToDate, true, 0},
    {"toTime", F::ToTime, true, 0},
    {"toMilliseconds", F::ToMilliseconds, true, 0},
    {"toSeconds", F::ToSeconds, true, 0},
    {"toMinutes", F::ToMinutes, true, 0},
    {"toHours", F::ToHours, true, 0},
    {"toDays", F::ToDays, true, 0},
}};

// A missing row fails too: the array's unfilled tail is zeroed, so its function has value 0 at a
// nonzero index.
constexpr bool table_follows_enum_order() {
  for (std::size_t i = 0; i < kFunctions.size(); ++i) {
    if (static_cast<std::size_t>(kFunctions[i].function) != i) return false;
  }
  return true;
}
static_assert(table_follows_enum_order(), "one entry per function, in ExtensionFunction order");

}  // namespace

// Matching is exact, including case, so "isipv4" finds nothing.
const ExtensionFunctionInfo* find_extension_function(std::string_view name) {
  for (const ExtensionFunctionInfo& info : kFunctions) {
    if (info.name == name) return &info;
  }
  return nullptr;
}

// There is no range check, so the argument must be a listed enumerator; Offset, for example, reads
// row 13.
const ExtensionFunctionInfo& extension_function_info(ExtensionFunction function) {
  return kFunctions[static_cast<std::size_t>(function)];
}

}  // namespace halvern::cedar::internal
