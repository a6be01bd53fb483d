// Expression grammar of the policy parser (see parser.h for the precedence).
#include <algorithm>
#include <array>
#include <limits>

#include "cedar/internal/constant_folding.h"
#include "cedar/internal/extension_functions.h"
#include "cedar/internal/names.h"
#include "cedar/internal/parser.h"
#include "cedar/internal/string_literal.h"

namespace halvern::cedar::internal {

namespace {

constexpr std::size_t kMaxUnaryOperators = 4;

struct DepthScope {
  std::size_t& depth;
  ~DepthScope() { --depth; }
};

Expr make_node(ExprKind kind, std::vector<Expr> operands = {}) {
  Expr node;
  node.kind = kind;
  node.operands = std::move(operands);
  return node;
}

Expr make_literal(Value value) {
  Expr node;
  node.kind = ExprKind::Literal;
  node.value = std::move(value);
  return node;
}

bool is_variable_name(std::string_view name) {
  return name == "principal" || name == "action" || name == "resource" || name == "context";
}

Var variable_of(std::string_view name) {
  if (name == "principal") return Var::Principal;
  if (name == "action") return Var::Action;
  if (name == "resource") return Var::Resource;
  return Var::Context;
}

}  // namespace

Result<Expr> Parser::finish(Expr node, std::size_t offset) {
  std::uint32_t height = 0;
  for (const Expr& operand : node.operands) height = std::max(height, operand.height);
  node.height = height + 1;
  if (node.height > options_.max_nesting) return std::unexpected(nesting_error(offset));
  if (auto folded = fold_constant(node)) return make_literal(std::move(*folded));
  return node;
}

Result<Expr> Parser::parse_expr() {
  if (depth_ >= options_.max_nesting) return std::unexpected(nesting_error(token_.offset));
  ++depth_;
  DepthScope scope{depth_};
  if (at_word("if")) return parse_if();
  return parse_or();
}

Result<Expr> Parser::parse_if() {
  std::size_t offset = token_.offset;
  advance();
  CEDAR_ASSIGN_OR_RETURN(Expr condition, parse_expr());
  CEDAR_RETURN_IF_ERROR(expect_word("then"));
  CEDAR_ASSIGN_OR_RETURN(Expr then_branch, parse_expr());
  CEDAR_RETURN_IF_ERROR(expect_word("else"));
  CEDAR_ASSIGN_OR_RETURN(Expr else_branch, parse_expr());
  std::vector<Expr> operands;
  operands.push_back(std::move(condition));
  operands.push_back(std::move(then_branch));
  operands.push_back(std::move(else_branch));
  return finish(make_node(ExprKind::If, std::move(operands)), offset);
}

// `a || b && c || d`: one frame for both levels, so that each level of
// nesting costs the stack as little as possible.
Result<Expr> Parser::parse_or() {
  std::size_t offset = token_.offset;
  std::vector<Expr> disjuncts;
  do {
    if (!disjuncts.empty()) advance();  // the `||`
    std::size_t and_offset = token_.offset;
    std::vector<Expr> conjuncts;
    do {
      if (!conjuncts.empty()) advance();  // the `&&`
      CEDAR_ASSIGN_OR_RETURN(Expr relation, parse_relation());
      conjuncts.push_back(std::move(relation));
    } while (at(TokenKind::AndAnd));
    if (conjuncts.size() == 1) {
      disjuncts.push_back(std::move(conjuncts.front()));
    } else {
      CEDAR_ASSIGN_OR_RETURN(Expr conjunction, finish(make_node(ExprKind::And, std::move(conjuncts)), and_offset));
      disjuncts.push_back(std::move(conjunction));
    }
  } while (at(TokenKind::OrOr));
  if (disjuncts.size() == 1) return std::move(disjuncts.front());
  return finish(make_node(ExprKind::Or, std::move(disjuncts)), offset);
}

Result<Expr> Parser::parse_relation() {
  std::size_t offset = token_.offset;
  CEDAR_ASSIGN_OR_RETURN(Expr subject, parse_sum());
  std::optional<BinaryOp> op;
  switch (token_.kind) {
    case TokenKind::EqualEqual: op = BinaryOp::Equal; break;
    case TokenKind::NotEqual: op = BinaryOp::NotEqual; break;
    case TokenKind::Less: op = BinaryOp::Less; break;
    case TokenKind::LessEqual: op = BinaryOp::LessEqual; break;
    case TokenKind::Greater: op = BinaryOp::Greater; break;
    case TokenKind::GreaterEqual: op = BinaryOp::GreaterEqual; break;
    case TokenKind::Identifier:
      if (token_.text == "in") op = BinaryOp::In;
      break;
    default: break;
  }
  if (!op && !at_word("has") && !at_word("like") && !at_word("is")) return subject;
  Result<Expr> relation = [&]() -> Result<Expr> {
    if (at_word("has")) return parse_has(std::move(subject));
    if (at_word("like")) return parse_like(std::move(subject));
    if (at_word("is")) return parse_is(std::move(subject));
    advance();
    CEDAR_ASSIGN_OR_RETURN(Expr other, parse_sum());
    Expr node = make_node(ExprKind::Binary);
    node.binary_op = *op;
    node.operands.push_back(std::move(subject));
    node.operands.push_back(std::move(other));
    return finish(std::move(node), offset);
  }();
  if (relation && at_relational_operator()) return std::unexpected(chained_relation_error());
  return relation;
}

Error Parser::chained_relation_error() const {
  return error_at(token_.offset,
                  "multiple relational operators (>, ==, in, etc.) must be used with parentheses to make ordering "
                  "explicit");
}

Error Parser::nesting_error(std::size_t offset) const {
  return Error(ErrorKind::NestingLimit,
               "policy nesting exceeds the limit of " + std::to_string(options_.max_nesting) + " levels",
               position_of(lexer_.source(), offset));
}

bool Parser::at_relational_operator() const {
  switch (token_.kind) {
    case TokenKind::EqualEqual:
    case TokenKind::NotEqual:
    case TokenKind::Less:
    case TokenKind::LessEqual:
    case TokenKind::Greater:
    case TokenKind::GreaterEqual: return true;
    case TokenKind::Identifier:
      return token_.text == "in" || token_.text == "has" || token_.text == "like" || token_.text == "is";
    default: return false;
  }
}

Result<Expr> Parser::parse_has(Expr subject) {
  std::size_t offset = token_.offset;
  advance();
  std::vector<std::string> path;
  if (at(TokenKind::String)) {
    CEDAR_ASSIGN_OR_RETURN(std::string name, take_string_literal());
    path.push_back(std::move(name));
  } else {
    // `e has a.b.c` tests each step: e has a && e.a has b && e.a.b has c.
    while (true) {
      if (!at(TokenKind::Identifier)) return std::unexpected(unexpected("an attribute name"));
      if (is_reserved_word(token_.text)) return std::unexpected(reserved_error(token_.offset, token_.text));
      path.emplace_back(token_.text);
      advance();
      if (!at(TokenKind::Dot)) break;
      advance();
    }
  }
  std::vector<Expr> tests;
  Expr reached = std::move(subject);
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i > 0) {
      Expr access = make_node(ExprKind::GetAttribute);
      access.name = path[i - 1];
      access.operands.push_back(reached);
      CEDAR_ASSIGN_OR_RETURN(reached, finish(std::move(access), offset));
    }
    Expr test = make_node(ExprKind::HasAttribute);
    test.name = path[i];
    test.operands.push_back(reached);
    CEDAR_ASSIGN_OR_RETURN(Expr finished, finish(std::move(test), offset));
    tests.push_back(std::move(finished));
  }
  if (tests.size() == 1) return std::move(tests.front());
  return finish(make_node(ExprKind::And, std::move(tests)), offset);
}

