#include "cedar/internal/string_literal.h"

#include <cstdint>

namespace halvern::cedar::internal {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void append_utf8(std::string& out, std::uint32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xc0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3f));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xe0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code_point & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code_point & 0x3f));
  }
}

// Walks the literal body and reports each piece to the sink: literal bytes
// through sink.text(), wildcards (unescaped `*` in patterns) through
// sink.wildcard(). Shared by plain strings and patterns.
template <typename Sink>
std::expected<void, EscapeError> unescape(std::string_view raw, bool pattern, Sink& sink) {
  std::string_view body = raw.substr(1, raw.size() - 2);
  auto fail = [&](std::size_t at, std::size_t length) {
    return std::unexpected(EscapeError{
        "the input `" + std::string(body.substr(at, length)) + "` is not a valid escape", at + 1});
  };
  std::size_t i = 0;
  while (i < body.size()) {
    char c = body[i];
    if (c == '*' && pattern) {
      sink.wildcard();
      ++i;
      continue;
    }
    if (c != '\\') {
      sink.text(std::string_view(&body[i], 1));
      ++i;
      continue;
    }
    if (i + 1 >= body.size()) return fail(i, 1);
    char escape = body[i + 1];
    std::string decoded;
    std::size_t consumed = 2;
    switch (escape) {
      case 'n': decoded = "\n"; break;
      case 'r': decoded = "\r"; break;
      case 't': decoded = "\t"; break;
      case '0': decoded = std::string(1, '\0'); break;
      case '\\': decoded = "\\"; break;
      case '"': decoded = "\""; break;
      case '\'': decoded = "'"; break;
      case '*':
        if (!pattern) return fail(i, 2);
        decoded = "*";
        break;
      case 'x': {
        int high = i + 2 < body.size() ? hex_value(body[i + 2]) : -1;
        int low = i + 3 < body.size() ? hex_value(body[i + 3]) : -1;
        if (high < 0 || low < 0 || high > 7) return fail(i, std::min<std::size_t>(4, body.size() - i));
        decoded = std::string(1, static_cast<char>(high * 16 + low));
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
        append_utf8(decoded, code_point);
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
        consumed = j - i;
        break;
      }
      default: return fail(i, 2);
    }
    sink.text(decoded);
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
