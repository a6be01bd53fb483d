// Tokens of the Cedar policy syntax. White space and `//` comments are
// skipped. String tokens keep their raw text (quotes included); the parser
// unescapes them, as a plain string or as a `like` pattern.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cedar/error.h"

namespace halvern::cedar::internal {

enum class TokenKind : std::uint8_t {
  End,
  Identifier,
  Integer,
  String,
  LeftParen,
  RightParen,
  LeftBracket,
  RightBracket,
  LeftBrace,
  RightBrace,
  Comma,
  Semicolon,
  Colon,
  ColonColon,
  Dot,
  At,
  Question,
  Bang,
  Minus,
  Plus,
  Star,
  Less,
  LessEqual,
  Greater,
  GreaterEqual,
  EqualEqual,
  NotEqual,
  AndAnd,
  OrOr,
  Invalid,             // a character that starts no token
  UnterminatedString,  // a string without its closing quote
};

struct Token {
  TokenKind kind = TokenKind::End;
  std::string_view text;
  std::size_t offset = 0;
};

class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  [[nodiscard]] Token next();
  [[nodiscard]] std::string_view source() const { return text_; }

 private:
  void skip_space_and_comments();
  Token make(TokenKind kind, std::size_t start, std::size_t length);
  // A one-character token, or the two-character one that starts with it.
  Token one_or_two(std::size_t start, bool two_characters, TokenKind one, TokenKind two);

  std::string_view text_;
  std::size_t pos_ = 0;
};

// Line and column (1-based) of a byte offset in text.
[[nodiscard]] SourcePosition position_of(std::string_view text, std::size_t offset);

// How a token is shown in messages: `text`, or "end of input".
[[nodiscard]] std::string describe_token(const Token& token);

}  // namespace halvern::cedar::internal