Result<Expr> Parser::parse_like(Expr subject) {
  std::size_t offset = token_.offset;
  advance();
  if (!at(TokenKind::String)) return std::unexpected(unexpected("a pattern string"));
  auto elements = unescape_pattern(token_.text);
  if (!elements) {
    return std::unexpected(error_at(token_.offset + elements.error().offset, elements.error().message));
  }
  advance();
  Expr node = make_node(ExprKind::Like);
  node.details = std::make_shared<const ExprDetails>(ExprDetails{{}, {}, LikePattern(*elements)});
  node.operands.push_back(std::move(subject));
  return finish(std::move(node), offset);
}

Result<Expr> Parser::parse_is(Expr subject) {
  std::size_t offset = token_.offset;
  advance();
  Expr node = make_node(ExprKind::Is);
  CEDAR_ASSIGN_OR_RETURN(node.name, parse_type_name());
  node.operands.push_back(std::move(subject));
  if (at_word("in")) {
    advance();
    CEDAR_ASSIGN_OR_RETURN(Expr container, parse_sum());
    node.operands.push_back(std::move(container));
  }
  return finish(std::move(node), offset);
}

// `a + b * c - d`: sums of products, in one frame for both levels.
Result<Expr> Parser::parse_sum() {
  std::size_t offset = token_.offset;
  std::vector<Expr> terms;
  ExprDetails sum;
  while (true) {
    std::size_t product_offset = token_.offset;
    std::vector<Expr> factors;
    ExprDetails product;
    while (true) {
      CEDAR_ASSIGN_OR_RETURN(Expr factor, parse_unary());
      factors.push_back(std::move(factor));
      if (!at(TokenKind::Star)) break;
      product.arithmetic_ops.push_back(ArithmeticOp::Multiply);
      advance();
    }
    if (factors.size() == 1) {
      terms.push_back(std::move(factors.front()));
    } else {
      Expr node = make_node(ExprKind::Arithmetic, std::move(factors));
      node.details = std::make_shared<const ExprDetails>(std::move(product));
      CEDAR_ASSIGN_OR_RETURN(Expr finished, finish(std::move(node), product_offset));
      terms.push_back(std::move(finished));
    }
    if (!at(TokenKind::Plus) && !at(TokenKind::Minus)) break;
    sum.arithmetic_ops.push_back(at(TokenKind::Plus) ? ArithmeticOp::Add : ArithmeticOp::Subtract);
    advance();
  }
  if (terms.size() == 1) return std::move(terms.front());
  Expr node = make_node(ExprKind::Arithmetic, std::move(terms));
  node.details = std::make_shared<const ExprDetails>(std::move(sum));
  return finish(std::move(node), offset);
}

