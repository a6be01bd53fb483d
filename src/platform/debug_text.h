// Quoting of untrusted texts inside messages, as Rust's Debug formatting
// quotes a string: the text in double quotes with quotes, backslashes and
// unprintable characters escaped, so a message stays one readable line
// whatever the text held. Pure and thread-safe.
//
// Tests: tests/platform/debug_text_test.cc.
#pragma once

#include <string>
#include <string_view>

namespace halvern {

// Appends `"text"`: '"' and '\' get a backslash; tab, line feed, carriage
// return and NUL are written \t \n \r \0; any other character that is not
// printable (unicode::is_printable) as \u{hex} (lower-case, no leading
// zeros); everything else, non-ASCII included, as it is. Bytes that are not
// well-formed UTF-8 are written as U+FFFD, one per byte.
void append_debug_quoted(std::string& out, std::string_view text);

// The same as a new string.
[[nodiscard]] std::string debug_quoted(std::string_view text);

}  // namespace halvern
