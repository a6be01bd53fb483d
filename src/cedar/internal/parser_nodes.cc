// Nodes and leaves of the expression parser: literals, names, member access,
// calls, sets and records, and the errors of the recursive path. None of
// these recurse; they run between the recursive calls of parser_expr.cc and
// work on the top of stack_.
#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

#include "cedar/internal/constant_folding.h"
#include "cedar/internal/extension_functions.h"
#include "cedar/internal/names.h"
#include "cedar/internal/parser.h"

namespace halvern::cedar::internal {

namespace {

// Turns tokens and parsed operands into expression nodes, and gives the recursive functions their
// error exits. A leaf pushes its node on stack_; a composite takes its operands from the top
// through reduce(), and finish() checks its height and tries folding before it is pushed. Function
// and method names go on stack_ as placeholders, so that the call can be completed once its
// arguments lie above them. Record keys wait in record_keys_ while their values collect on stack_,
// one value per key. A failure stores its error in error_ before the caller sees false or
// Leaf::Failed.
Expr make_literal(Value value) {
  Expr node;
  node.value = std::move(value);
  return node;
}

bool is_variable_name(std::string_view name) {
  return name == "principal" || name == "action" || name == "resource" || name == "context";
}

// The name must have passed is_variable_name(): anything that is not one of the first three comes
// out as Context.
Var variable_of(std::string_view name) {
  if (name == "principal") return Var::Principal;
  if (name == "action") return Var::Action;
  if (name == "resource") return Var::Resource;
  return Var::Context;
}

// The methods that take exactly one argument and become a Binary node with the receiver on the
// left. `isEmpty` has no argument, so the callers test for it separately.
std::optional<BinaryOp> binary_method(std::string_view name) {
  if (name == "contains") return BinaryOp::Contains;
  if (name == "containsAll") return BinaryOp::ContainsAll;
  if (name == "containsAny") return BinaryOp::ContainsAny;
  if (name == "getTag") return BinaryOp::GetTag;
  if (name == "hasTag") return BinaryOp::HasTag;
  return std::nullopt;
}

std::string argument_count(std::size_t n) { return std::to_string(n) + (n == 1 ? " argument" : " arguments"); }

}  // namespace

// Returns the node instead of pushing it, because apply_has() needs the accesses between its tests
// without leaving them on stack_. Nodes without operands get height 1.
Result<Expr> Parser::finish(Expr node, std::size_t offset) {
  std::uint32_t height = 0;
  for (const Expr& operand : node.operands) height = std::max(height, operand.height);
  node.height = height + 1;
  // The recursion guard in expr() does not cover this: `a.b.c.d` is read by a loop at one level of
  // nesting, yet each access adds one to the height. The test comes before folding, so a node that
  // would fold to a literal is still refused when too high.
  if (node.height > options_.max_nesting) return std::unexpected(nesting_error(offset));
  // The literal replaces the whole subtree and starts with a fresh node's height, so the heights
  // of the folded operands no longer count for the parent.
  if (auto folded = fold_constant(node)) return make_literal(std::move(*folded));
  const bool names_attribute = node.kind == ExprKind::GetAttribute || node.kind == ExprKind::HasAttribute;
  // Attribute nodes must arrive with their subject already in operands, as operands[0] is read
  // without a check.
  if (names_attribute && node.operands[0].kind == ExprKind::Variable) {
    node.on_variable = true;
    node.var = node.operands[0].var;
  }
  return node;
}

bool Parser::push_finished(Expr node, std::size_t offset) {
  auto finished = finish(std::move(node), offset);
  if (!finished) return fail(std::move(finished.error()));
  stack_.push_back(std::move(*finished));
  return true;
}

// Needs at least count entries on stack_. They are moved in source order, so the leftmost operand
// becomes operands[0]; a count of 0, as for `[]`, gives a node without operands. If finish()
// refuses the node, the operands are already gone from stack_.
bool Parser::reduce(Expr node, std::size_t count, std::size_t offset) {
  auto first = stack_.end() - static_cast<std::ptrdiff_t>(count);
  node.operands.assign(std::make_move_iterator(first), std::make_move_iterator(stack_.end()));
  stack_.erase(first, stack_.end());
  return push_finished(std::move(node), offset);
}

bool Parser::reduce_to(ExprKind kind, std::size_t count, std::size_t offset) {
  return reduce(Expr{.kind = kind}, count, offset);
}

// Wraps the top of stack_ once per operator, so `!!a` (count 2) becomes Not over Not over `a`.
// Each layer adds to the height, and all report the offset of the first operator.
bool Parser::apply_unary(UnaryOp op, std::size_t count, std::size_t offset) {
  for (std::size_t i = 0; i < count; ++i) {
    if (!reduce(Expr{.kind = ExprKind::Unary, .unary_op = op}, 1, offset)) return false;
  }
  return true;
}

bool Parser::member_access_follows() const {
  // Reading ahead on a copy leaves lexer_ and token_ where they are, so the integer is still the
  // current token when leaf() runs.
  Lexer lookahead = lexer_;
  Token next = lookahead.next();
  return next.kind == TokenKind::Dot || next.kind == TokenKind::LeftBracket;
}

// Done means that exactly one node was pushed and its tokens consumed. Call means that the
// placeholder is on top and token_ is the `(`, which call() consumes.
Parser::Leaf Parser::leaf(bool negate_integer) {
  switch (token_.kind) {
    case TokenKind::Integer: return leaf_result(integer_literal(negate_integer));
    case TokenKind::String: {
      auto text = take_string_literal();
      if (!text) return leaf_result(fail(std::move(text.error())));
      stack_.push_back(make_literal(Value::of_string(std::move(*text))));
      return Leaf::Done;
    }
    case TokenKind::Identifier:
      if (token_.text == "true" || token_.text == "false") {
        stack_.push_back(make_literal(Value::of_bool(token_.text == "true")));
        advance();
        return Leaf::Done;
      }
      return name_or_call();
    case TokenKind::Question:
      return leaf_result(fail(error_at(token_.offset, "slots may appear only in the policy scope")));
    default: return leaf_result(fail_unexpected("an expression"));
  }
}

bool Parser::integer_literal(bool negate) {
  constexpr std::uint64_t kMaxMagnitude = std::uint64_t{1} << 63;  // of the most negative Long
  std::uint64_t magnitude = 0;
  bool too_large = false;
  for (char digit : token_.text) {
    auto d = static_cast<std::uint64_t>(digit - '0');
    // Tests before multiplying, so magnitude cannot wrap. With 922337203685477580 read so far, a
    // next digit 8 gives the bound 922337203685477580 and passes, reaching exactly 2^63; a 9 gives
    // 922337203685477579 and is refused.
    if (magnitude > (kMaxMagnitude - d) / 10) {
      too_large = true;
      break;
    }
    magnitude = magnitude * 10 + d;
  }
  // A magnitude of 2^63 fits a signed 64-bit value only when negated, so 9223372036854775808 is
  // accepted after a minus and refused without one.
  if (too_large || magnitude > kMaxMagnitude || (!negate && magnitude == kMaxMagnitude)) {
    return fail(error_at(token_.offset, "integer literal `" + std::string(negate ? "-" : "") +
                                            std::string(token_.text) + "` is too large"));
  }
  advance();
  // The negation is done in unsigned arithmetic, where it wraps: 0 - 2^63 is 2^63 again, and the
  // cast turns that into the lowest int64. Negating after the cast would overflow for this value.
  std::int64_t value = negate ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  stack_.push_back(make_literal(Value::of_long(value)));
  return true;
}

Parser::Leaf Parser::name_or_call() {
  const std::size_t offset = token_.offset;
  std::vector<std::string_view> path{token_.text};
  advance();
  // These words are refused whatever follows them, even `::` or `(`. `true` and `false` do not get
  // here, since leaf() takes them first.
  if (path.front() == "if" || path.front() == "then" || path.front() == "else" || path.front() == "in" ||
      path.front() == "has" || path.front() == "like" || path.front() == "is") {
    return leaf_result(
        fail(error_at(offset, "unexpected token `" + std::string(path.front()) + "`, expected an expression")));
  }
  // A variable name followed by `::` starts an entity literal or a qualified name, and one
  // followed by `(` is read as a function name, so the next token has to be checked first.
  if (is_variable_name(path.front()) && !at(TokenKind::ColonColon) && !at(TokenKind::LeftParen)) {
    stack_.push_back(Expr{.kind = ExprKind::Variable, .var = variable_of(path.front())});
    return Leaf::Done;
  }
  // For `A::B::"x"` the path grows to A, B and the string after the second `::` ends the loop,
  // with token_ still on the string for make_entity().
  while (at(TokenKind::ColonColon)) {
    advance();
    if (at(TokenKind::String)) {
      auto uid = make_entity(path, offset);
      if (!uid) return leaf_result(fail(std::move(uid.error())));
      stack_.push_back(make_literal(Value::of_entity(std::move(*uid))));
      return Leaf::Done;
    }
    if (!at(TokenKind::Identifier)) return leaf_result(fail_unexpected("an identifier or an entity id string"));
    path.push_back(token_.text);
    advance();
  }
  std::string name;
  for (std::string_view component : path) {
    if (!name.empty()) name += "::";
    name += component;
  }
  if (at(TokenKind::LeftParen)) {
    // Pushed without finish(): the node has neither its function nor its operands yet, so it must
    // not be folded. finish_function_call() looks the name up.
    stack_.push_back(Expr{.kind = ExprKind::ExtensionCall, .name = std::move(name)});
    return Leaf::Call;
  }
  if (path.size() == 1) {
    return leaf_result(
        fail(error_at(offset, "`" + name + "` is not a variable: expected principal, action, resource or context")));
  }
  return leaf_result(fail_unexpected("`::` and an entity id string after `" + name + "`"));
}

Parser::Leaf Parser::member_access(std::size_t& name_offset) {
  const std::size_t offset = token_.offset;
  if (at(TokenKind::LeftBracket)) {
    advance();
    auto name = take_string_literal();
    if (!name) return leaf_result(fail(std::move(name.error())));
    if (!consume(TokenKind::RightBracket, "`]`")) return Leaf::Failed;
    // The quoted form skips the reserved word check, so `["if"]` can name an attribute that `.if`
    // cannot.
    return leaf_result(reduce(attribute_node(ExprKind::GetAttribute, std::move(*name)), 1, offset));
  }
  advance();  // the `.`
  if (!at(TokenKind::Identifier)) return leaf_result(fail_unexpected("an attribute or method name"));
  std::string_view name = token_.text;
  name_offset = token_.offset;
  advance();
  if (at(TokenKind::LeftParen)) {
    stack_.push_back(Expr{.kind = ExprKind::ExtensionCall, .name = std::string(name)});
    return Leaf::Call;
  }
  // Tested after the `(`, so a reserved word used as a method name gets the error for an unknown
  // method from finish_method_call() instead.
  if (is_reserved_word(name)) return leaf_result(fail(reserved_error(name_offset, name)));
  return leaf_result(reduce(attribute_node(ExprKind::GetAttribute, std::string(name)), 1, offset));
}

bool Parser::finish_function_call(std::size_t placeholder, std::size_t name_offset) {
  const std::string name = std::move(stack_[placeholder].name);
  const ExtensionFunctionInfo* info = find_extension_function(name);
  // Comes before the test for an unknown name, so that `contains(a, b)` is reported as a method
  // used in the wrong form.
  if (binary_method(name) || name == "isEmpty" || (info != nullptr && info->is_method)) {
    return fail(error_at(name_offset, "`" + name + "` is a method, not a function"));
  }
  if (info == nullptr) return fail(error_at(name_offset, "`" + name + "` is not a valid function"));
  // The placeholder becomes the call; its arguments are the entries above it.
  Expr node{.kind = ExprKind::ExtensionCall, .function = info->function};
  // Counted while the placeholder is still there: with 5 entries and the placeholder at 2, 5 - 2 -
  // 1 gives 2 arguments. Erasing it then leaves them on top for reduce().
  std::size_t arguments = stack_.size() - placeholder - 1;
  stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(placeholder));
  return reduce(std::move(node), arguments, name_offset);
}

