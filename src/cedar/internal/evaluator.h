// Evaluation of policies and expressions against one request and one entity
// store.
//
// What: Cedar's evaluation rules: short-circuit &&, || and if-then-else (only
// evaluated branches can fail); strict types (no coercions); checked 64-bit
// arithmetic; `==` across types is false; `in` over transitive ancestors.
// How: a recursive walk of the expression tree (its height is bounded by the
// parser's nesting limit). Operands are borrowed where they already exist
// (literals, request variables, attributes in the store), so most conditions
// run without copying or allocating. An attribute path on a variable is
// looked up once per evaluator and remembered (attribute_paths.h).
// Covered by tests/cedar/evaluator_test.cc and the conformance corpus.
//
// An Evaluator only reads its request and entities, which must outlive it; one
// evaluator serves one thread.
#pragma once

#include <array>
#include <cassert>
#include <memory>
#include <optional>
#include <span>

#include "cedar/entities.h"
#include "cedar/internal/ancestor_set.h"
#include "cedar/internal/attribute_paths.h"
#include "cedar/internal/ast.h"
#include "cedar/internal/eval_result.h"
#include "cedar/internal/request_ancestors.h"
#include "cedar/request.h"

namespace halvern::cedar::internal {

class Evaluator {
 public:
  // request may be null only when the expressions hold no variables (constant folding).
  Evaluator(const Request* request, const Entities& entities);
  Evaluator(const Evaluator&) = delete;
  Evaluator& operator=(const Evaluator&) = delete;

  [[nodiscard]] EvalResult<Value> evaluate(const Expr& expr) const;

  // Whether an error for a missing attribute or tag says which (the
  // default); without, its message is empty and costs nothing to make.
  void describe_missing_members(bool describe) { describe_missing_members_ = describe; }

  // Whether the request lies in the policy's scope. Never fails.
  [[nodiscard]] bool scope_matches(const PolicyBody& policy) const;
  // Whether every `when` holds and no `unless` does, in order; the first
  // error ends the evaluation.
  // Inline: the authorizer runs it for every policy in scope.
  [[nodiscard]] EvalResult<bool> conditions_hold(const PolicyBody& policy) const {
    for (const Condition& condition : policy.conditions) {
      auto value = eval_bool(condition.expr);
      if (!value) return std::unexpected(std::move(value.error()));
      if (*value != condition.is_when) return false;
    }
    return true;
  }
  // The request; only for an evaluator made with one.
  [[nodiscard]] const Request& request() const {
    assert(request_ != nullptr && "only an evaluator with a request has one");
    return *request_;
  }
  // The transitive ancestors of the request's principal, action and resource.
  [[nodiscard]] const RequestAncestors& request_ancestors() const { return request_ancestors_; }

 private:
  // A value that is either borrowed from something that outlives the
  // evaluation step (a literal, a variable, an attribute in the store or in a
  // borrowed record) or owned. A borrowed operand holds no Value of its
  // own, so passing it on and dropping it cost no visit of Value's variant.
  struct Operand {
    const Value* borrowed = nullptr;
    std::optional<Value> owned;
    [[nodiscard]] const Value& get() const { return borrowed != nullptr ? *borrowed : *owned; }
    // The value, copied when borrowed.
    [[nodiscard]] Value take() && { return borrowed != nullptr ? *borrowed : std::move(*owned); }
  };
  [[nodiscard]] static Operand own(Value value) { return Operand{nullptr, std::move(value)}; }
  [[nodiscard]] static Operand borrow(const Value& value) { return Operand{&value, std::nullopt}; }

  // The recursion: eval() only dispatches, and each kind's function (never
  // inlined into it) keeps little more than its operands' results in its
  // frame; messages are built by cold out-of-line helpers. Each level of the
  // tree so costs the stack a few hundred bytes (tests/cedar/stack_test.cc).
  [[nodiscard]] EvalResult<Operand> eval(const Expr& expr) const;
  // A condition, or an operand that must be a bool. The kinds whose result
  // is a bool (&&, ||, !, comparisons, like, has, is) are tested here
  // without wrapping their result in a Value; the others go through eval().
  [[nodiscard, gnu::noinline]] EvalResult<bool> eval_bool(const Expr& expr) const;
  [[nodiscard, gnu::noinline]] EvalResult<bool> eval_other_bool(const Expr& expr) const;
  [[nodiscard]] const Value& variable(Var var) const {
    assert(request_ != nullptr && "only an evaluator with a request reads variables");
    return *variables_[static_cast<std::size_t>(var)];
  }
  // What borrow_path gives, with literals and variables found inline and
  // a numbered path's value remembered.
  [[nodiscard]] const Value* borrow_operand(const Expr& expr) const {
    if (expr.kind == ExprKind::Literal) return &expr.value;
    if (expr.kind == ExprKind::Variable) return &variable(expr.var);
    const std::uint16_t path = expr.path.get();
    if (path < memo_.size()) return remembered_path(expr, path);
    if (path == kPathNotNumbered) [[unlikely]] number_path(expr);
    return borrow_access(expr);
  }
  // Numbers the path `expr` reads, remembered from the next request on (the
  // memo was sized when this one began). Cold: once per node.
  [[gnu::cold, gnu::noinline]] void number_path(const Expr& expr) const;
  // The value of the numbered path `expr`, resolved at its first reading in
  // this request: within one request a path always reads the same value.
  [[nodiscard]] const Value* remembered_path(const Expr& expr, std::uint16_t path) const {
    PathMemo::Entry& entry = memo_.entries()[path];
    if (entry.evaluation != memo_.evaluation()) entry = {memo_.evaluation(), borrow_access(expr)};
    return entry.value;
  }
  // What borrow_path gives, with one access on a record variable
  // (`context.a`) found inline.
  [[nodiscard]] const Value* borrow_access(const Expr& expr) const {
    if (expr.kind == ExprKind::GetAttribute && expr.on_variable) {
      const Value& subject = variable(expr.var);
      if (subject.is_record()) return subject.as_record().find(expr.name, expr.name_hash);
    }
    return borrow_path(expr);
  }
  // The value of a literal, a variable or a chain of attribute accesses on
  // one (`context.a.b`), borrowed from where it lives, found in one loop
  // instead of a recursion; null for any other expression and wherever a
  // step would fail, so that eval() gives the error.
  [[nodiscard, gnu::noinline]] const Value* borrow_path(const Expr& expr) const;

