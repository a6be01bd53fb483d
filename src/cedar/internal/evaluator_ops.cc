// Operators of the evaluator: unary, binary, arithmetic, attribute and tag
// access, like, is, literals of sets and records, extension calls.
#include <array>
#include <optional>

#include "cedar/extension_value.h"
#include "cedar/internal/evaluator.h"
#include "cedar/internal/extension_calls.h"

namespace halvern::cedar::internal {

namespace {

// Message builders, cold and out of line (see type_error in eval_result.h).
[[gnu::cold, gnu::noinline]] std::unexpected<EvalError> overflow_error(ArithmeticOp op, std::int64_t a,
                                                                        std::int64_t b) {
  // Stands for an operator value outside the enumeration, so that the message still reads as a
  // sentence.
  std::string_view verb = "compute";
  switch (op) {
    case ArithmeticOp::Add: verb = "add"; break;
    case ArithmeticOp::Subtract: verb = "subtract"; break;
    case ArithmeticOp::Multiply: verb = "multiply"; break;
  }
  return eval_error("integer overflow while attempting to " + std::string(verb) + " the values " +
                    std::to_string(a) + " and " + std::to_string(b));
}

[[gnu::cold, gnu::noinline]] std::unexpected<EvalError> negation_overflow_error(std::int64_t value) {
  return eval_error("integer overflow while attempting to negate the value " + std::to_string(value));
}

[[gnu::cold, gnu::noinline]] std::unexpected<EvalError> missing_entity_error(const EntityUid& uid) {
  return eval_error("entity `" + uid.to_string() + "` does not exist");
}

// `what`: "record", or the entity; `kind`: "attribute" or "tag".
[[gnu::cold, gnu::noinline]] std::unexpected<EvalError> missing_member_error(const EntityUid* entity,
                                                                              std::string_view kind,
                                                                              std::string_view name) {
  // Built in one buffer: a policy set whose policies read an attribute the
  // request lacks meets this once per policy.
  std::string message;
  // The record form takes 35 bytes before the name with kind "attribute", which leaves 29 for what
  // append_quoted adds. An entity's text is not counted, so a long one can make the buffer grow.
  message.reserve(64 + name.size());
  if (entity == nullptr) {
    message += "record";
  } else {
    message += '`';
    message += entity->to_string();
    message += '`';
  }
  message += std::string_view(" does not have the ");
  message += kind;
  message += ' ';
  append_quoted(message, name);
  return eval_error(std::move(message));
}

// The usual comparison of a number with a bound, without the general
// ordering of compare_ordered; nullopt for an operator that is no comparison.
std::optional<bool> compare_longs(BinaryOp op, std::int64_t a, std::int64_t b) {
  // Operators such as `in` or `contains` give nullopt, and test_binary then passes the two longs
  // to apply_test, which makes their type error.
  switch (op) {
    case BinaryOp::Equal: return a == b;
    case BinaryOp::NotEqual: return a != b;
    case BinaryOp::Less: return a < b;
    case BinaryOp::LessEqual: return a <= b;
    case BinaryOp::Greater: return a > b;
    case BinaryOp::GreaterEqual: return a >= b;
    default: return std::nullopt;
  }
}

// The ordering of two values that Cedar can compare with < <= > >=: longs,
// datetimes and durations, each only with its own kind.
EvalResult<std::strong_ordering> compare_ordered(const Value& a, const Value& b) {
  // The left value decides which kind the right one must have: `1 < "a"` blames the right value,
  // while `"a" < 1` falls through to the last line and blames the left.
  if (a.is_long()) {
    if (!b.is_long()) return type_error("long", b);
    return a.as_long() <=> b.as_long();
  }
  if (a.is_extension()) {
    const auto& left = a.as_extension().value;
    if (const auto* datetime = std::get_if<Datetime>(&left)) {
      // This check comes before std::get, which would throw for another alternative of the
      // variant.
      if (!b.is_extension() || !std::holds_alternative<Datetime>(b.as_extension().value)) {
        return type_error("datetime", b);
      }
      return *datetime <=> std::get<Datetime>(b.as_extension().value);
    }
    if (const auto* duration = std::get_if<Duration>(&left)) {
      if (!b.is_extension() || !std::holds_alternative<Duration>(b.as_extension().value)) {
        return type_error("duration", b);
      }
      return *duration <=> std::get<Duration>(b.as_extension().value);
    }
  }
  // Reached by a left value of any other type, also by an extension value that is neither a
  // datetime nor a duration.
  return type_error("long, datetime or duration", a);
}

}  // namespace

// Reached when the result is needed as a value, as for the left side of `-a < b`; a `!` used as a
// condition is handled by eval_bool. The operand stays in this frame while `value` refers to it.
EvalResult<Evaluator::Operand> Evaluator::eval_unary(const Expr& expr) const {
  auto operand = eval(expr.operands[0]);
  if (!operand) return std::unexpected(std::move(operand.error()));
  const Value& value = operand->get();
  switch (expr.unary_op) {
    case UnaryOp::Not:
      if (!value.is_bool()) return type_error("bool", value);
      return own(Value::of_bool(!value.as_bool()));
    case UnaryOp::Negate: {
      if (!value.is_long()) return type_error("long", value);
      std::int64_t result = 0;
      // Of all longs only the lowest, -9223372036854775808, overflows here, as the highest is
      // 9223372036854775807. For 5 the result is 0 - 5 = -5.
      if (__builtin_sub_overflow(std::int64_t{0}, value.as_long(), &result)) {
        return negation_overflow_error(value.as_long());
      }
      return own(Value::of_long(result));
    }
    case UnaryOp::IsEmpty:
      if (!value.is_set()) return type_error("set", value);
      return own(Value::of_bool(value.as_set().empty()));
  }
  return malformed_tree_error("unknown operator");
}

EvalResult<Evaluator::Operand> Evaluator::eval_binary(const Expr& expr) const {
  // Every other binary operator gives a bool and shares its code with conditions; GetTag is kept
  // apart because it gives a value of any type.
  if (expr.binary_op != BinaryOp::GetTag) return as_operand(test_binary(expr));
  auto left_operand = eval(expr.operands[0]);
  if (!left_operand) return std::unexpected(std::move(left_operand.error()));
  auto right_operand = eval(expr.operands[1]);
  if (!right_operand) return std::unexpected(std::move(right_operand.error()));
  // The result points into the entity store and not into the two operands, which are destroyed on
  // return.
  return get_tag(left_operand->get(), right_operand->get());
}

EvalResult<bool> Evaluator::test_binary(const Expr& expr) const {
  // Most conditions compare an attribute with a literal: both borrowed.
  if (const Value* left = borrow_operand(expr.operands[0])) {
    // When either side cannot be borrowed, both are evaluated from the start by
    // test_binary_evaluated, left first, so the left operand's error is the one reported.
    if (const Value* right = borrow_operand(expr.operands[1])) {
      if (left->is_long() && right->is_long()) {
        // For `context.risk_score > 80` with a score of 91 this compares 91 > 80 and returns true,
        // without building an Operand or an ordering.
        if (auto compared = compare_longs(expr.binary_op, left->as_long(), right->as_long())) return *compared;
      }
      return apply_test(expr.binary_op, *left, *right);
    }
  }
  return test_binary_evaluated(expr);
}

// GetTag must not come here: eval_bool and eval_binary both turn it aside first. The two operands
// are held in this frame while apply_test reads them by reference.
EvalResult<bool> Evaluator::test_binary_evaluated(const Expr& expr) const {
  auto left_operand = eval(expr.operands[0]);
  if (!left_operand) return std::unexpected(std::move(left_operand.error()));
  auto right_operand = eval(expr.operands[1]);
  if (!right_operand) return std::unexpected(std::move(right_operand.error()));
  return apply_test(expr.binary_op, left_operand->get(), right_operand->get());
}

EvalResult<bool> Evaluator::apply_test(BinaryOp op, const Value& left, const Value& right) const {
  switch (op) {
    // Equality checks no types, so `1 == "a"` is false, where `1 < "a"` is an error.
    case BinaryOp::Equal: return left == right;
    case BinaryOp::NotEqual: return !(left == right);
    case BinaryOp::Less:
    case BinaryOp::LessEqual:
    case BinaryOp::Greater:
    case BinaryOp::GreaterEqual: {
      auto order = compare_ordered(left, right);
      if (!order) return std::unexpected(std::move(order.error()));
      // One three-way result serves the four operators: for 3 and 5 the order is less, so < and <=
      // hold while > and >= do not.
      return op == BinaryOp::Less        ? *order < 0
             : op == BinaryOp::LessEqual ? *order <= 0
             : op == BinaryOp::Greater   ? *order > 0
                                         : *order >= 0;
    }
    case BinaryOp::In: return in(left, right);
    case BinaryOp::Contains:
      if (!left.is_set()) return type_error("set", left);
      // Only the left side must be a set. The value looked for may have any type and is not
      // checked.
      return left.as_set().contains(right);
    case BinaryOp::ContainsAll:
    case BinaryOp::ContainsAny: {
      if (!left.is_set()) return type_error("set", left);
      if (!right.is_set()) return type_error("set", right);
      bool all = op == BinaryOp::ContainsAll;
      return all ? left.as_set().contains_all(right.as_set()) : left.as_set().contains_any(right.as_set());
    }
    case BinaryOp::HasTag: return has_tag(left, right);
    case BinaryOp::GetTag: break;
  }
  return malformed_tree_error("unknown operator");
}

EvalResult<bool> Evaluator::in(const Value& member, const Value& container) const {
  // The member is checked before the container, so when both have a wrong type the error names the
  // member's. An empty set gives false.
  if (!member.is_entity()) return type_error("entity", member);
  if (container.is_entity()) return entity_in(member.as_entity(), container.as_entity());
  if (!container.is_set()) return type_error("entity or set of entities", container);
  // Every element is checked, also after a match: a set holding a non-entity
  // is an error whatever the other elements are.
  bool found = false;
  for (const Value& element : container.as_set().elements()) {
    if (!element.is_entity()) return type_error("entity", element);
    // Once a match is found the hierarchy is no longer asked, only the types are. For `A in [A,
    // 1]` the first element matches and the second still ends in a type error.
    found = found || entity_in(member.as_entity(), element.as_entity());
  }
  return found;
}

EvalResult<bool> Evaluator::has_tag(const Value& entity, const Value& tag) const {
  if (!entity.is_entity()) return type_error("entity", entity);
  if (!tag.is_string()) return type_error("string", tag);
  const Entity* found = entities_.find(entity.as_entity());
  // An entity the store does not hold has no tags, so the answer is false; get_tag makes an error
  // of the same case.
  return found != nullptr && found->tags().contains(tag.as_string());
}

EvalResult<Evaluator::Operand> Evaluator::get_tag(const Value& entity, const Value& tag) const {
  if (!entity.is_entity()) return type_error("entity", entity);
  if (!tag.is_string()) return type_error("string", tag);
  const Entity* found = entities_.find(entity.as_entity());
  // The absent entity and the absent tag give different errors, and only the second goes through
  // missing_member, where its description can be turned off.
  if (found == nullptr) return missing_entity_error(entity.as_entity());
  const Value* value = found->tags().find(tag.as_string());
  if (value == nullptr) return missing_member(&entity.as_entity(), "tag", tag.as_string());
  // The tag's value lives in the store, which outlives the evaluator, so it is lent and not
  // copied.
  return borrow(*value);
}

// Works through a flat chain from left to right, with one operator between each two operands. For
// `7 - 2 + 1` the accumulated value goes 7, 5, 6.
EvalResult<Evaluator::Operand> Evaluator::eval_arithmetic(const Expr& expr) const {
  auto first = eval(expr.operands[0]);
  if (!first) return std::unexpected(std::move(first.error()));
  const Value& first_value = first->get();
  // A first operand that is not a long is only noted here. The second operand is evaluated before
  // the type error is given, so an error raised inside the second one comes first. The 0 is a
  // placeholder that no calculation uses.
  std::int64_t accumulated = first_value.is_long() ? first_value.as_long() : 0;
  bool accumulated_is_long = first_value.is_long();
  for (std::size_t i = 1; i < expr.operands.size(); ++i) {
    auto next = eval(expr.operands[i]);
    if (!next) return std::unexpected(std::move(next.error()));
    const Value& next_value = next->get();
    if (!accumulated_is_long) return type_error("long", first_value);
    if (!next_value.is_long()) return type_error("long", next_value);
    ArithmeticOp op = expr.details->arithmetic_ops[i - 1];
    std::int64_t result = 0;
    // Each step is checked by itself: 9223372036854775807 + 1 - 1 fails at the addition although
    // the final sum would fit. The message shows the accumulated value, not the first operand.
    bool overflow = op == ArithmeticOp::Add        ? __builtin_add_overflow(accumulated, next_value.as_long(), &result)
                    : op == ArithmeticOp::Subtract ? __builtin_sub_overflow(accumulated, next_value.as_long(), &result)
                                                   : __builtin_mul_overflow(accumulated, next_value.as_long(), &result);
    if (overflow) return overflow_error(op, accumulated, next_value.as_long());
    accumulated = result;
  }
  return own(Value::of_long(accumulated));
}

const Value* Evaluator::borrow_path(const Expr& expr) const {
  // The root under the accesses; a longer chain is left to eval().
  constexpr std::size_t kMaxSteps = 8;
  std::size_t steps = 0;
  const Expr* root = &expr;
  // An access directly on a variable carries the variable in its own node and so ends the walk.
  // For `context.a.b.c` it goes from c over b to a with steps at 2, and the branch below counts a
  // as the third.
  while (root->kind == ExprKind::GetAttribute && !root->on_variable) {
    // Eight accesses are still borrowed and nine are not. For nine, eval_get_attribute takes off
    // the outermost one and evaluates its subject, whose eight can be borrowed again.
    if (++steps > kMaxSteps) return nullptr;
    root = &root->operands[0];
  }
  const Value* value = nullptr;
  if (root->kind == ExprKind::GetAttribute) {  // an access on a variable, read from the node
    if (++steps > kMaxSteps) return nullptr;
    value = &variable(root->var);
  } else if (root->kind == ExprKind::Literal) {
    value = &root->value;
  } else if (root->kind == ExprKind::Variable) {
    value = &variable(root->var);
  } else {
    // The root is computed, such as an `if` or a record literal, so there is nothing lasting to
    // point to.
    return nullptr;
  }
  // The accesses from the innermost out: the one `steps` levels down from
  // expr first (chains are short, so walking down again costs little).
  for (; steps > 0; --steps) {
    // For `context.a.b.c` steps is 3, 2, 1, which reaches a, b and then c, each read from the
    // value found before it. With eight accesses the walks down take 28 moves in all.
    const Expr* step = &expr;
    for (std::size_t level = 1; level < steps; ++level) step = &step->operands[0];
    // The kind is tested anew at each step, since a path can lead from a record to an entity and
    // on into that entity's attributes in the store.
    if (value->is_record()) {
      value = value->as_record().find(step->name, step->name_hash);
    } else if (value->is_entity()) {
      const Entity* entity = entities_.find(value->as_entity());
      // An entity that is absent and an attribute that is absent both become null here;
      // eval_get_attribute looks again and gives each its own error.
      value = entity != nullptr ? entity->attributes().find(step->name, step->name_hash) : nullptr;
    } else {
      return nullptr;
    }
    if (value == nullptr) return nullptr;
  }
  return value;
}

std::unexpected<EvalError> Evaluator::missing_member(const EntityUid* entity, std::string_view kind,
                                                    std::string_view name) const {
  // The message is empty but the result is still an error, so evaluation stops in the same way.
  if (!describe_missing_members_) return eval_error({});
  return missing_member_error(entity, kind, name);
}

// Runs for what borrow_operand could not give: a subject built during evaluation, a chain that is
// too long, or a failing step whose error is made here.
EvalResult<Evaluator::Operand> Evaluator::eval_get_attribute(const Expr& expr) const {
  auto subject = eval(expr.operands[0]);
  if (!subject) return std::unexpected(std::move(subject.error()));
  const Value& value = subject->get();
  if (value.is_record()) {
    const Value* attribute = value.as_record().find(expr.name, expr.name_hash);
    if (attribute == nullptr) return missing_member(nullptr, "attribute", expr.name);
    // An attribute of a borrowed record lives as long as the record does.
    if (subject->borrowed != nullptr) return borrow(*attribute);
    // The record belongs to `subject` and is destroyed on return, so the attribute must be copied
    // out of it.
    return own(*attribute);
  }
  if (!value.is_entity()) return type_error("entity or record", value);
  const Entity* entity = entities_.find(value.as_entity());
  if (entity == nullptr) return missing_entity_error(value.as_entity());
  const Value* attribute = entity->attributes().find(expr.name, expr.name_hash);
  if (attribute == nullptr) return missing_member(&value.as_entity(), "attribute", expr.name);
  // Can be borrowed even when the subject is owned: the subject only names the entity, and its
  // attributes live in the store.
  return borrow(*attribute);
}

EvalResult<bool> Evaluator::test_has_attribute(const Expr& expr) const {
  // An access on a variable is answered from the node itself, without visiting its operand.
  const Value* subject = expr.on_variable ? &variable(expr.var) : borrow_operand(expr.operands[0]);
  if (subject != nullptr && subject->is_record()) {
    return subject->as_record().find(expr.name, expr.name_hash) != nullptr;
  }
  // Entities and subjects that could not be borrowed come here. Only the last name is being
  // tested: `context.a has b` is an error when the context has no a, not false.
  auto evaluated = eval(expr.operands[0]);
  if (!evaluated) return std::unexpected(std::move(evaluated.error()));
  const Value& value = evaluated->get();
  if (value.is_record()) return value.as_record().find(expr.name, expr.name_hash) != nullptr;
  if (!value.is_entity()) return type_error("entity or record", value);
  const Entity* entity = entities_.find(value.as_entity());
  // An absent entity has no attributes, so the answer is false, while reading an attribute of it
  // is an error.
  return entity != nullptr && entity->attributes().find(expr.name, expr.name_hash) != nullptr;
}

EvalResult<bool> Evaluator::test_like(const Expr& expr) const {
  // A borrowed subject that is not a string also goes on to the evaluation below, which makes the
  // type error.
  if (const Value* subject = borrow_operand(expr.operands[0]); subject != nullptr && subject->is_string()) {
    return expr.details->pattern->matches(subject->as_string());
  }
  auto subject = eval(expr.operands[0]);
  if (!subject) return std::unexpected(std::move(subject.error()));
  const Value& value = subject->get();
  if (!value.is_string()) return type_error("string", value);
  return expr.details->pattern->matches(value.as_string());
}

EvalResult<bool> Evaluator::test_is(const Expr& expr) const {
  auto subject = eval(expr.operands[0]);
  if (!subject) return std::unexpected(std::move(subject.error()));
  const Value& value = subject->get();
  // A subject that is not an entity is an error and not simply a mismatch.
  if (!value.is_entity()) return type_error("entity", value);
  bool is_type = value.as_entity().type() == expr.name;
  // `e is T in c` means `e is T && e in c`: c is evaluated only for a match.
  if (!is_type || expr.operands.size() == 1) return is_type;
  // After a type mismatch this is not reached, so an error in the container does not surface then.
  // The container may be one entity or a set of them, as for the plain `in`.
  auto container = eval(expr.operands[1]);
  if (!container) return std::unexpected(std::move(container.error()));
  return in(value, container->get());
}

EvalResult<Evaluator::Operand> Evaluator::eval_set(const Expr& expr) const {
  std::vector<Value> elements;
  elements.reserve(expr.operands.size());
  for (const Expr& operand : expr.operands) {
    auto element = eval(operand);
    if (!element) return std::unexpected(std::move(element.error()));
    // A set owns its elements, so borrowed ones are copied and computed ones moved. The elements
    // are evaluated in their written order and the first error drops those collected so far.
    elements.push_back(std::move(*element).take());
  }
  return own(Value::of_set(std::move(elements)));
}

EvalResult<Evaluator::Operand> Evaluator::eval_record(const Expr& expr) const {
  std::vector<Record::Entry> entries;
  entries.reserve(expr.operands.size());
  for (std::size_t i = 0; i < expr.operands.size(); ++i) {
    auto value = eval(expr.operands[i]);
    if (!value) return std::unexpected(std::move(value.error()));
    // The names stand in a list parallel to the operands: names[i] belongs to operands[i], so both
    // must have the same length and order.
    entries.emplace_back(expr.details->names[i], std::move(*value).take());
  }
  return own(Value::of_record(Record(std::move(entries))));
}

EvalResult<Evaluator::Operand> Evaluator::eval_extension_call(const Expr& expr) const {
  // Calls take at most two arguments when written correctly; keep them off the heap.
  constexpr std::size_t kInline = 2;
  std::array<Value, kInline> inline_arguments;
  std::vector<Value> heap_arguments;
  std::span<Value> arguments;
  // The span keeps the true number of arguments, so that unused inline slots are not passed on and
  // a call with three arguments still reaches call_extension with three.
  if (expr.operands.size() <= kInline) {
    arguments = std::span<Value>(inline_arguments.data(), expr.operands.size());
  } else {
    // Sized in full before the span is taken, because the loop assigns by index and a later growth
    // would leave the span pointing to freed memory.
    heap_arguments.resize(expr.operands.size());
    arguments = heap_arguments;
  }
  for (std::size_t i = 0; i < expr.operands.size(); ++i) {
    auto value = eval(expr.operands[i]);
    if (!value) return std::unexpected(std::move(value.error()));
    // The arguments must lie next to each other as values, so a borrowed one is copied into its
    // slot.
    arguments[i] = std::move(*value).take();
  }
  return apply_extension(expr.function, arguments);
}

// Being a function of its own, it keeps the call's result out of the frame of eval_extension_call,
// which stays on the stack while nested arguments are evaluated. The arguments belong to that
// caller, so the result is returned owned.
EvalResult<Evaluator::Operand> Evaluator::apply_extension(ExtensionFunction function,
                                                         std::span<const Value> arguments) {
  auto result = call_extension(function, arguments);
  if (!result) return std::unexpected(std::move(result.error()));
  return own(std::move(*result));
}

}  // namespace halvern::cedar::internal
