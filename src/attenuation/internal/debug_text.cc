// Escaping of texts quoted in scope messages (see debug_text.h).
#include "attenuation/internal/debug_text.h"

#include <cstdint>
#include <cstdio>

namespace halvern::attenuation_internal {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes one UTF-8 character at `pos` and advances past it; an invalid or
// truncated sequence yields U+FFFD and advances by one byte.
struct LeadByte {
  std::size_t length;  // 0 for a byte that cannot start a character
  char32_t bits;       // the payload bits of the lead byte
  char32_t minimum;    // the smallest code point this length may encode
};

LeadByte classify_lead(unsigned char lead) {
  if ((lead & 0xE0) == 0xC0) return {2, lead & 0x1Fu, 0x80};
  if ((lead & 0xF0) == 0xE0) return {3, lead & 0x0Fu, 0x800};
  if ((lead & 0xF8) == 0xF0) return {4, lead & 0x07u, 0x10000};
  return {0, 0, 0};
}

bool is_scalar_value(char32_t cp) { return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF); }

// Decodes one UTF-8 character at `pos` and advances past it; an invalid,
// overlong or truncated sequence yields U+FFFD and advances by one byte.
char32_t decode_next(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  const LeadByte info = classify_lead(lead);
  if (info.length == 0 || pos + info.length > text.size()) {
    ++pos;
    return kReplacementCharacter;
  }
  char32_t value = info.bits;
  for (std::size_t i = 1; i < info.length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return kReplacementCharacter;
    }
    value = (value << 6) | (next & 0x3Fu);
  }
  if (value < info.minimum || !is_scalar_value(value)) {
    ++pos;
    return kReplacementCharacter;
  }
  pos += info.length;
  return value;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void append_escaped(std::string& out, char32_t cp) {
  switch (cp) {
    case U'"': out += "\\\""; return;
    case U'\\': out += "\\\\"; return;
    case U'\t': out += "\\t"; return;
    case U'\n': out += "\\n"; return;
    case U'\r': out += "\\r"; return;
    case U'\0': out += "\\0"; return;
    default: break;
  }
  if (is_printable(cp)) {
    append_utf8(out, cp);
    return;
  }
  char hex[16];
  std::snprintf(hex, sizeof hex, "\\u{%x}", static_cast<unsigned>(cp));
  out += hex;
}

}  // namespace

void append_debug_quoted(std::string& out, std::string_view text) {
  out += '"';
  std::size_t pos = 0;
  while (pos < text.size()) append_escaped(out, decode_next(text, pos));
  out += '"';
}

}  // namespace halvern::attenuation_internal
