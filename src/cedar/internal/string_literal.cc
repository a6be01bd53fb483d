#include "cedar/internal/string_literal.h"

#include <algorithm>
#include <cstdint>

#include "platform/result_macros.h"

namespace halvern::cedar::internal {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes the code point's UTF-8 bytes to `out` (room for four); their count.
std::size_t encode_utf8(std::uint32_t code_point, char* out) {
  if (code_point < 0x80) {
    out[0] = static_cast<char>(code_point);
    return 1;
  }
  if (code_point < 0x800) {
    out[0] = static_cast<char>(0xc0 | (code_point >> 6));
    out[1] = static_cast<char>(0x80 | (code_point & 0x3f));
    return 2;
  }
  if (code_point < 0x10000) {
    out[0] = static_cast<char>(0xe0 | (code_point >> 12));
    out[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3f));
    out[2] = static_cast<char>(0x80 | (code_point & 0x3f));
    return 3;
  }
  out[0] = static_cast<char>(0xf0 | (code_point >> 18));
  out[1] = static_cast<char>(0x80 | ((code_point >> 12) & 0x3f));
  out[2] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3f));
  out[3] = static_cast<char>(0x80 | (code_point & 0x3f));
  return 4;
}

// One decoded escape: its UTF-8 bytes (none for a line continuation) and
// how many bytes of the body it took.
struct DecodedEscape {
  char bytes[4] = {};
  std::size_t length = 1;
  std::size_t consumed = 2;
};

using EscapeResult = std::expected<DecodedEscape, EscapeError>;

std::unexpected<EscapeError> bad_escape(std::string_view body, std::size_t at, std::size_t length) {
  return std::unexpected(EscapeError{
      "the input `" + std::string(body.substr(at, length)) + "` is not a valid escape", at + 1});
}

// `\x` at body[at]: two hex digits of an ASCII byte.
EscapeResult decode_hex_escape(std::string_view body, std::size_t at) {
  int high = at + 2 < body.size() ? hex_value(body[at + 2]) : -1;
  int low = at + 3 < body.size() ? hex_value(body[at + 3]) : -1;
  if (high < 0 || low < 0 || high > 7) return bad_escape(body, at, std::min<std::size_t>(4, body.size() - at));
  DecodedEscape decoded;
  decoded.bytes[0] = static_cast<char>(high * 16 + low);
  decoded.consumed = 4;
  return decoded;
}

// `\u{...}` at body[at]: one to six hex digits of a scalar value.
EscapeResult decode_unicode_escape(std::string_view body, std::size_t at) {
  std::size_t close = body.find('}', at);
  if (at + 2 >= body.size() || body[at + 2] != '{' || close == std::string_view::npos) return bad_escape(body, at, 2);
  std::string_view digits = body.substr(at + 3, close - at - 3);
  if (digits.empty() || digits.size() > 6) return bad_escape(body, at, close + 1 - at);
  std::uint32_t code_point = 0;
  for (char d : digits) {
    int v = hex_value(d);
    if (v < 0) return bad_escape(body, at, close + 1 - at);
    code_point = code_point * 16 + static_cast<std::uint32_t>(v);
  }
  if (code_point > 0x10ffff || (code_point >= 0xd800 && code_point <= 0xdfff)) {
    return bad_escape(body, at, close + 1 - at);
  }
  DecodedEscape decoded;
  decoded.length = encode_utf8(code_point, decoded.bytes);
  decoded.consumed = close + 1 - at;
  return decoded;
}

// A line continuation at body[at]: the break and the white space that
// follows decode to nothing.
DecodedEscape skip_line_continuation(std::string_view body, std::size_t at) {
  std::size_t j = at + 1;
  while (j < body.size() && (body[j] == ' ' || body[j] == '\t' || body[j] == '\n' || body[j] == '\r')) {
    ++j;
  }
  DecodedEscape decoded;
  decoded.length = 0;
  decoded.consumed = j - at;
  return decoded;
}

// The escape whose backslash is at body[at]; `\*` only in a pattern.
EscapeResult decode_escape(std::string_view body, std::size_t at, bool pattern) {
  if (at + 1 >= body.size()) return bad_escape(body, at, 1);
  DecodedEscape decoded;
  switch (body[at + 1]) {
    case 'n': decoded.bytes[0] = '\n'; break;
    case 'r': decoded.bytes[0] = '\r'; break;
    case 't': decoded.bytes[0] = '\t'; break;
    case '0': decoded.bytes[0] = '\0'; break;
    case '\\': decoded.bytes[0] = '\\'; break;
    case '"': decoded.bytes[0] = '"'; break;
    case '\'': decoded.bytes[0] = '\''; break;
    case '*':
      if (!pattern) return bad_escape(body, at, 2);
      decoded.bytes[0] = '*';
      break;
    case 'x': return decode_hex_escape(body, at);
    case 'u': return decode_unicode_escape(body, at);
    case '\n':
    case '\r': return skip_line_continuation(body, at);
    default: return bad_escape(body, at, 2);
  }
  return decoded;
}

// Walks the literal body and reports each piece to the sink: runs of
// literal bytes and decoded escapes through sink.text(), wildcards
// (unescaped `*` in patterns) through sink.wildcard(). Shared by plain
// strings and patterns. In a string a run of plain bytes goes in as one
// piece, and an escape is decoded in place: a literal costs a pass, not an
// append per byte and a string per escape.
template <typename Sink>
std::expected<void, EscapeError> unescape(std::string_view raw, bool pattern, Sink& sink) {
  std::string_view body = raw.substr(1, raw.size() - 2);
  // Where the plain bytes from `from` end: at the next escape in a string;
  // a pattern takes its bytes one by one anyway.
  const auto plain_end = [&](std::size_t from) {
    if (pattern) return from + 1;
    const std::size_t at = body.find('\\', from + 1);
    return at == std::string_view::npos ? body.size() : at;
  };
  std::size_t i = 0;
  while (i < body.size()) {
    const char c = body[i];
    if (c == '*' && pattern) {
      sink.wildcard();
      ++i;
      continue;
    }
    if (c != '\\') {
      const std::size_t end = plain_end(i);
      sink.text(std::string_view(body.data() + i, end - i));
      i = end;
      continue;
    }
    HALVERN_ASSIGN_OR_RETURN(const DecodedEscape escape, decode_escape(body, i, pattern));
    if (escape.length > 0) sink.text(std::string_view(escape.bytes, escape.length));
    i += escape.consumed;
  }
  return {};
}

struct StringSink {
  std::string out;
  void text(std::string_view piece) { out += piece; }
  void wildcard() {}
};

struct PatternSink {
  std::vector<LikePattern::Element> out;
  void text(std::string_view piece) {
    for (char c : piece) out.push_back({false, c});
  }
  void wildcard() { out.push_back({true, '\0'}); }
};

}  // namespace

std::expected<std::string, EscapeError> unescape_string(std::string_view raw) {
  StringSink sink;
  HALVERN_RETURN_IF_ERROR(unescape(raw, false, sink));
  return std::move(sink.out);
}

std::expected<std::vector<LikePattern::Element>, EscapeError> unescape_pattern(std::string_view raw) {
  PatternSink sink;
  HALVERN_RETURN_IF_ERROR(unescape(raw, true, sink));
  return std::move(sink.out);
}

}  // namespace halvern::cedar::internal