Result<Expr> Parser::parse_unary() {
  std::size_t offset = token_.offset;
  std::array<UnaryOp, kMaxUnaryOperators> ops{};
  std::size_t count = 0;
  while (at(TokenKind::Bang) || at(TokenKind::Minus)) {
    if (count == kMaxUnaryOperators) return std::unexpected(unexpected(""));
    ops[count++] = at(TokenKind::Bang) ? UnaryOp::Not : UnaryOp::Negate;
    advance();
  }
  // A minus directly before an integer literal belongs to the literal, so that
  // -9223372036854775808 can be written.
  bool negate_integer = count > 0 && ops[count - 1] == UnaryOp::Negate && at(TokenKind::Integer);
  if (negate_integer) --count;
  CEDAR_ASSIGN_OR_RETURN(Expr operand, parse_member(negate_integer));
  while (count > 0) {
    Expr node = make_node(ExprKind::Unary);
    node.unary_op = ops[--count];
    node.operands.push_back(std::move(operand));
    CEDAR_ASSIGN_OR_RETURN(operand, finish(std::move(node), offset));
  }
  return operand;
}

Result<Expr> Parser::parse_member(bool negate_integer) {
  CEDAR_ASSIGN_OR_RETURN(Expr subject, parse_primary(negate_integer));
  while (at(TokenKind::Dot) || at(TokenKind::LeftBracket)) {
    CEDAR_ASSIGN_OR_RETURN(subject, parse_access(std::move(subject)));
  }
  return subject;
}

Result<Expr> Parser::parse_access(Expr subject) {
  std::size_t offset = token_.offset;
  if (at(TokenKind::LeftBracket)) {
    advance();
    Expr node = make_node(ExprKind::GetAttribute);
    CEDAR_ASSIGN_OR_RETURN(node.name, take_string_literal());
    CEDAR_RETURN_IF_ERROR(expect(TokenKind::RightBracket, "`]`"));
    node.operands.push_back(std::move(subject));
    return finish(std::move(node), offset);
  }
  advance();  // the `.`
  if (!at(TokenKind::Identifier)) return std::unexpected(unexpected("an attribute or method name"));
  std::string_view name = token_.text;
  std::size_t name_offset = token_.offset;
  advance();
  if (at(TokenKind::LeftParen)) {
    CEDAR_ASSIGN_OR_RETURN(std::vector<Expr> arguments, parse_arguments());
    return make_method_call(std::move(subject), name, name_offset, std::move(arguments));
  }
  if (is_reserved_word(name)) return std::unexpected(reserved_error(name_offset, name));
  Expr node = make_node(ExprKind::GetAttribute);
  node.name = std::string(name);
  node.operands.push_back(std::move(subject));
  return finish(std::move(node), offset);
}

Result<std::vector<Expr>> Parser::parse_arguments() {
  CEDAR_RETURN_IF_ERROR(expect(TokenKind::LeftParen, "`(`"));
  std::vector<Expr> arguments;
  if (at(TokenKind::RightParen)) {
    advance();
    return arguments;
  }
  while (true) {
    CEDAR_ASSIGN_OR_RETURN(Expr argument, parse_expr());
    arguments.push_back(std::move(argument));
    if (at(TokenKind::RightParen)) break;
    CEDAR_RETURN_IF_ERROR(expect(TokenKind::Comma, "`,` or `)`"));
  }
  advance();
  return arguments;
}

