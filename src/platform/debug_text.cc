// Quoting of untrusted texts inside messages (see debug_text.h).
#include "platform/debug_text.h"

#include <cstdio>

#include "platform/unicode.h"
#include "platform/utf8.h"

namespace halvern {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// The named escapes come before the printable test because a quote or backslash is itself
// printable and would otherwise go out bare.
void append_escaped(std::string& out, char32_t code_point) {
  switch (code_point) {
    case U'"': out += "\\\""; return;
    case U'\\': out += "\\\\"; return;
    case U'\t': out += "\\t"; return;
    case U'\n': out += "\\n"; return;
    case U'\r': out += "\\r"; return;
    case U'\0': out += "\\0"; return;
    default: break;
  }
  if (unicode::is_printable(code_point)) {
    unicode::append_utf8(out, code_point);
    return;
  }
  // Room for eight hex digits: with the four framing characters and the terminating NUL that makes
  // 13 bytes.
  char hex[16];
  std::snprintf(hex, sizeof hex, "\\u{%x}", static_cast<unsigned>(code_point));
  out += hex;
}

}  // namespace

void append_debug_quoted(std::string& out, std::string_view text) {
  out += '"';
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto decoded = unicode::decode_utf8(text, pos);
    append_escaped(out, decoded ? decoded->code_point : kReplacementCharacter);
    // A byte that does not decode is stepped over alone, so a valid character right after it is
    // still kept.
    pos += decoded ? decoded->length : 1;
  }
  out += '"';
}

std::string debug_quoted(std::string_view text) {
  std::string out;
  // Exact when nothing is escaped, the two being the quotes; escapes may grow the string further.
  out.reserve(text.size() + 2);
  append_debug_quoted(out, text);
  return out;
}

}  // namespace halvern
