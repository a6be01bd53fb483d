// Input echoed in messages (values, schema types, JSON) is cut to a bounded
// size, so that no input, however large or however much of it is shared,
// makes a large message.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace halvern::cedar::internal {

inline constexpr std::size_t kMaxEchoBytes = 1024;
inline constexpr std::string_view kCutMark = "\u2026";  // …

// The text, or when it is longer than max_bytes its first bytes up to
// max_bytes (not splitting a character) followed by kCutMark.
[[nodiscard]] std::string cut_echo(std::string text, std::size_t max_bytes = kMaxEchoBytes);

}  // namespace halvern::cedar::internal