Result<Expr> Parser::make_method_call(Expr receiver, std::string_view name, std::size_t name_offset,
                                      std::vector<Expr> arguments) {
  auto require_arguments = [&](std::size_t count) -> Result<void> {
    if (arguments.size() == count) return {};
    auto plural = [](std::size_t n) { return std::to_string(n) + (n == 1 ? " argument" : " arguments"); };
    return std::unexpected(error_at(name_offset, "call to `" + std::string(name) + "` requires exactly " +
                                                     plural(count) + ", but got " + plural(arguments.size())));
  };
  std::optional<BinaryOp> binary;
  if (name == "contains") binary = BinaryOp::Contains;
  if (name == "containsAll") binary = BinaryOp::ContainsAll;
  if (name == "containsAny") binary = BinaryOp::ContainsAny;
  if (name == "getTag") binary = BinaryOp::GetTag;
  if (name == "hasTag") binary = BinaryOp::HasTag;
  if (binary) {
    CEDAR_RETURN_IF_ERROR(require_arguments(1));
    Expr node = make_node(ExprKind::Binary);
    node.binary_op = *binary;
    node.operands.push_back(std::move(receiver));
    node.operands.push_back(std::move(arguments.front()));
    return finish(std::move(node), name_offset);
  }
  if (name == "isEmpty") {
    CEDAR_RETURN_IF_ERROR(require_arguments(0));
    Expr node = make_node(ExprKind::Unary);
    node.unary_op = UnaryOp::IsEmpty;
    node.operands.push_back(std::move(receiver));
    return finish(std::move(node), name_offset);
  }
  const ExtensionFunctionInfo* info = find_extension_function(name);
  if (info == nullptr) {
    return std::unexpected(error_at(name_offset, "`" + std::string(name) + "` is not a valid method"));
  }
  if (!info->is_method) {
    return std::unexpected(error_at(name_offset, "`" + std::string(name) + "` is a function, not a method"));
  }
  Expr node = make_node(ExprKind::ExtensionCall);
  node.function = info->function;
  node.operands.push_back(std::move(receiver));
  for (Expr& argument : arguments) node.operands.push_back(std::move(argument));
  return finish(std::move(node), name_offset);
}

Result<Expr> Parser::make_function_call(std::string_view name, std::size_t name_offset,
                                        std::vector<Expr> arguments) {
  const ExtensionFunctionInfo* info = find_extension_function(name);
  bool builtin_method = name == "contains" || name == "containsAll" || name == "containsAny" ||
                        name == "getTag" || name == "hasTag" || name == "isEmpty";
  if (builtin_method || (info != nullptr && info->is_method)) {
    return std::unexpected(error_at(name_offset, "`" + std::string(name) + "` is a method, not a function"));
  }
  if (info == nullptr) {
    return std::unexpected(error_at(name_offset, "`" + std::string(name) + "` is not a valid function"));
  }
  Expr node = make_node(ExprKind::ExtensionCall, std::move(arguments));
  node.function = info->function;
  return finish(std::move(node), name_offset);
}

Result<Expr> Parser::parse_primary(bool negate_integer) {
  switch (token_.kind) {
    case TokenKind::Integer: return parse_integer(negate_integer);
    case TokenKind::String: {
      CEDAR_ASSIGN_OR_RETURN(std::string text, take_string_literal());
      return make_literal(Value::of_string(std::move(text)));
    }
    case TokenKind::Identifier:
      if (token_.text == "true" || token_.text == "false") {
        bool value = token_.text == "true";
        advance();
        return make_literal(Value::of_bool(value));
      }
      return parse_name_or_call();
    case TokenKind::LeftParen: {
      advance();
      CEDAR_ASSIGN_OR_RETURN(Expr inner, parse_expr());
      CEDAR_RETURN_IF_ERROR(expect(TokenKind::RightParen, "`)`"));
      return inner;
    }
    case TokenKind::LeftBracket: return parse_set_literal();
    case TokenKind::LeftBrace: return parse_record_literal();
    case TokenKind::Question:
      return std::unexpected(error_at(token_.offset, "slots may appear only in the policy scope"));
    default: return std::unexpected(unexpected("an expression"));
  }
}

