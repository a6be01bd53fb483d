/*
 * Cuts policy text into tokens on demand: each call to next() skips white space and comments,
 * picks a token kind from one byte and at most the one after it, and returns a view into the
 * source text. Nothing fails here: bad input comes back as an Invalid or UnterminatedString token,
 * for the caller to report. The only state that changes is pos_, which moves forward past what was
 * skipped or cut, so a copied Lexer can look ahead without disturbing the first. Tokens carry byte
 * offsets; position_of() turns one into a line and column when asked.
 */
#include "cedar/internal/lexer.h"

#include <array>
#include <string>
#include <string_view>

#include "platform/str_cat.h"

namespace halvern::cedar::internal {

namespace {

constexpr bool is_identifier_start(char c) { return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The bytes an identifier continues with, by value: one load and test per byte.
constexpr std::array<bool, 256> kIdentifierBytes = [] {
  // Each of the 256 byte values has an entry, so a lookup by unsigned char needs no range check.
  // Bytes from 0x80 up stay false: a non-ASCII letter ends an identifier.
  std::array<bool, 256> bytes{};
  for (int c = 0; c < 256; ++c) bytes[c] = is_identifier_start(static_cast<char>(c)) || is_digit(static_cast<char>(c));
  return bytes;
}();

// The scans of a name and of a string literal are tight loops, each kept out
// of line at the start of a 64-byte line so that unrelated edits that move
// the code never make it straddle two lines.
[[gnu::noinline, gnu::aligned(64)]] std::size_t identifier_end(std::string_view text, std::size_t pos) {
  while (pos < text.size() && kIdentifierBytes[static_cast<unsigned char>(text[pos])]) ++pos;
  return pos;
}

// Where the string literal whose text starts at pos ends: at its closing
// quote, or at or past the end of the text when none closes it.
[[gnu::noinline, gnu::aligned(64)]] std::size_t string_end(std::string_view text, std::size_t pos) {
  while (pos < text.size() && text[pos] != '"') pos += text[pos] == '\\' ? 2 : 1;
  // A backslash skips the byte after it, so an escaped quote does not end the literal. If the
  // backslash is the last byte of the text, pos ends at size() + 1, so callers must compare with
  // >=, not ==.
  return pos;
}

}  // namespace

void Lexer::skip_space_and_comments() {
  while (pos_ < text_.size()) {
    char c = text_[pos_];
    if (is_space(c)) {
      ++pos_;
    } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
      std::size_t end = text_.find('\n', pos_);
      pos_ = end == std::string_view::npos ? text_.size() : end + 1;
    } else {
      // A lone `/` also stops here; next() has no case for it and returns it as Invalid.
      return;
    }
  }
}

Token Lexer::make(TokenKind kind, std::size_t start, std::size_t length) {
  pos_ = start + length;
  return Token{kind, text_.substr(start, length), start};
}

Token Lexer::one_or_two(std::size_t start, bool two_characters, TokenKind one, TokenKind two) {
  return two_characters ? make(two, start, 2) : make(one, start, 1);
}

Token Lexer::next() {
  skip_space_and_comments();
  std::size_t start = pos_;
  // pos_ stays at the end, so further calls return End again.
  if (start >= text_.size()) return Token{TokenKind::End, {}, text_.size()};
  char c = text_[start];
  // '\0' stands in when there is no next byte; it equals none of the second characters tested
  // below.
  char following = start + 1 < text_.size() ? text_[start + 1] : '\0';

  if (is_identifier_start(c)) {
    const std::size_t end = identifier_end(text_, start + 1);
    return make(TokenKind::Identifier, start, end - start);
  }
  if (is_digit(c)) {
    // Only digits are taken: `12ab` gives the Integer `12`, then the Identifier `ab`. The number's
    // range is not checked here.
    std::size_t end = start + 1;
    while (end < text_.size() && is_digit(text_[end])) ++end;
    return make(TokenKind::Integer, start, end - start);
  }
  if (c == '"') {
    const std::size_t end = string_end(text_, start + 1);
    if (end >= text_.size()) return make(TokenKind::UnterminatedString, start, text_.size() - start);
    // Both quotes count: for `"ab"` at offset 0, end is 3 and the length 4.
    return make(TokenKind::String, start, end + 1 - start);
  }
  switch (c) {
    case '(': return make(TokenKind::LeftParen, start, 1);
    case ')': return make(TokenKind::RightParen, start, 1);
    case '[': return make(TokenKind::LeftBracket, start, 1);
    case ']': return make(TokenKind::RightBracket, start, 1);
    case '{': return make(TokenKind::LeftBrace, start, 1);
    case '}': return make(TokenKind::RightBrace, start, 1);
    case ',': return make(TokenKind::Comma, start, 1);
    case ';': return make(TokenKind::Semicolon, start, 1);
    case '.': return make(TokenKind::Dot, start, 1);
    case '@': return make(TokenKind::At, start, 1);
    case '?': return make(TokenKind::Question, start, 1);
    case '-': return make(TokenKind::Minus, start, 1);
    case '+': return make(TokenKind::Plus, start, 1);
    case '*': return make(TokenKind::Star, start, 1);
    case ':': return one_or_two(start, following == ':', TokenKind::Colon, TokenKind::ColonColon);
    case '!': return one_or_two(start, following == '=', TokenKind::Bang, TokenKind::NotEqual);
    case '<': return one_or_two(start, following == '=', TokenKind::Less, TokenKind::LessEqual);
    case '>': return one_or_two(start, following == '=', TokenKind::Greater, TokenKind::GreaterEqual);
    case '=':
      if (following == '=') return make(TokenKind::EqualEqual, start, 2);
      // A single `=`, `&` or `|` is no token and goes on to the Invalid case below.
      break;
    case '&':
      if (following == '&') return make(TokenKind::AndAnd, start, 2);
      break;
    case '|':
      if (following == '|') return make(TokenKind::OrOr, start, 2);
      break;
    default: break;
  }
  // One whole UTF-8 character, so that the message shows it intact.
  std::size_t length = 1;
  auto lead = static_cast<unsigned char>(c);
  if (lead >= 0xf0) {
    length = 4;
  } else if (lead >= 0xe0) {
    length = 3;
  } else if (lead >= 0xc0) {
    length = 2;
  }
  // A character cut short by the end of the text must not push pos_ past it.
  if (start + length > text_.size()) length = text_.size() - start;
  return make(TokenKind::Invalid, start, length);
}

SourcePosition position_of(std::string_view text, std::size_t offset) {
  SourcePosition position;
  position.offset = offset;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++position.line;
      line_start = i + 1;
    }
  }
  // Columns count bytes, not characters. For "a\nbc" and offset 3, line_start is 2, so the column
  // is 3 - 2 + 1 = 2.
  position.column = offset - line_start + 1;
  return position;
}

std::string describe_token(const Token& token) {
  if (token.kind == TokenKind::End) return "end of input";
  return str_cat("`", token.text, "`");
}

}  // namespace halvern::cedar::internal
