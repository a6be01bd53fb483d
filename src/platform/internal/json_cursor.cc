// Cursor positions, literals and strings.
//
// Strings are scanned sixteen bytes at a time (json_scan.h) until a quote, a backslash, a
// control character or a non-ASCII byte shows up; only then does the scanner
// look at single bytes. Non-ASCII bytes are checked as UTF-8 on the way, and a
// malformed sequence is reported once the string is closed, so a string that
// is also unterminated reports the end of input first (the order the usual
// Rust reader uses). Escapes are decoded into the sink; a string without
// escapes is handed out as one run of the input, which the view form returns
// without copying.
//
// Tests: tests/platform/json_reader_test.cc (error table, UTF-8 and surrogates).
#include "platform/internal/json_cursor.h"

#include <algorithm>

#include "platform/hex.h"
#include "platform/internal/json_scan.h"
#include "platform/result_macros.h"
#include "platform/utf8.h"

namespace halvern::json::internal {
namespace {

// Sinks receive runs of the input and decoded escapes.
struct AppendSink {
  std::string& out;
  void run(const char* p, std::size_t n) { out.append(p, n); }
  void code_point(std::uint32_t cp) { unicode::append_utf8(out, cp); }
};

struct SkipSink {
  void run(const char*, std::size_t) {}
  void code_point(std::uint32_t) {}
};

// Keeps the first run as a view; switches to copying at the first escape.
struct ViewSink {
  std::string& scratch;
  std::string_view first;
  bool copying = false;
  void run(const char* p, std::size_t n) {
    if (copying) {
      scratch.append(p, n);
    } else {
      first = std::string_view(p, n);
    }
  }
  void code_point(std::uint32_t cp) {
    if (!copying) {
      scratch.assign(first);
      copying = true;
    }
    unicode::append_utf8(scratch, cp);
  }
  [[nodiscard]] std::string_view result() const { return copying ? std::string_view(scratch) : first; }
};

}  // namespace

Error Cursor::peek_error(std::string message) const {
  return error_after(std::min(pos_ + 1, text_.size()), std::move(message));
}

Error Cursor::error_after(std::size_t consumed, std::string message) const {
  const std::string_view before = text_.substr(0, consumed);
  const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t last_newline = before.rfind('\n');
  const std::size_t column = last_newline == std::string_view::npos ? consumed : consumed - last_newline - 1;
  return Error{std::move(message), line, column, true};
}

std::expected<Value, Error> Cursor::literal() {
  const char first = text_[pos_++];
  const std::string_view rest = first == 'n' ? "ull" : first == 't' ? "rue" : "alse";
  for (const char expected : rest) {
    if (pos_ == text_.size()) return std::unexpected(error("EOF while parsing a value"));
    if (text_[pos_++] != expected) return std::unexpected(error("expected ident"));
  }
  return first == 'n' ? Value() : Value(first == 't');
}

std::expected<void, Error> Cursor::string_into(std::string& out) {
  AppendSink sink{out};
  return scan_string(sink, Surrogates::Strict);
}

std::expected<std::string_view, Error> Cursor::string_view(std::string& scratch) {
  ViewSink sink{scratch, {}};
  HALVERN_RETURN_IF_ERROR(scan_string(sink, Surrogates::Strict));
  return sink.result();
}

std::expected<void, Error> Cursor::skip_string() {
  SkipSink sink;
  return scan_string(sink, Surrogates::Lenient);
}

template <typename Sink>
std::expected<void, Error> Cursor::scan_string(Sink& sink, Surrogates surrogates) {
  const char* data = text_.data();
  const std::size_t size = text_.size();
  std::size_t run_start = pos_;
  bool malformed_utf8 = false;
  while (true) {
    pos_ = find_special<StopAt::EscapesAndNonAscii>(data, pos_, size);
    if (pos_ == size) return std::unexpected(error("EOF while parsing a string"));
    const auto c = static_cast<unsigned char>(data[pos_]);
    if (c == '"') {
      sink.run(data + run_start, pos_ - run_start);
      ++pos_;
      if (malformed_utf8) return std::unexpected(error("invalid unicode code point"));
      return {};
    }
    if (c == '\\') {
      sink.run(data + run_start, pos_ - run_start);
      ++pos_;
      if (auto escaped = scan_escape(sink, surrogates); !escaped) return escaped;
      run_start = pos_;
      continue;
    }
    if (c < 0x20) {
      ++pos_;
      return std::unexpected(error("control character (\\u0000-\\u001F) found while parsing a string"));
    }
    const auto decoded = unicode::decode_utf8(text_, pos_);
    if (!decoded) malformed_utf8 = true;
    pos_ += decoded ? decoded->length : 1;
  }
}

template <typename Sink>
std::expected<void, Error> Cursor::scan_escape(Sink& sink, Surrogates surrogates) {
  if (pos_ == text_.size()) return std::unexpected(error("EOF while parsing a string"));
  switch (text_[pos_++]) {
    case '"': sink.code_point('"'); return {};
    case '\\': sink.code_point('\\'); return {};
    case '/': sink.code_point('/'); return {};
    case 'b': sink.code_point('\b'); return {};
    case 'f': sink.code_point('\f'); return {};
    case 'n': sink.code_point('\n'); return {};
    case 'r': sink.code_point('\r'); return {};
    case 't': sink.code_point('\t'); return {};
    case 'u': break;
    default: return std::unexpected(error("invalid escape"));
  }
  HALVERN_ASSIGN_OR_RETURN(const auto unit, hex_escape());
  if (surrogates == Surrogates::Lenient) return {};  // the text is discarded
  const std::uint32_t first = unit;
  // A trailing surrogate first is reported with the leading-surrogate text,
  // as the usual Rust reader does.
  if (first >= 0xDC00 && first <= 0xDFFF) return std::unexpected(error("lone leading surrogate in hex escape"));
  if (first < 0xD800 || first > 0xDBFF) {
    sink.code_point(first);
    return {};
  }
  for (const char expected : {'\\', 'u'}) {
    if (pos_ == text_.size()) return std::unexpected(error("EOF while parsing a string"));
    if (text_[pos_++] != expected) return std::unexpected(error("unexpected end of hex escape"));
  }
  HALVERN_ASSIGN_OR_RETURN(const auto second, hex_escape());
  if (second < 0xDC00 || second > 0xDFFF) {
    return std::unexpected(error("lone leading surrogate in hex escape"));
  }
  sink.code_point(0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00U));
  return {};
}

std::expected<std::uint16_t, Error> Cursor::hex_escape() {
  if (text_.size() - pos_ < 4) {
    pos_ = text_.size();
    return std::unexpected(error("EOF while parsing a string"));
  }
  int value = 0;
  bool valid = true;
  for (int k = 0; k < 4; ++k) {
    const int digit = hex::digit_value(text_[pos_++]);
    valid = valid && digit >= 0;
    value = value * 16 + std::max(digit, 0);
  }
  if (!valid) return std::unexpected(error("invalid escape"));
  return static_cast<std::uint16_t>(value);
}

}  // namespace halvern::json::internal