Result<Expr> Parser::parse_integer(bool negate) {
  constexpr std::uint64_t kMaxMagnitude = std::uint64_t{1} << 63;  // of the most negative Long
  std::uint64_t magnitude = 0;
  bool too_large = false;
  for (char digit : token_.text) {
    auto d = static_cast<std::uint64_t>(digit - '0');
    if (magnitude > (kMaxMagnitude - d) / 10) {
      too_large = true;
      break;
    }
    magnitude = magnitude * 10 + d;
  }
  if (too_large || magnitude > kMaxMagnitude || (!negate && magnitude == kMaxMagnitude)) {
    return std::unexpected(error_at(token_.offset, "integer literal `" + std::string(negate ? "-" : "") +
                                                       std::string(token_.text) + "` is too large"));
  }
  advance();
  std::int64_t value = negate ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  return make_literal(Value::of_long(value));
}

Result<Expr> Parser::parse_name_or_call() {
  std::size_t offset = token_.offset;
  std::vector<std::string_view> path{token_.text};
  advance();
  if (path.front() == "if" || path.front() == "then" || path.front() == "else" || path.front() == "in" ||
      path.front() == "has" || path.front() == "like" || path.front() == "is") {
    return std::unexpected(error_at(offset, "unexpected token `" + std::string(path.front()) +
                                                "`, expected an expression"));
  }
  if (is_variable_name(path.front()) && !at(TokenKind::ColonColon) && !at(TokenKind::LeftParen)) {
    Expr node = make_node(ExprKind::Variable);
    node.var = variable_of(path.front());
    return node;
  }
  while (at(TokenKind::ColonColon)) {
    advance();
    if (at(TokenKind::String)) {
      CEDAR_ASSIGN_OR_RETURN(EntityUid uid, make_entity(path, offset));
      return make_literal(Value::of_entity(std::move(uid)));
    }
    if (!at(TokenKind::Identifier)) return std::unexpected(unexpected("an identifier or an entity id string"));
    path.push_back(token_.text);
    advance();
  }
  std::string name;
  for (std::string_view component : path) {
    if (!name.empty()) name += "::";
    name += component;
  }
  if (at(TokenKind::LeftParen)) {
    CEDAR_ASSIGN_OR_RETURN(std::vector<Expr> arguments, parse_arguments());
    return make_function_call(name, offset, std::move(arguments));
  }
  if (path.size() == 1) {
    return std::unexpected(error_at(
        offset, "`" + name + "` is not a variable: expected principal, action, resource or context"));
  }
  return std::unexpected(unexpected("`::` and an entity id string after `" + name + "`"));
}

Result<Expr> Parser::parse_set_literal() {
  std::size_t offset = token_.offset;
  advance();
  Expr node = make_node(ExprKind::SetLiteral);
  if (!at(TokenKind::RightBracket)) {
    while (true) {
      CEDAR_ASSIGN_OR_RETURN(Expr element, parse_expr());
      node.operands.push_back(std::move(element));
      if (at(TokenKind::RightBracket)) break;
      CEDAR_RETURN_IF_ERROR(expect(TokenKind::Comma, "`,` or `]`"));
      if (at(TokenKind::RightBracket)) break;  // a trailing comma
    }
  }
  advance();
  return finish(std::move(node), offset);
}

Result<Expr> Parser::parse_record_literal() {
  std::size_t offset = token_.offset;
  advance();
  Expr node = make_node(ExprKind::RecordLiteral);
  ExprDetails keys;
  if (!at(TokenKind::RightBrace)) {
    while (true) {
      std::size_t key_offset = token_.offset;
      std::string key;
      if (at(TokenKind::String)) {
        CEDAR_ASSIGN_OR_RETURN(key, take_string_literal());
      } else if (at(TokenKind::Identifier)) {
        if (is_reserved_word(token_.text)) return std::unexpected(reserved_error(token_.offset, token_.text));
        key = std::string(token_.text);
        advance();
      } else {
        return std::unexpected(unexpected("a record key"));
      }
      if (std::find(keys.names.begin(), keys.names.end(), key) != keys.names.end()) {
        return std::unexpected(error_at(key_offset, "duplicate key `" + key + "` in record literal"));
      }
      CEDAR_RETURN_IF_ERROR(expect(TokenKind::Colon, "`:`"));
      CEDAR_ASSIGN_OR_RETURN(Expr value, parse_expr());
      keys.names.push_back(std::move(key));
      node.operands.push_back(std::move(value));
      if (at(TokenKind::RightBrace)) break;
      CEDAR_RETURN_IF_ERROR(expect(TokenKind::Comma, "`,` or `}`"));
      if (at(TokenKind::RightBrace)) break;  // a trailing comma
    }
  }
  advance();
  node.details = std::make_shared<const ExprDetails>(std::move(keys));
  return finish(std::move(node), offset);
}

}  // namespace halvern::cedar::internal
