// Helpers shared by the fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace halvern::fuzz {

// A property every input must keep. A broken one is a finding: say which and
// abort, so libFuzzer saves the input and the replay fails.
inline void check(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "fuzz property broken: %s\n", property);
  std::abort();
}

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Two texts from one input: before and after its first line feed (the second
// is empty when there is none).
inline std::pair<std::string_view, std::string_view> split_at_first_line(std::string_view input) {
  const std::size_t line_end = input.find('\n');
  if (line_end == std::string_view::npos) return {input, {}};
  return {input.substr(0, line_end), input.substr(line_end + 1)};
}

}  // namespace halvern::fuzz