bool Parser::finish_method_call(std::size_t placeholder, std::size_t name_offset) {
  const std::string name = std::move(stack_[placeholder].name);
  // Excludes the receiver, so the reductions below take one entry more than this count. It must be
  // computed before the erase shifts the stack.
  const std::size_t arguments = stack_.size() - placeholder - 1;
  // The receiver, just below the placeholder, becomes the first operand.
  stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(placeholder));
  auto arity_error = [&](std::size_t expected) {
    return fail(error_at(name_offset, "call to `" + name + "` requires exactly " + argument_count(expected) +
                                          ", but got " + argument_count(arguments)));
  };
  if (std::optional<BinaryOp> op = binary_method(name)) {
    if (arguments != 1) return arity_error(1);
    return reduce(Expr{.kind = ExprKind::Binary, .binary_op = *op}, 2, name_offset);
  }
  if (name == "isEmpty") {
    if (arguments != 0) return arity_error(0);
    return reduce(Expr{.kind = ExprKind::Unary, .unary_op = UnaryOp::IsEmpty}, 1, name_offset);
  }
  const ExtensionFunctionInfo* info = find_extension_function(name);
  if (info == nullptr) return fail(error_at(name_offset, "`" + name + "` is not a valid method"));
  if (!info->is_method) return fail(error_at(name_offset, "`" + name + "` is a function, not a method"));
  return reduce(Expr{.kind = ExprKind::ExtensionCall, .function = info->function}, arguments + 1, name_offset);
}

