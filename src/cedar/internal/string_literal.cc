#include "cedar/internal/string_literal.h"

#include <algorithm>
#include <cstdint>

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

// Walks the literal body and reports each piece to the sink: runs of
// literal bytes and decoded escapes through sink.text(), wildcards
// (unescaped `*` in patterns) through sink.wildcard(). Shared by plain
// strings and patterns. In a string a run of plain bytes goes in as one
// piece, and an escape is decoded in place: a literal costs a pass, not an
// append per byte and a string per escape.
template <typename Sink>
std::expected<void, EscapeError> unescape(std::string_view raw, bool pattern, Sink& sink) {
  std::string_view body = raw.substr(1, raw.size() - 2);
  auto fail = [&](std::size_t at, std::size_t length) {
    return std::unexpected(EscapeError{
        "the input `" + std::string(body.substr(at, length)) + "` is not a valid escape", at + 1});
  };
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
    if (i + 1 >= body.size()) return fail(i, 1);
    const char escape = body[i + 1];
    char decoded[4];
    std::size_t length = 1;
    std::size_t consumed = 2;
    switch (escape) {
      case 'n': decoded[0] = '\n'; break;
      case 'r': decoded[0] = '\r'; break;
      case 't': decoded[0] = '\t'; break;
      case '0': decoded[0] = '\0'; break;
      case '\\': decoded[0] = '\\'; break;
      case '"': decoded[0] = '"'; break;
      case '\'': decoded[0] = '\''; break;
      case '*':
        if (!pattern) return fail(i, 2);
        decoded[0] = '*';
        break;
      case 'x': {
        int high = i + 2 < body.size() ? hex_value(body[i + 2]) : -1;
        int low = i + 3 < body.size() ? hex_value(body[i + 3]) : -1;
        if (high < 0 || low < 0 || high > 7) return fail(i, std::min<std::size_t>(4, body.size() - i));
        decoded[0] = static_cast<char>(high * 16 + low);
        consumed = 4;
        break;
      }
      case 'u': {
        std::size_t close = body.find('}', i);
        if (i + 2 >= body.size() || body[i + 2] != '{' || close == std::string_view::npos) return fail(i, 2);
        std::string_view digits = body.substr(i + 3, close - i - 3);
        if (digits.empty() || digits.size() > 6) return fail(i, close + 1 - i);
        std::uint32_t code_point = 0;
        for (char d : digits) {
          int v = hex_value(d);
          if (v < 0) return fail(i, close + 1 - i);
          code_point = code_point * 16 + static_cast<std::uint32_t>(v);
        }
        if (code_point > 0x10ffff || (code_point >= 0xd800 && code_point <= 0xdfff)) {
          return fail(i, close + 1 - i);
        }
        length = encode_utf8(code_point, decoded);
        consumed = close + 1 - i;
        break;
      }
      case '\n':
      case '\r': {
        // Line continuation: skip the break and the white space that follows.
        std::size_t j = i + 1;
        while (j < body.size() && (body[j] == ' ' || body[j] == '\t' || body[j] == '\n' || body[j] == '\r')) {
          ++j;
        }
        length = 0;
        consumed = j - i;
        break;
      }
      default: return fail(i, 2);
    }
    if (length > 0) sink.text(std::string_view(decoded, length));
    i += consumed;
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
  auto status = unescape(raw, false, sink);
  if (!status) return std::unexpected(status.error());
  return std::move(sink.out);
}

std::expected<std::vector<LikePattern::Element>, EscapeError> unescape_pattern(std::string_view raw) {
  PatternSink sink;
  auto status = unescape(raw, true, sink);
  if (!status) return std::unexpected(status.error());
  return std::move(sink.out);
}

}  // namespace halvern::cedar::internal
