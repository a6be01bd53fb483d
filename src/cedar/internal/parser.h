// Parser of the Cedar policy syntax.
//
// Grammar (precedence from loosest): if-then-else, ||, &&, one relation
// (== != < <= > >= in has like is; relations do not chain), + and -, *, up to
// four unary `!` or four unary `-` (not mixed), member access (.attr,
// .method(..), ["attr"]), primaries.
//
// Expressions are parsed by recursive descent whose frames stay small, so
// that the nesting limit (ParseOptions::max_nesting) is safe on small thread
// stacks: one level of nesting passes through three or four short functions
// (expression, operator chain, operand, and a set, record or argument list),
// which keep their subexpressions on the parser's own stacks (stack_,
// chains_) instead of in locals and report failure as `false` with the error
// in error_. All binary operators of one level of nesting are handled by one
// loop over an explicit stack of open operator chains; building nodes,
// reading literals and formatting errors happen in out-of-line helpers that
// are not on the recursive path. Every recursion into a nested expression
// passes one depth guard, and every node records its height; both are bounded
// by ParseOptions::max_nesting.
// Covered by tests/cedar/parser_test.cc, tests/cedar/robustness_fuzz_test.cc
// and tests/cedar/stack_test.cc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cedar/internal/ast.h"
#include "cedar/internal/lexer.h"
#include "cedar/internal/result.h"
#include "cedar/policy.h"
#include "platform/text_index.h"

namespace halvern::cedar::internal {

// Parses zero or more policies.
[[nodiscard]] Result<std::vector<PolicyBody>> parse_policy_bodies(std::string_view text,
                                                                  const ParseOptions& options);

class Parser {
 public:
  Parser(std::string_view text, const ParseOptions& options);

  [[nodiscard]] Result<std::vector<PolicyBody>> parse_all();

 private:
  // Tokens.
  void advance();
  [[nodiscard]] bool at(TokenKind kind) const { return token_.kind == kind; }
  [[nodiscard]] bool at_word(std::string_view word) const {
    return token_.kind == TokenKind::Identifier && token_.text == word;
  }
  // Error builders stay out of line: inlined, their temporaries would
  // enlarge the frames of the recursive functions that call them.
  [[nodiscard, gnu::cold, gnu::noinline]] Error error_at(std::size_t offset, std::string message) const;
  [[nodiscard, gnu::cold, gnu::noinline]] Error unexpected(std::string_view expected) const;
  [[nodiscard]] Result<void> expect(TokenKind kind, std::string_view expected);
  [[nodiscard]] Result<void> expect_word(std::string_view word);
  [[nodiscard]] Result<std::string> take_string_literal();

  // Policies (parser.cc).
  [[nodiscard]] Result<PolicyBody> parse_policy();
  [[nodiscard]] Result<std::vector<Annotation>> parse_annotations();
  [[nodiscard]] Result<EntityConstraint> parse_entity_constraint(std::string_view variable);
  [[nodiscard]] Result<ActionConstraint> parse_action_constraint();
  [[nodiscard]] Result<Condition> parse_condition();
  [[nodiscard, gnu::cold, gnu::noinline]] Error slot_error() const;

  // Names and entity literals.
  [[nodiscard]] Result<std::string> parse_type_name();
  // The components joined by "::"; refuses reserved words and `__cedar`.
  [[nodiscard]] Result<std::string> join_name(const std::vector<std::string_view>& path, std::size_t offset) const;
  [[nodiscard, gnu::cold, gnu::noinline]] Error reserved_error(std::size_t offset, std::string_view word) const;
  [[nodiscard, gnu::cold, gnu::noinline]] Error chained_relation_error() const;
  [[nodiscard, gnu::cold, gnu::noinline]] Error nesting_error(std::size_t offset) const;
  [[nodiscard]] Result<EntityUid> parse_entity_literal();
  [[nodiscard]] Result<EntityUid> make_entity(const std::vector<std::string_view>& path,
                                              std::size_t path_offset);

  // Expressions (parser_expr.cc): the recursive path. Each returns false on
  // failure (the error is in error_) and otherwise leaves what it parsed on
  // top of stack_.
  // One expression, for a condition.
  [[nodiscard]] Result<Expr> parse_expr();
  // (noinline: inlined into one another, they would merge their frames
  // into larger ones, as optimized builds otherwise do.)
  [[nodiscard, gnu::noinline]] bool expr();
  // The operator chains of one level of nesting: || && relations + - *.
  [[nodiscard, gnu::noinline]] bool binary();
  // Unary operators, a primary and its member accesses.
  [[nodiscard, gnu::noinline]] bool operand();
  [[nodiscard, gnu::noinline]] bool set_literal();
  [[nodiscard, gnu::noinline]] bool record_literal();
  // `(` arguments `)` of the call whose placeholder (see leaf()) is on top
  // of stack_, then the call itself.
  [[nodiscard, gnu::noinline]] bool call(bool method, std::size_t name_offset);
  [[nodiscard]] bool consume(TokenKind kind, std::string_view expected);