// Reads the key alone; record_literal() handles the colon and the value. Identifier and string
// keys share one namespace, so `{a: 1, "a": 2}` is a duplicate.
bool Parser::record_key(std::size_t first_key) {
  const std::size_t key_offset = token_.offset;
  std::string key;
  if (at(TokenKind::String)) {
    auto text = take_string_literal();
    if (!text) return fail(std::move(text.error()));
    key = std::move(*text);
  } else if (at(TokenKind::Identifier)) {
    if (is_reserved_word(token_.text)) return fail(reserved_error(token_.offset, token_.text));
    key = std::string(token_.text);
    advance();
  } else {
    return fail_unexpected("a record key");
  }
  // Pushed before the test because last_key_is_new() compares the last entry with those before it.
  record_keys_.push_back(std::move(key));
  if (!last_key_is_new(first_key)) {
    return fail(error_at(key_offset, "duplicate key `" + record_keys_.back() + "` in record literal"));
  }
  return true;
}

// Looks no further back than first_key, since keys of enclosing records lie below it: in `{a: {a:
// 1}}` the inner record starts at 1 and its `a` is not compared with the outer one.
bool Parser::last_key_is_new(std::size_t first_key) {
  // Small records, the usual ones, are scanned; larger ones are hashed, so
  // that a record of n keys costs O(n), not O(n^2).
  constexpr std::size_t kScanLimit = 16;
  const std::size_t last = record_keys_.size() - 1;
  if (last - first_key < kScanLimit) {
    auto earlier = record_keys_.begin() + static_cast<std::ptrdiff_t>(first_key);
    return std::find(earlier, record_keys_.end() - 1, record_keys_.back()) == record_keys_.end() - 1;
  }
  // The index holds positions, and the key is looked up anew each time, so the growth of
  // record_keys_ does not invalidate it.
  const auto key_at = [this](std::size_t position) -> std::string_view { return record_keys_[position]; };
  // True at the 17th key of a record, when last - first_key is first 16. The innermost index may
  // belong to an enclosing record, whose first_key is smaller because its own key is already on
  // the stack. The 16 earlier keys are known to be distinct and are added without a search.
  if (indexed_keys_.empty() || indexed_keys_.back().first_key != first_key) {
    indexed_keys_.push_back(IndexedKeys{first_key, {}});
    indexed_keys_.back().positions.reset(kScanLimit * 2);
    for (std::size_t i = first_key; i < last; ++i) indexed_keys_.back().positions.add(i, key_at);
  }
  TextIndex<>& positions = indexed_keys_.back().positions;
  if (positions.find(record_keys_[last], key_at) != positions.kAbsent) return false;
  positions.add(last, key_at);
  return true;
}

