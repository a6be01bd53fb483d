// Policy-level grammar: annotations, effect, scope and conditions. The
// expression grammar is in parser_expr.cc.
#include "cedar/internal/parser.h"

#include <algorithm>

#include "cedar/internal/names.h"
#include "cedar/internal/string_literal.h"
#include "platform/hex.h"
#include "platform/unicode.h"

namespace halvern::cedar::internal {

namespace {

Error invalid_utf8_error(std::string_view text, std::size_t offset) {
  std::string message = "the policy text is not valid UTF-8 (byte 0x";
  hex::append_byte(message, static_cast<unsigned char>(text[offset]));
  message += ")";
  return Error(ErrorKind::Syntax, std::move(message), position_of(text, offset));
}

}  // namespace

Result<std::vector<PolicyBody>> parse_policy_bodies(std::string_view text, const ParseOptions& options) {
  // Policy texts come back in messages, in JSON and from Policy::text(): only
  // well-formed UTF-8 is read.
  if (auto bad = unicode::first_invalid_utf8(text)) return std::unexpected(invalid_utf8_error(text, *bad));
  Parser parser(text, options);
  return parser.parse_all();
}

// Reads the first token at once: token_ holds the next unread token, and the parse methods start
// by looking at it.
Parser::Parser(std::string_view text, const ParseOptions& options) : lexer_(text), options_(options) {
  advance();
}

void Parser::advance() { token_ = lexer_.next(); }

Error Parser::error_at(std::size_t offset, std::string message) const {
  return Error(ErrorKind::Syntax, std::move(message), position_of(lexer_.source(), offset));
}

Error Parser::unexpected(std::string_view expected) const {
  // A bad token from the lexer surfaces at whatever point the grammar meets it, so it is reported
  // for what it is rather than as a mismatch with what was expected.
  switch (token_.kind) {
    case TokenKind::Invalid:
      return error_at(token_.offset, "invalid character `" + std::string(token_.text) + "`");
    case TokenKind::UnterminatedString: return error_at(token_.offset, "unterminated string literal");
    default: break;
  }
  std::string found = token_.kind == TokenKind::End ? "unexpected end of input"
                                                    : "unexpected token " + describe_token(token_);
  return error_at(token_.offset, found + ", expected " + std::string(expected));
}

Result<void> Parser::expect(TokenKind kind, std::string_view expected) {
  if (!at(kind)) return std::unexpected(unexpected(expected));
  advance();
  return {};
}

// The lexer has no keyword kinds: words such as `permit` or `in` arrive as Identifier tokens and
// are told apart by their text.
Result<void> Parser::expect_word(std::string_view word) {
  if (!at_word(word)) return std::unexpected(unexpected("`" + std::string(word) + "`"));
  advance();
  return {};
}

Result<std::string> Parser::take_string_literal() {
  if (!at(TokenKind::String)) return std::unexpected(unexpected("a string literal"));
  auto text = unescape_string(token_.text);
  // The unescaping error's offset counts from the start of the token, so the sum is the place in
  // the whole policy text. The token is consumed only on success.
  if (!text) return std::unexpected(error_at(token_.offset + text.error().offset, text.error().message));
  advance();
  return std::move(*text);
}

// Text with nothing but white space and comments gives an empty list, not an error. The first
// policy that fails ends the parse, and those read before it are dropped.
Result<std::vector<PolicyBody>> Parser::parse_all() {
  std::vector<PolicyBody> policies;
  while (!at(TokenKind::End)) {
    HALVERN_ASSIGN_OR_RETURN(PolicyBody policy, parse_policy());
    policies.push_back(std::move(policy));
  }
  return policies;
}

Result<PolicyBody> Parser::parse_policy() {
  PolicyBody policy;
  // The offset of the first annotation, or of the effect when there is none, so comments ahead of
  // the policy are not part of its text.
  std::size_t start = token_.offset;
  HALVERN_ASSIGN_OR_RETURN(policy.annotations, parse_annotations());
  if (at_word("permit")) {
    policy.effect = Effect::Permit;
  } else if (at_word("forbid")) {
    policy.effect = Effect::Forbid;
  } else {
    return std::unexpected(unexpected("`permit` or `forbid`"));
  }
  advance();
  HALVERN_RETURN_IF_ERROR(expect(TokenKind::LeftParen, "`(`"));
  HALVERN_ASSIGN_OR_RETURN(policy.principal, parse_entity_constraint("principal"));
  HALVERN_RETURN_IF_ERROR(expect(TokenKind::Comma, "`,`"));
  HALVERN_ASSIGN_OR_RETURN(policy.action, parse_action_constraint());
  HALVERN_RETURN_IF_ERROR(expect(TokenKind::Comma, "`,`"));
  HALVERN_ASSIGN_OR_RETURN(policy.resource, parse_entity_constraint("resource"));
  HALVERN_RETURN_IF_ERROR(expect(TokenKind::RightParen, "`)`"));
  // Clauses are kept in source order, and there may be none; `when` and `unless` can be mixed and
  // repeated.
  while (at_word("when") || at_word("unless")) {
    HALVERN_ASSIGN_OR_RETURN(Condition condition, parse_condition());
    policy.conditions.push_back(std::move(condition));
  }
  if (!at(TokenKind::Semicolon)) return std::unexpected(unexpected("`when`, `unless` or `;`"));
  // token_ is the `;`, one byte long, so offset + 1 takes it in. This must come before advance(),
  // which replaces token_ with the first token of the next policy.
  policy.text = std::string(lexer_.source().substr(start, token_.offset + 1 - start));
  advance();
  return policy;
}

Result<std::vector<Annotation>> Parser::parse_annotations() {
  std::vector<Annotation> annotations;
  // Keyed: a policy may carry many annotations, named by its author.
  TextIndex<> names;
  const auto name_at = [&annotations](std::size_t position) -> std::string_view { return annotations[position].name; };
  while (at(TokenKind::At)) {
    // The `@` itself, kept so that a duplicate is reported where the second annotation starts.
    std::size_t offset = token_.offset;
    advance();
    // Reserved words are not checked for, so `@if` is accepted as a name.
    if (!at(TokenKind::Identifier)) return std::unexpected(unexpected("an annotation name"));
    // The value stays empty for an annotation without parentheses, so `@a` and `@a("")` give the
    // same result.
    Annotation annotation{std::string(token_.text), ""};
    advance();
    if (at(TokenKind::LeftParen)) {
      advance();
      HALVERN_ASSIGN_OR_RETURN(annotation.value, take_string_literal());
      HALVERN_RETURN_IF_ERROR(expect(TokenKind::RightParen, "`)`"));
    }
    if (names.find(annotation.name, name_at) != names.kAbsent) {
      return std::unexpected(error_at(offset, "duplicate annotation: @" + annotation.name));
    }
    annotations.push_back(std::move(annotation));
    // Comes after push_back, since name_at reads the name from the list at this position.
    names.add(annotations.size() - 1, name_at);
  }
  // Must wait until the loop is over: the index refers to annotations by position, which sorting
  // changes. Names are unique by now, so the order is fully determined.
  std::sort(annotations.begin(), annotations.end(),
            [](const Annotation& a, const Annotation& b) { return a.name < b.name; });
  return annotations;
}

Error Parser::slot_error() const {
  // token_ is the `?`; look at the name after it without consuming anything.
  Lexer lookahead = lexer_;
  Token name = lookahead.next();
  if (name.kind == TokenKind::Identifier && (name.text == "principal" || name.text == "resource")) {
    // The two known slots get their own error kind, so that a caller can tell a template from
    // malformed text.
    return Error(ErrorKind::Template,
                 "expected a static policy, got a template containing the slot ?" + std::string(name.text),
                 position_of(lexer_.source(), token_.offset));
  }
  return error_at(token_.offset, "invalid slot: only ?principal and ?resource exist");
}

// Accepts the bare variable, `== uid`, `in uid`, `is T` and `is T in uid`. Slots and, after `in`,
// lists are refused with messages of their own before parse_entity_literal() could report them as
// unexpected tokens.
Result<EntityConstraint> Parser::parse_entity_constraint(std::string_view variable) {
  HALVERN_RETURN_IF_ERROR(expect_word(variable));
  EntityConstraint constraint;
  if (at(TokenKind::EqualEqual)) {
    advance();
    if (at(TokenKind::Question)) return std::unexpected(slot_error());
    HALVERN_ASSIGN_OR_RETURN(EntityUid uid, parse_entity_literal());
    constraint.kind = EntityConstraint::Kind::Equal;
    constraint.uid = std::move(uid);
    return constraint;
  }
  if (at_word("is")) {
    advance();
    HALVERN_ASSIGN_OR_RETURN(constraint.type, parse_type_name());
    constraint.kind = EntityConstraint::Kind::Is;
    // The type is already stored, so `is T` ends here; with `in` the constraint carries both a
    // type and a uid.
    if (!at_word("in")) return constraint;
    constraint.kind = EntityConstraint::Kind::IsIn;
  } else if (at_word("in")) {
    constraint.kind = EntityConstraint::Kind::In;
  } else {
    return constraint;
  }
  advance();  // the `in`
  if (at(TokenKind::Question)) return std::unexpected(slot_error());
  if (at(TokenKind::LeftBracket)) {
    return std::unexpected(
        error_at(token_.offset, "expected single entity uid or template slot, found set of entity uids"));
  }
  HALVERN_ASSIGN_OR_RETURN(EntityUid uid, parse_entity_literal());
  constraint.uid = std::move(uid);
  return constraint;
}

namespace {

// The separator is part of the suffix, so `App::Action` passes and `MyAction` does not.
bool is_action_type(std::string_view type) { return type == "Action" || type.ends_with("::Action"); }

}  // namespace

Result<ActionConstraint> Parser::parse_action_constraint() {
  HALVERN_RETURN_IF_ERROR(expect_word("action"));
  ActionConstraint constraint;
  auto take_action = [&]() -> Result<void> {
    // Taken before the literal is consumed, so that a wrong type is reported at the start of the
    // uid and not at the token after it.
    std::size_t offset = token_.offset;
    HALVERN_ASSIGN_OR_RETURN(EntityUid uid, parse_entity_literal());
    if (!is_action_type(uid.type())) {
      return std::unexpected(error_at(
          offset, "expected an entity uid with type `Action` but got `" + uid.to_string() + "`"));
    }
    constraint.uids.push_back(std::move(uid));
    return {};
  };
  if (at(TokenKind::EqualEqual)) {
    advance();
    constraint.kind = ActionConstraint::Kind::Equal;
    HALVERN_RETURN_IF_ERROR(take_action());
    return constraint;
  }
  // Without this test a misplaced `is` would be reported by the caller as a missing comma.
  if (at_word("is")) return std::unexpected(error_at(token_.offset, "`is` cannot appear in the action scope"));
  if (!at_word("in")) return constraint;
  advance();
  constraint.kind = ActionConstraint::Kind::In;
  if (!at(TokenKind::LeftBracket)) {
    HALVERN_RETURN_IF_ERROR(take_action());
    return constraint;
  }
  advance();
  // `action in []` is valid and gives kind In with no uids.
  if (at(TokenKind::RightBracket)) {
    advance();
    return constraint;
  }
  while (true) {
    HALVERN_RETURN_IF_ERROR(take_action());
    if (at(TokenKind::RightBracket)) break;
    // A comma must be followed by another uid, so a trailing comma before `]` is an error.
    HALVERN_RETURN_IF_ERROR(expect(TokenKind::Comma, "`,` or `]`"));
  }
  advance();
  return constraint;
}

Result<Condition> Parser::parse_condition() {
  Condition condition;
  // Read before advance() drops the word. The caller has seen `when` or `unless`, so false means
  // `unless`.
  condition.is_when = at_word("when");
  advance();
  HALVERN_RETURN_IF_ERROR(expect(TokenKind::LeftBrace, "`{`"));
  if (at(TokenKind::RightBrace)) {
    return std::unexpected(error_at(token_.offset, std::string(condition.is_when ? "`when`" : "`unless`") +
                                                       " condition clause cannot be empty"));
  }
  HALVERN_ASSIGN_OR_RETURN(condition.expr, parse_expr());
  HALVERN_RETURN_IF_ERROR(expect(TokenKind::RightBrace, "`}`"));
  return condition;
}

// Checks the syntax while reading and the words at the end, in join_name(). White space around
// `::` is lost on the way: `A :: B` gives "A::B".
Result<std::string> Parser::parse_type_name() {
  std::size_t offset = token_.offset;
  std::vector<std::string_view> path;
  while (true) {
    if (!at(TokenKind::Identifier)) return std::unexpected(unexpected("an identifier"));
    path.push_back(token_.text);
    advance();
    if (!at(TokenKind::ColonColon)) break;
    advance();
  }
  return join_name(path, offset);
}

Result<std::string> Parser::join_name(const std::vector<std::string_view>& path, std::size_t offset) const {
  std::string name;
  // The full name is joined before any component is checked, because the `__cedar` message quotes
  // all of it.
  for (std::string_view component : path) {
    if (!name.empty()) name += "::";
    name += component;
  }
  for (std::string_view component : path) {
    // Has to come before the general test, since `__cedar` is also a reserved word and would get
    // the other message.
    if (component == "__cedar") {
      return std::unexpected(error_at(offset, "The name `" + name + "` contains `__cedar`, which is reserved"));
    }
    if (is_reserved_word(component)) return std::unexpected(reserved_error(offset, component));
  }
  return name;
}

Error Parser::reserved_error(std::size_t offset, std::string_view word) const {
  return error_at(offset, "this identifier is reserved and cannot be used: " + std::string(word));
}

Result<EntityUid> Parser::parse_entity_literal() {
  std::size_t offset = token_.offset;
  std::vector<std::string_view> path;
  if (!at(TokenKind::Identifier)) return std::unexpected(unexpected("an entity uid"));
  path.push_back(token_.text);
  advance();
  while (true) {
    // At least one `::` is required, so a lone `User` fails here.
    HALVERN_RETURN_IF_ERROR(expect(TokenKind::ColonColon, "`::`"));
    // The string is left unread for make_entity(), which consumes it.
    if (at(TokenKind::String)) break;
    if (!at(TokenKind::Identifier)) return std::unexpected(unexpected("an identifier or an entity id string"));
    path.push_back(token_.text);
    advance();
  }
  return make_entity(path, offset);
}

// Expects token_ to be the id's string literal. The type is checked first, so a reserved word in
// it is reported ahead of a bad escape in the id. The path's views point into the policy text, not
// into token_, so they stay valid as tokens advance.
Result<EntityUid> Parser::make_entity(const std::vector<std::string_view>& path, std::size_t path_offset) {
  HALVERN_ASSIGN_OR_RETURN(std::string type, join_name(path, path_offset));
  HALVERN_ASSIGN_OR_RETURN(std::string id, take_string_literal());
  HALVERN_ASSIGN_OR_RETURN(EntityUid uid, EntityUid::make(type, id));
  return uid;
}

}  // namespace halvern::cedar::internal
