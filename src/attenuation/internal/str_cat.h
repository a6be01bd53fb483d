// Message building without <format> (not shipped with the toolchain's
// library): str_cat("max_depth ", 3, " exceeds ...") concatenates texts and
// integers in decimal.
#pragma once

#include <concepts>
#include <string>
#include <string_view>

namespace halvern::attenuation_internal {

inline void append_piece(std::string& out, std::string_view text) { out += text; }

template <std::integral Integer>
  requires(!std::same_as<Integer, char> && !std::same_as<Integer, bool>)
void append_piece(std::string& out, Integer value) {
  out += std::to_string(value);
}

template <typename... Pieces>
[[nodiscard]] std::string str_cat(const Pieces&... pieces) {
  std::string out;
  (append_piece(out, pieces), ...);
  return out;
}

}  // namespace halvern::attenuation_internal
