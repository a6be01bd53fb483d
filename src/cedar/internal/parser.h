// Recursive-descent parser of the Cedar policy syntax.
//
// Grammar (precedence from loosest): if-then-else, ||, &&, one relation
// (== != < <= > >= in has like is; relations do not chain), + and -, *, up to
// four unary ! or -, member access (.attr, .method(..), ["attr"]), primaries.
// Every recursion into a nested expression passes one guard, and every node
// records its height; both are bounded by ParseOptions::max_nesting.
// Covered by tests/cedar/parser_test.cc and tests/cedar/parser_fuzz_test.cc.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cedar/internal/ast.h"
#include "cedar/internal/lexer.h"
#include "cedar/internal/result.h"
#include "cedar/policy.h"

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

  // Expressions (parser_expr.cc).
  [[nodiscard]] Result<Expr> parse_expr();
  [[nodiscard]] Result<Expr> parse_if();
  // || and && chains, as n-ary nodes.
  [[nodiscard]] Result<Expr> parse_or();
  [[nodiscard]] Result<Expr> parse_relation();
  [[nodiscard]] bool at_relational_operator() const;
  [[nodiscard]] Result<Expr> parse_has(Expr subject);
  [[nodiscard]] Result<Expr> parse_like(Expr subject);
  [[nodiscard]] Result<Expr> parse_is(Expr subject);
  // + - and * chains, as n-ary nodes.
  [[nodiscard]] Result<Expr> parse_sum();
  [[nodiscard]] Result<Expr> parse_unary();
  [[nodiscard]] Result<Expr> parse_member(bool negate_integer);
  [[nodiscard]] Result<Expr> parse_access(Expr subject);
  [[nodiscard]] Result<Expr> parse_primary(bool negate_integer);
  [[nodiscard]] Result<Expr> parse_integer(bool negate);
  [[nodiscard]] Result<Expr> parse_name_or_call();
  [[nodiscard]] Result<Expr> parse_set_literal();
  [[nodiscard]] Result<Expr> parse_record_literal();
  [[nodiscard]] Result<std::vector<Expr>> parse_arguments();
  [[nodiscard]] Result<Expr> make_method_call(Expr receiver, std::string_view name, std::size_t name_offset,
                                              std::vector<Expr> arguments);
  [[nodiscard]] Result<Expr> make_function_call(std::string_view name, std::size_t name_offset,
                                                std::vector<Expr> arguments);
  // Completes a node: computes its height, checks the nesting limit and folds
  // constant subtrees.
  [[nodiscard]] Result<Expr> finish(Expr node, std::size_t offset);

  Lexer lexer_;
  Token token_;
  ParseOptions options_;
  std::size_t depth_ = 0;
};

}  // namespace halvern::cedar::internal