  [[nodiscard, gnu::noinline]] EvalResult<Operand> eval_if(const Expr& expr) const;
  [[nodiscard, gnu::noinline]] EvalResult<Operand> eval_unary(const Expr& expr) const;
  [[nodiscard, gnu::noinline]] EvalResult<Operand> eval_binary(const Expr& expr) const;
  [[nodiscard, gnu::noinline]] EvalResult<Operand> eval_arithmetic(const Expr& expr) const;
  [[nodiscard, gnu::noinline]] EvalResult<Operand> eval_get_attribute(const Expr& expr) const;
  [[nodiscard, gnu::noinline]] EvalResult<Operand> eval_set(const Expr& expr) const;
  [[nodiscard, gnu::noinline]] EvalResult<Operand> eval_record(const Expr& expr) const;
  [[nodiscard, gnu::noinline]] EvalResult<Operand> eval_extension_call(const Expr& expr) const;
  [[nodiscard, gnu::cold, gnu::noinline]] static EvalResult<Operand> malformed_node();
  // The kinds whose result is a bool, for eval_bool and (wrapped) for eval.
  [[nodiscard, gnu::noinline]] EvalResult<bool> test_and_or(const Expr& expr) const;
  [[nodiscard, gnu::noinline]] EvalResult<bool> test_binary(const Expr& expr) const;
  [[nodiscard, gnu::noinline]] EvalResult<bool> test_binary_evaluated(const Expr& expr) const;
  [[nodiscard, gnu::noinline]] EvalResult<bool> test_has_attribute(const Expr& expr) const;
  [[nodiscard, gnu::noinline]] EvalResult<bool> test_like(const Expr& expr) const;
  [[nodiscard, gnu::noinline]] EvalResult<bool> test_is(const Expr& expr) const;
  [[nodiscard]] static EvalResult<Operand> as_operand(EvalResult<bool> result);
  // The operators of test_binary once both operands are known (not
  // recursive): every binary operator but GetTag, whose result is not a bool.
  [[nodiscard, gnu::noinline]] EvalResult<bool> apply_test(BinaryOp op, const Value& left, const Value& right) const;
  [[nodiscard, gnu::noinline]] static EvalResult<Operand> apply_extension(ExtensionFunction function,
                                                                          std::span<const Value> arguments);

  [[nodiscard]] EvalResult<bool> in(const Value& member, const Value& container) const;
  [[nodiscard]] EvalResult<Operand> get_tag(const Value& entity, const Value& tag) const;
  [[nodiscard]] EvalResult<bool> has_tag(const Value& entity, const Value& tag) const;
  [[nodiscard]] bool entity_in(const EntityUid& member, const EntityUid& container) const;
  [[nodiscard, gnu::always_inline]] inline bool matches(const EntityConstraint& constraint, const EntityUid& uid,
                             const AncestorSet& ancestors) const;

  // The error for a member (attribute or tag) `name` that the entity, or
  // a record when null, lacks.
  [[nodiscard]] std::unexpected<EvalError> missing_member(const EntityUid* entity, std::string_view kind,
                                                          std::string_view name) const;

  const Request* request_;
  const Entities& entities_;
  bool describe_missing_members_ = true;
  Value principal_;
  Value action_;
  Value resource_;
  // By Var: principal_, action_, resource_ and the request's context.
  std::array<const Value*, 4> variables_{};
  // The ancestors of the request's entities, looked up once: the store's
  // kept sets, or sets held here when it keeps no more.
  RequestAncestors request_ancestors_;
  std::unique_ptr<AncestorSet> principal_scratch_;
  std::unique_ptr<AncestorSet> action_scratch_;
  std::unique_ptr<AncestorSet> resource_scratch_;
  PathMemo memo_;
};

}  // namespace halvern::cedar::internal
