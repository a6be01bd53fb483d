// Expression grammar of the policy parser (see parser.h for the precedence).
#include <algorithm>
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

std::string nesting_message(std::size_t limit) {
  return "policy nesting exceeds the limit of " + std::to_string(limit) + " levels";
}

}  // namespace

Result<Expr> Parser::finish(Expr node, std::size_t offset) {
  std::uint32_t height = 0;
  for (const Expr& operand : node.operands) height = std::max(height, operand.height);
  node.height = height + 1;
  if (node.height > options_.max_nesting) {
    return std::unexpected(Error(ErrorKind::NestingLimit, nesting_message(options_.max_nesting),
                                 position_of(lexer_.source(), offset)));
  }
  if (auto folded = fold_constant(node)) return make_literal(std::move(*folded));
  return node;
}

Result<Expr> Parser::parse_expr() {
  if (depth_ >= options_.max_nesting) {
    return std::unexpected(Error(ErrorKind::NestingLimit, nesting_message(options_.max_nesting),
                                 position_of(lexer_.source(), token_.offset)));
  }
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

Result<Expr> Parser::parse_or() { return parse_chain(ExprKind::Or, TokenKind::OrOr, &Parser::parse_and); }

Result<Expr> Parser::parse_and() { return parse_chain(ExprKind::And, TokenKind::AndAnd, &Parser::parse_relation); }

Result<Expr> Parser::parse_chain(ExprKind kind, TokenKind separator, Result<Expr> (Parser::*parse_next)()) {
  std::size_t offset = token_.offset;
  CEDAR_ASSIGN_OR_RETURN(Expr first, (this->*parse_next)());
  if (!at(separator)) return first;
  Expr node = make_node(kind);
  node.operands.push_back(std::move(first));
  while (at(separator)) {
    advance();
    CEDAR_ASSIGN_OR_RETURN(Expr next, (this->*parse_next)());
    node.operands.push_back(std::move(next));
  }
  return finish(std::move(node), offset);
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
  if (relation && at_relational_operator()) {
    return std::unexpected(error_at(token_.offset,
                                    "multiple relational operators (>, ==, in, etc.) must be used with parentheses "
                                    "to make ordering explicit"));
  }
  return relation;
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
  node.pattern = std::make_shared<const LikePattern>(*elements);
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

Result<Expr> Parser::parse_sum() { return parse_arithmetic(false); }

Result<Expr> Parser::parse_product() { return parse_arithmetic(true); }

Result<Expr> Parser::parse_arithmetic(bool product) {
  auto operator_at = [&]() -> std::optional<ArithmeticOp> {
    if (product) return at(TokenKind::Star) ? std::optional(ArithmeticOp::Multiply) : std::nullopt;
    if (at(TokenKind::Plus)) return ArithmeticOp::Add;
    if (at(TokenKind::Minus)) return ArithmeticOp::Subtract;
    return std::nullopt;
  };
  auto parse_operand = [&]() { return product ? parse_unary() : parse_product(); };
  std::size_t offset = token_.offset;
  CEDAR_ASSIGN_OR_RETURN(Expr first, parse_operand());
  if (!operator_at()) return first;
  Expr node = make_node(ExprKind::Arithmetic);
  node.operands.push_back(std::move(first));
  while (auto op = operator_at()) {
    node.arithmetic_ops.push_back(*op);
    advance();
    CEDAR_ASSIGN_OR_RETURN(Expr next, parse_operand());
    node.operands.push_back(std::move(next));
  }
  return finish(std::move(node), offset);
}

Result<Expr> Parser::parse_unary() {
  std::size_t offset = token_.offset;
  std::vector<UnaryOp> ops;
  while (at(TokenKind::Bang) || at(TokenKind::Minus)) {
    if (ops.size() == kMaxUnaryOperators) {
      return std::unexpected(error_at(token_.offset, "too many occurrences of `" + std::string(token_.text) + "`"));
    }
    ops.push_back(at(TokenKind::Bang) ? UnaryOp::Not : UnaryOp::Negate);
    advance();
  }
  // A minus directly before an integer literal belongs to the literal, so that
  // -9223372036854775808 can be written.
  bool negate_integer = !ops.empty() && ops.back() == UnaryOp::Negate && at(TokenKind::Integer);
  if (negate_integer) ops.pop_back();
  CEDAR_ASSIGN_OR_RETURN(Expr operand, parse_member(negate_integer));
  for (auto op = ops.rbegin(); op != ops.rend(); ++op) {
    Expr node = make_node(ExprKind::Unary);
    node.unary_op = *op;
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
      if (std::find(node.names.begin(), node.names.end(), key) != node.names.end()) {
        return std::unexpected(error_at(key_offset, "duplicate key `" + key + "` in record literal"));
      }
      CEDAR_RETURN_IF_ERROR(expect(TokenKind::Colon, "`:`"));
      CEDAR_ASSIGN_OR_RETURN(Expr value, parse_expr());
      node.names.push_back(std::move(key));
      node.operands.push_back(std::move(value));
      if (at(TokenKind::RightBrace)) break;
      CEDAR_RETURN_IF_ERROR(expect(TokenKind::Comma, "`,` or `}`"));
      if (at(TokenKind::RightBrace)) break;  // a trailing comma
    }
  }
  advance();
  return finish(std::move(node), offset);
}

}  // namespace halvern::cedar::internal
