// Small rules several in-memory stores share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "platform/time.h"

namespace halvern::storage::internal {

// An action counter one step further. It stops at its maximum instead of
// wrapping to 0: a wrap would silently hand a spent action budget back.
[[nodiscard]] constexpr std::uint32_t saturating_increment(std::uint32_t count) {
  return count == std::numeric_limits<std::uint32_t>::max() ? count : count + 1;
}

// Whether a record with this expiry is still unexpired: no expiry, or one not
// earlier than now. The clock is read only when there is an expiry to test.
[[nodiscard]] inline bool unexpired(const std::optional<UtcTime>& expires_at, const Clock& clock) {
  return !expires_at || *expires_at >= clock.now();
}

// Cuts a list to its first `limit` entries when a limit is given.
template <typename T>
void keep_first(std::vector<T>& list, std::optional<std::uint64_t> limit) {
  if (limit && list.size() > *limit) {
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(*limit), list.end());
  }
}

}  // namespace halvern::storage::internal
