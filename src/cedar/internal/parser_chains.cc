// Operator chains of the expression parser: how binary() turns a flat run of
// operands and operators into n-ary nodes by precedence.
//
// Each level of nesting keeps at most one open chain per precedence level on
// chains_, in increasing order of precedence. An operator first closes the
// chains that bind tighter than itself (their operands are the topmost
// entries of stack_), then extends the chain of its own level or opens one
// with the operand before it. `a + b * c - d` thus becomes one Arithmetic
// node over `a`, `b * c` and `d`; `a || b && c` an Or over `a` and `b && c`.
// Relations do not chain: a second relational operator is refused.
#include <memory>

#include "cedar/internal/names.h"
#include "cedar/internal/parser.h"
#include "cedar/internal/string_literal.h"

namespace halvern::cedar::internal {

Parser::Level Parser::level_of(TokenKind kind, std::string_view text) {
  switch (kind) {
    case TokenKind::OrOr: return Level::Or;
    case TokenKind::AndAnd: return Level::And;
    case TokenKind::EqualEqual:
    case TokenKind::NotEqual:
    case TokenKind::Less:
    case TokenKind::LessEqual:
    case TokenKind::Greater:
    case TokenKind::GreaterEqual: return Level::Relation;
    case TokenKind::Identifier:
      return text == "in" || text == "has" || text == "like" || text == "is" ? Level::Relation : Level::None;
    case TokenKind::Plus:
    case TokenKind::Minus: return Level::Sum;
    case TokenKind::Star: return Level::Product;
    default: return Level::None;
  }
}

bool Parser::chain_open_at(std::size_t base, Level level) const {
  return chains_.size() > base && chains_.back().level == level;
}

bool Parser::close_chains(std::size_t base, Level level, std::size_t& top_start) {
  while (chains_.size() > base && chains_.back().level > level) {
    top_start = chains_.back().start;
    if (!close_chain()) return false;
  }
  return true;
}

bool Parser::close_chain() {
  OpenChain chain = std::move(chains_.back());
  chains_.pop_back();
  Expr node;
  switch (chain.level) {
    case Level::Or: node.kind = ExprKind::Or; break;
    case Level::And: node.kind = ExprKind::And; break;
    case Level::Relation:
      if (chain.is_type.empty()) {
        node.kind = ExprKind::Binary;
        node.binary_op = chain.relation;
      } else {
        node.kind = ExprKind::Is;
        node.name = std::move(chain.is_type);
      }
      break;
    case Level::Sum:
    case Level::Product: {
      auto details = std::make_shared<ExprDetails>();
      details->arithmetic_ops.assign(arithmetic_ops_.begin() + static_cast<std::ptrdiff_t>(chain.first_op),
                                     arithmetic_ops_.end());
      arithmetic_ops_.resize(chain.first_op);
      node.kind = ExprKind::Arithmetic;
      node.details = std::move(details);
      break;
    }
    case Level::None: break;
  }
  return reduce(std::move(node), stack_.size() - chain.first, chain.node_offset);
}

void Parser::extend_chain(std::size_t base, Level level, std::size_t top_start) {
  if (!chain_open_at(base, level)) {
    chains_.push_back(OpenChain{.level = level,
                                .first = stack_.size() - 1,
                                .start = top_start,
                                .node_offset = top_start,
                                .first_op = arithmetic_ops_.size()});
  }
  if (level == Level::Sum) arithmetic_ops_.push_back(at(TokenKind::Plus) ? ArithmeticOp::Add : ArithmeticOp::Subtract);
  if (level == Level::Product) arithmetic_ops_.push_back(ArithmeticOp::Multiply);
  advance();
}

bool Parser::relation(std::size_t top_start, bool& opened_chain) {
  if (at_word("has")) return apply_has();
  if (at_word("like")) return apply_like();
  OpenChain chain{.level = Level::Relation, .first = stack_.size() - 1, .start = top_start, .node_offset = top_start};
  switch (token_.kind) {
    case TokenKind::EqualEqual: chain.relation = BinaryOp::Equal; break;
    case TokenKind::NotEqual: chain.relation = BinaryOp::NotEqual; break;
    case TokenKind::Less: chain.relation = BinaryOp::Less; break;
    case TokenKind::LessEqual: chain.relation = BinaryOp::LessEqual; break;
    case TokenKind::Greater: chain.relation = BinaryOp::Greater; break;
    case TokenKind::GreaterEqual: chain.relation = BinaryOp::GreaterEqual; break;
    default: chain.relation = BinaryOp::In; break;  // `in`, or `is`
  }
  if (at_word("is")) {
    // `e is T`, or `e is T in c` (c is read as the chain's right operand).
    chain.node_offset = token_.offset;
    advance();
    auto type = parse_type_name();
    if (!type) return fail(std::move(type.error()));
    if (!at_word("in")) return reduce(Expr{.kind = ExprKind::Is, .name = std::move(*type)}, 1, chain.node_offset);
    chain.is_type = std::move(*type);
  }
  advance();  // the operator, or the `in` after `is T`
  chains_.push_back(std::move(chain));
  opened_chain = true;
  return true;
}

bool Parser::apply_has() {
  const std::size_t offset = token_.offset;
  advance();
  std::vector<std::string> path;
  if (at(TokenKind::String)) {
    auto name = take_string_literal();
    if (!name) return fail(std::move(name.error()));
    path.push_back(std::move(*name));
  } else {
    // `e has a.b.c` tests each step: e has a && e.a has b && e.a.b has c.
    while (true) {
      if (!at(TokenKind::Identifier)) return fail_unexpected("an attribute name");
      if (is_reserved_word(token_.text)) return fail(reserved_error(token_.offset, token_.text));
      path.emplace_back(token_.text);
      advance();
      if (!at(TokenKind::Dot)) break;
      advance();
    }
  }
  // Each test is pushed; the subject path they share is copied into each.
  Expr reached = std::move(stack_.back());
  stack_.pop_back();
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i > 0) {
      Expr access = attribute_node(ExprKind::GetAttribute, path[i - 1]);
      access.operands.push_back(std::move(reached));
      auto finished = finish(std::move(access), offset);
      if (!finished) return fail(std::move(finished.error()));
      reached = std::move(*finished);
    }
    Expr test = attribute_node(ExprKind::HasAttribute, path[i]);
    test.operands.push_back(reached);
    if (!push_finished(std::move(test), offset)) return false;
  }
  if (path.size() == 1) return true;
  return reduce_to(ExprKind::And, path.size(), offset);
}

bool Parser::apply_like() {
  const std::size_t offset = token_.offset;
  advance();
  if (!at(TokenKind::String)) return fail_unexpected("a pattern string");
  auto elements = unescape_pattern(token_.text);
  if (!elements) return fail(error_at(token_.offset + elements.error().offset, elements.error().message));
  advance();
  Expr node{.kind = ExprKind::Like};
  node.details = std::make_shared<const ExprDetails>(ExprDetails{{}, {}, LikePattern(*elements)});
  return reduce(std::move(node), 1, offset);
}

}  // namespace halvern::cedar::internal
