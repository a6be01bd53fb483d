// Quoting of untrusted texts inside messages: the text in double quotes with
// quotes, backslashes and unprintable characters escaped, so a message stays
// one readable line whatever the text held.
#pragma once

#include <string>
#include <string_view>

namespace halvern::attenuation_internal {

// Appends `"text"`: '"' and '\' get a backslash; tab, line feed, carriage
// return and NUL are written \t \n \r \0; any other unprintable code point as
// \u{hex} (lower-case, no leading zeros); everything else, non-ASCII
// included, as it is. Invalid UTF-8 bytes are written as U+FFFD.
void append_debug_quoted(std::string& out, std::string_view text);

// Whether a code point is printable: not in the general categories Cc, Cf,
// Cs, Co, Cn, Zl, Zp, Zs (the ASCII space excepted).
[[nodiscard]] bool is_printable(char32_t code_point);

}  // namespace halvern::attenuation_internal
