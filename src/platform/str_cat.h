// Message building without <format> (not shipped with the toolchain's
// library): str_cat("max_depth ", 3, " exceeds ...") appends texts and
// integers (in decimal) to one string, left to right.
//
// Prefer it to chains of `"text" + std::string(...)`: besides building the
// result in one place, it only ever appends, where prepending to a temporary
// string makes g++ 12 at -O3 report a false -Wrestrict overlap.
#pragma once

#include <concepts>
#include <string>
#include <string_view>

namespace halvern {
namespace platform::internal {

inline void append_piece(std::string& out, std::string_view text) { out += text; }
inline void append_piece(std::string& out, char c) { out += c; }

template <std::integral Integer>
  requires(!std::same_as<Integer, char> && !std::same_as<Integer, bool>)
void append_piece(std::string& out, Integer value) {
  out += std::to_string(value);
}

}  // namespace platform::internal

template <typename... Pieces>
[[nodiscard]] std::string str_cat(const Pieces&... pieces) {
  std::string out;
  (platform::internal::append_piece(out, pieces), ...);
  return out;
}

}  // namespace halvern