bool Parser::finish_record(std::size_t first_key, std::size_t first_value, std::size_t offset) {
  auto details = std::make_shared<ExprDetails>();
  auto keys = record_keys_.begin() + static_cast<std::ptrdiff_t>(first_key);
  // names[i] belongs to operands[i], because each key was followed by one pushed value.
  details->names.assign(std::make_move_iterator(keys), std::make_move_iterator(record_keys_.end()));
  record_keys_.erase(keys, record_keys_.end());
  // A small record has no index of its own, so the innermost one may belong to an enclosing record
  // and must stay. Leaving this record's index behind would let a later record with the same
  // first_key find stale positions.
  if (!indexed_keys_.empty() && indexed_keys_.back().first_key == first_key) indexed_keys_.pop_back();
  Expr node{.kind = ExprKind::RecordLiteral};
  node.details = std::move(details);
  return reduce(std::move(node), stack_.size() - first_value, offset);
}

// Returns false so that callers can write `return fail(...)`. parse_expr() dereferences error_
// when expr() fails, so any path that returns false must have come through here.
bool Parser::fail(Error error) {
  error_ = std::move(error);
  return false;
}

bool Parser::fail_unexpected(std::string_view expected) { return fail(unexpected(expected)); }

bool Parser::fail_nesting(std::size_t offset) { return fail(nesting_error(offset)); }

bool Parser::fail_unary(TokenKind first) {
  // The mixed case is tested first, so `!!!!-a` reports mixing, while a fifth `!` reports too many
  // operators.
  if (token_.kind != first) {
    return fail(error_at(token_.offset, "unexpected token " + describe_token(token_) +
                                            ": `!` and `-` cannot be mixed without parentheses"));
  }
  return fail(error_at(token_.offset, "too many occurrences of `" + std::string(token_.text) + "`"));
}

bool Parser::fail_chained_relation() { return fail(chained_relation_error()); }

Error Parser::chained_relation_error() const {
  return error_at(token_.offset,
                  "multiple relational operators (>, ==, in, etc.) must be used with parentheses to make ordering "
                  "explicit");
}

// Shared by the recursion guard and the height check in finish(), so both limits give the same
// kind of error.
Error Parser::nesting_error(std::size_t offset) const {
  return Error(ErrorKind::NestingLimit,
               "policy nesting exceeds the limit of " + std::to_string(options_.max_nesting) + " levels",
               position_of(lexer_.source(), offset));
}

}  // namespace halvern::cedar::internal