  // Operator chains (parser_chains.cc).
  enum class Level : std::uint8_t { None, Or, And, Relation, Sum, Product };
  // An operator chain waiting for its last operand: its operands are
  // stack_[first..]; Sum and Product chains' operators are
  // arithmetic_ops_[first_op..].
  struct OpenChain {
    Level level = Level::None;
    std::size_t first = 0;
    std::size_t start = 0;        // offset of the chain's first token
    std::size_t node_offset = 0;  // where the node is reported (`is` for `is T in`)
    std::size_t first_op = 0;
    BinaryOp relation = BinaryOp::Equal;
    std::string is_type = {};  // `is T in`: T; empty for other relations
  };
  // The level of a binary or relational operator; None for other tokens.
  [[nodiscard]] static Level level_of(TokenKind kind, std::string_view text);
  [[nodiscard]] bool chain_open_at(std::size_t base, Level level) const;
  // Closes the chains above base that bind tighter than level; top_start
  // becomes the start of the resulting operand.
  [[nodiscard, gnu::noinline]] bool close_chains(std::size_t base, Level level, std::size_t& top_start);
  [[nodiscard]] bool close_chain();
  // Consumes the operator at token_ and adds it to the chain of its level at
  // the top of chains_ (above base), or opens one with the top of stack_.
  [[gnu::noinline]] void extend_chain(std::size_t base, Level level, std::size_t top_start);
  // The relational operator at token_, with the top of stack_ as its
  // subject (which starts at top_start): `has`, `like` and `is` are applied
  // at once; comparisons, `in` and `is T in` open a chain for their right
  // operand (opened_chain).
  [[nodiscard, gnu::noinline]] bool relation(std::size_t top_start, bool& opened_chain);
  [[nodiscard]] bool apply_has();
  [[nodiscard]] bool apply_like();

  // Nodes and leaves (parser_nodes.cc): not recursive, out of line so that
  // their locals stay out of the recursive frames.
  // Completes a node: computes its height, checks the nesting limit and folds
  // constant subtrees.
  [[nodiscard]] Result<Expr> finish(Expr node, std::size_t offset);
  // Pushes node with the top `count` entries of stack_ as its operands (see finish).
  [[nodiscard, gnu::noinline]] bool reduce(Expr node, std::size_t count, std::size_t offset);
  // reduce() of a node of that kind with nothing else set.
  [[nodiscard, gnu::noinline]] bool reduce_to(ExprKind kind, std::size_t count, std::size_t offset);
  // Finishes the node and pushes it.
  [[nodiscard]] bool push_finished(Expr node, std::size_t offset);
  [[nodiscard, gnu::noinline]] bool apply_unary(UnaryOp op, std::size_t count, std::size_t offset);
  // Whether the integer literal at token_ is followed by member access (then
  // a `-` before it negates the whole access, not the literal).
  [[nodiscard]] bool member_access_follows() const;
  // A primary that is not a parenthesized expression, set or record.
  enum class Leaf : std::uint8_t { Failed, Done, Call };
  [[nodiscard]] static Leaf leaf_result(bool ok) { return ok ? Leaf::Done : Leaf::Failed; }
  // Literals, variables, entity literals; Call: a function name, pushed as a
  // placeholder node for call().
  [[nodiscard, gnu::noinline]] Leaf leaf(bool negate_integer);
  [[nodiscard]] bool integer_literal(bool negate);
  [[nodiscard]] Leaf name_or_call();
  // `.attr`, `["attr"]`; Call: a method name, pushed as a placeholder node
  // for call(). name_offset: the method name's offset.
  [[nodiscard, gnu::noinline]] Leaf member_access(std::size_t& name_offset);
  // The call at stack_[placeholder] with the arguments above it.
  [[nodiscard, gnu::noinline]] bool finish_function_call(std::size_t placeholder, std::size_t name_offset);
  [[nodiscard, gnu::noinline]] bool finish_method_call(std::size_t placeholder, std::size_t name_offset);
  // A record key; refuses one given twice in the record whose keys start at
  // record_keys_[first_key].
  [[nodiscard, gnu::noinline]] bool record_key(std::size_t first_key);
  // Whether the last key of record_keys_ differs from the others from first_key on.
  [[nodiscard]] bool last_key_is_new(std::size_t first_key);
  [[nodiscard, gnu::noinline]] bool finish_record(std::size_t first_key, std::size_t first_value, std::size_t offset);

  // Failures of the recursive path: they set error_ and return false.
  [[nodiscard, gnu::cold, gnu::noinline]] bool fail(Error error);
  [[nodiscard, gnu::cold, gnu::noinline]] bool fail_unexpected(std::string_view expected);
  [[nodiscard, gnu::cold, gnu::noinline]] bool fail_nesting(std::size_t offset);
  [[nodiscard, gnu::cold, gnu::noinline]] bool fail_unary(TokenKind first);
  [[nodiscard, gnu::cold, gnu::noinline]] bool fail_chained_relation();

  Lexer lexer_;
  Token token_;
  ParseOptions options_;
  std::size_t depth_ = 0;
  // Work stacks of the expression parser, shared by all levels of nesting.
  std::vector<Expr> stack_;
  std::vector<OpenChain> chains_;
  std::vector<ArithmeticOp> arithmetic_ops_;
  std::vector<std::string> record_keys_;
  // The keys of an open record literal with many keys: positions in
  // record_keys_, found by the keys there (keyed: the policy's author
  // chooses them).
  struct IndexedKeys {
    std::size_t first_key;
    TextIndex<> positions;
  };
  std::vector<IndexedKeys> indexed_keys_;  // innermost last
  std::optional<Error> error_;
};

}  // namespace halvern::cedar::internal
