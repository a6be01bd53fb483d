// The recursive path of the expression parser (see parser.h for the grammar
// and for why these frames are kept small). Everything that needs locals of
// any size is delegated to out-of-line helpers in parser_chains.cc and
// parser_nodes.cc.
#include "cedar/internal/parser.h"

namespace halvern::cedar::internal {

namespace {

constexpr std::size_t kMaxUnaryOperators = 4;

struct DepthScope {
  std::size_t& depth;
  ~DepthScope() { --depth; }
};

}  // namespace

Result<Expr> Parser::parse_expr() {
  stack_.clear();
  chains_.clear();
  arithmetic_ops_.clear();
  record_keys_.clear();
  indexed_keys_.clear();
  if (!expr()) return std::unexpected(std::move(*error_));
  Expr result = std::move(stack_.back());
  stack_.clear();
  return result;
}

bool Parser::consume(TokenKind kind, std::string_view expected) {
  if (!at(kind)) return fail_unexpected(expected);
  advance();
  return true;
}

bool Parser::expr() {
  if (depth_ >= options_.max_nesting) return fail_nesting(token_.offset);
  ++depth_;
  DepthScope scope{depth_};
  if (!at_word("if")) return binary();
  const std::size_t offset = token_.offset;
  advance();
  if (!expr()) return false;
  if (!at_word("then")) return fail_unexpected("`then`");
  advance();
  if (!expr()) return false;
  if (!at_word("else")) return fail_unexpected("`else`");
  advance();
  return expr() && reduce_to(ExprKind::If, 3, offset);
}

// One loop for all binary operators of this level of nesting: each operand
// is followed by an operator that first closes the open chains binding
// tighter than itself, then extends or opens the chain of its own level.
bool Parser::binary() {
  const std::size_t base = chains_.size();
  // The operand on top of stack_ is a complete `has`, `like` or `is` relation:
  // only && and || may follow it.
  bool after_relation = false;
  while (true) {
    std::size_t top_start = token_.offset;
    if (!operand()) return false;
    while (true) {
      Level level = level_of(token_.kind, token_.text);
      if (after_relation && level > Level::Relation) level = Level::None;
      if (!close_chains(base, level, top_start)) return false;
      if (level == Level::None) return true;
      if (level != Level::Relation) {
        after_relation = false;
        extend_chain(base, level, top_start);
        break;
      }
      if (after_relation || chain_open_at(base, Level::Relation)) return fail_chained_relation();
      bool opened_chain = false;
      if (!relation(top_start, opened_chain)) return false;
      if (opened_chain) break;
      after_relation = true;
    }
  }
}

bool Parser::operand() {
  const std::size_t offset = token_.offset;
  const TokenKind prefix = token_.kind;
  std::size_t count = 0;
  while (at(TokenKind::Bang) || at(TokenKind::Minus)) {
    if (token_.kind != prefix || count == kMaxUnaryOperators) return fail_unary(prefix);
    ++count;
    advance();
  }
  // A minus directly before an integer literal belongs to the literal, so that
  // -9223372036854775808 can be written; not when member access follows.
  const bool negate_integer =
      count > 0 && prefix == TokenKind::Minus && at(TokenKind::Integer) && !member_access_follows();
  if (negate_integer) --count;
  switch (token_.kind) {
    case TokenKind::LeftParen:
      advance();
      if (!expr() || !consume(TokenKind::RightParen, "`)`")) return false;
      break;
    case TokenKind::LeftBracket:
      if (!set_literal()) return false;
      break;
    case TokenKind::LeftBrace:
      if (!record_literal()) return false;
      break;
    default: {
      std::size_t name_offset = token_.offset;
      switch (leaf(negate_integer)) {
        case Leaf::Failed: return false;
        case Leaf::Done: break;
        case Leaf::Call:
          if (!call(false, name_offset)) return false;
          break;
      }
    }
  }
  while (at(TokenKind::Dot) || at(TokenKind::LeftBracket)) {
    std::size_t name_offset = 0;
    switch (member_access(name_offset)) {
      case Leaf::Failed: return false;
      case Leaf::Done: break;
      case Leaf::Call:
        if (!call(true, name_offset)) return false;
        break;
    }
  }
  if (count == 0) return true;
  return apply_unary(prefix == TokenKind::Bang ? UnaryOp::Not : UnaryOp::Negate, count, offset);
}

bool Parser::set_literal() {
  const std::size_t offset = token_.offset;
  const std::size_t first = stack_.size();
  advance();
  while (!at(TokenKind::RightBracket)) {
    if (!expr()) return false;
    if (at(TokenKind::RightBracket)) break;
    if (!consume(TokenKind::Comma, "`,` or `]`")) return false;  // then `]` is a trailing comma's end
  }
  advance();
  return reduce_to(ExprKind::SetLiteral, stack_.size() - first, offset);
}

bool Parser::record_literal() {
  const std::size_t offset = token_.offset;
  const std::size_t first_key = record_keys_.size();
  const std::size_t first_value = stack_.size();
  advance();
  while (!at(TokenKind::RightBrace)) {
    if (!record_key(first_key) || !consume(TokenKind::Colon, "`:`") || !expr()) return false;
    if (at(TokenKind::RightBrace)) break;
    if (!consume(TokenKind::Comma, "`,` or `}`")) return false;
  }
  advance();
  return finish_record(first_key, first_value, offset);
}

bool Parser::call(bool method, std::size_t name_offset) {
  const std::size_t placeholder = stack_.size() - 1;
  if (!consume(TokenKind::LeftParen, "`(`")) return false;
  while (!at(TokenKind::RightParen)) {
    if (!expr()) return false;
    if (at(TokenKind::RightParen)) break;
    if (!consume(TokenKind::Comma, "`,` or `)`")) return false;  // a trailing comma is allowed
  }
  advance();
  return method ? finish_method_call(placeholder, name_offset) : finish_function_call(placeholder, name_offset);
}

}  // namespace halvern::cedar::internal
