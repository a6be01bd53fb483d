// The parsed form of a policy: scope constraints, conditions as expression
// trees, effect and annotations. Built by the parser, read by the evaluator and
// the scope index; immutable once built and shared between Policy copies.
//
// Associative chains (&&, ||, + and -, *) are n-ary nodes so that a long chain
// adds no depth: the tree's height is bounded by the parser's nesting limit,
// which bounds every recursion over it (evaluation, destruction).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "cedar/internal/like_pattern.h"
#include "cedar/internal/path_number.h"
#include "cedar/policy.h"
#include "cedar/value.h"

namespace halvern::cedar::internal {

enum class Var : std::uint8_t { Principal, Action, Resource, Context };

enum class ExprKind : std::uint8_t {
  Literal,        // value
  Variable,       // var
  If,             // operands: condition, then, else
  And,            // operands, two or more
  Or,             // operands, two or more
  Unary,          // unary_op; operands: one
  Binary,         // binary_op; operands: two
  Arithmetic,     // operands, two or more; details->arithmetic_ops
  GetAttribute,   // operands: one; name
  HasAttribute,   // operands: one; name
  Like,           // operands: one; details->pattern
  Is,             // operands: one, or two for `is ... in`; name is the entity type
  SetLiteral,     // operands: the elements
  RecordLiteral,  // operands: the values; details->names: the keys
  ExtensionCall,  // function; operands: the arguments (a method's receiver first)
};

enum class UnaryOp : std::uint8_t { Not, Negate, IsEmpty };

enum class BinaryOp : std::uint8_t {
  Equal,
  NotEqual,
  Less,
  LessEqual,
  Greater,
  GreaterEqual,
  In,
  Contains,
  ContainsAll,
  ContainsAny,
  GetTag,
  HasTag,
};

enum class ArithmeticOp : std::uint8_t { Add, Subtract, Multiply };

enum class ExtensionFunction : std::uint8_t {
  Decimal,
  Ip,
  Datetime,
  Duration,
  LessThan,
  LessThanOrEqual,
  GreaterThan,
  GreaterThanOrEqual,
  IsIpv4,
  IsIpv6,
  IsLoopback,
  IsMulticast,
  IsInRange,
  Offset,
  DurationSince,
  ToDate,
  ToTime,
  ToMilliseconds,
  ToSeconds,
  ToMinutes,
  ToHours,
  ToDays,
};

// The parts of a node that only some kinds need, kept off the node so that
// nodes (and the parser frames that hold them) stay small.
struct ExprDetails {
  std::vector<std::string> names;            // RecordLiteral: the keys, in operand order
  std::vector<ArithmeticOp> arithmetic_ops;  // Arithmetic: ops[i] joins the result so far and operands[i + 1]
  std::optional<LikePattern> pattern;        // Like
};

struct Expr {
  ExprKind kind = ExprKind::Literal;
  Var var = Var::Principal;
  UnaryOp unary_op = UnaryOp::Not;
  BinaryOp binary_op = BinaryOp::Equal;
  ExtensionFunction function = ExtensionFunction::Decimal;
  // GetAttribute, HasAttribute: the operand is the variable `var` (set by
  // the parser), so that an access on a variable (`context.a`) is
  // evaluated from this node alone, without reading the operand's: a
  // policy's tree is spread over the heap, and each node read is a cache
  // line more per policy and request.
  bool on_variable = false;
  // GetAttribute: the number of its path (path_number.h), so that a
  // request resolves a path read by many policies once; in the padding.
  PathNumber path{};
  // Height of this tree (a leaf is 1); bounded by ParseOptions::max_nesting.
  std::uint32_t height = 1;
  // GetAttribute, HasAttribute: Record::hash_name(name), so that a lookup
  // hashes nothing (set by attribute_node).
  std::uint32_t name_hash = 0;
  std::vector<Expr> operands = {};
  Value value = {};       // Literal
  std::string name = {};  // GetAttribute, HasAttribute: the attribute; Is: the entity type; a call's name while parsed
  std::shared_ptr<const ExprDetails> details = {};
};

// Operands live in vectors, which copy their elements when they grow
// unless moving cannot throw: a copy would be of whole subtrees.
static_assert(std::is_nothrow_move_constructible_v<Expr>);

// An attribute access (GetAttribute) or test (HasAttribute) of the name,
// without its operand.
[[nodiscard]] inline Expr attribute_node(ExprKind kind, std::string name) {
  const std::uint32_t hash = Record::hash_name(name);
  const PathNumber path(kind == ExprKind::GetAttribute ? kPathNotNumbered : kNoPath);
  return Expr{.kind = kind, .path = path, .name_hash = hash, .name = std::move(name)};
}

// Principal and resource constraints of the scope.
struct EntityConstraint {
  enum class Kind : std::uint8_t { Any, Equal, In, Is, IsIn };
  Kind kind = Kind::Any;
  std::optional<EntityUid> uid;  // Equal, In, IsIn
  std::string type;              // Is, IsIn
};

struct ActionConstraint {
  enum class Kind : std::uint8_t { Any, Equal, In };
  Kind kind = Kind::Any;
  // Equal: one uid; In: the listed uids (one for `in Entity`, any number for `in [..]`).
  std::vector<EntityUid> uids;
};

struct Condition {
  bool is_when = true;
  Expr expr;
};

struct PolicyBody {
  // What the evaluation of every policy whose scope matches reads first,
  // together on one cache line.
  Effect effect = Effect::Permit;
  std::vector<Condition> conditions;
  // Sorted by name (byte order), names unique.
  std::vector<Annotation> annotations;
  EntityConstraint principal;
  ActionConstraint action;
  EntityConstraint resource;
  std::string text;  // the policy's source text
};

}  // namespace halvern::cedar::internal
