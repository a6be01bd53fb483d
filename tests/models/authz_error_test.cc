/*
 * Checks the error kinds and the text an AuthzError shows. A kind's number is its position in a
 * table of message templates, so the first test pins the size of the enum, sampled positions and
 * the shape of the templates, counting `{}` marks with placeholders(). The second builds errors
 * with one, two or no payloads and compares their messages. The third shows that the reason for a
 * refused authorization stays readable in code while the message gives nothing away.
 */
#include "models/authz_error.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>

namespace halvern {
namespace {

// Counts non-overlapping `{}` marks. The search resumes two characters after a hit, past the whole
// mark, so "depth {} exceeds maximum {}" gives 2. A text without the mark gives 0.
std::size_t placeholders(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = text.find("{}"); at != std::string_view::npos; at = text.find("{}", at + 2)) ++count;
  return count;
}

// The kinds and the message table stay aligned: one template per kind, in
// order, with the placeholder counts the payloads need.
TEST(AuthzError, KindsAndTemplatesStayAligned) {
  // Ties the count to NotAuthorized at compile time: its index 67 plus one must be 68. The loop
  // below relies on this to walk indices 0 to 67.
  static_assert(static_cast<std::size_t>(AuthzErrorKind::NotAuthorized) + 1 == kAuthzErrorKindCount);
  EXPECT_EQ(kAuthzErrorKindCount, 68U);
  // Samples from the first index to the last. A kind inserted between two of them shifts the later
  // indices, so the next sample fails.
  const struct {
    AuthzErrorKind kind;
    std::size_t index;
    const char* text;
  } spots[] = {
      {AuthzErrorKind::InvalidRequest, 0, "Invalid request: {}"},
      {AuthzErrorKind::Json, 5, "JSON serialization error: {}"},
      {AuthzErrorKind::AiRateLimitExceeded, 10, "AI rate limit exceeded"},
      {AuthzErrorKind::EntityAlreadyExists, 17, "Entity already exists: {}"},
      {AuthzErrorKind::DelegationChainTooDeep, 27, "Delegation chain too deep: depth {} exceeds maximum {}"},
      {AuthzErrorKind::DelegatorNotUser, 32, "Only users can create delegations"},
      {AuthzErrorKind::PreflightFailed, 47, "Pre-flight check failed: {}"},
      {AuthzErrorKind::SessionBudgetExhausted, 52, "Session budget exhausted: {} actions used of {} allowed"},
      {AuthzErrorKind::SpiffeTrustDomainMismatch, 56, "SPIFFE trust domain mismatch: expected {}, got {}"},
      {AuthzErrorKind::UngovernedAgenticRequest, 58, "Ungoverned agentic request: {} ({})"},
      {AuthzErrorKind::IngestBatchTooLarge, 59, "ingest batch too large: {} events (max {})"},
      {AuthzErrorKind::EventClassNotPermitted, 63, "event class not permitted on the SDK emission path (/v1/events)"},
      {AuthzErrorKind::TooManyRunEnds, 66, "too many run ends; retry later"},
      {AuthzErrorKind::NotAuthorized, 67, "not authorized"},
  };
  for (const auto& spot : spots) {
    EXPECT_EQ(static_cast<std::size_t>(spot.kind), spot.index);
    EXPECT_EQ(authz_error_template(spot.kind), spot.text);
  }
  // The samples above at 27, 52, 56, 58 and 59 are the five templates with two marks that the
  // final check expects.
  std::size_t two_payload_kinds = 0;
  for (std::size_t i = 0; i < kAuthzErrorKindCount; ++i) {
    const std::string_view text = authz_error_template(static_cast<AuthzErrorKind>(i));
    // Stops the test on an empty template, because back() and front() below are undefined on an
    // empty view.
    ASSERT_FALSE(text.empty()) << i;
    EXPECT_NE(text.back(), '.') << i;
    // Indices 59 to 67 begin with a small letter, all others with a capital.
    EXPECT_EQ(std::islower(static_cast<unsigned char>(text.front())) != 0, i >= 59) << i;
    EXPECT_LE(placeholders(text), 2U) << i;
    if (placeholders(text) == 2) ++two_payload_kinds;
  }
  EXPECT_EQ(two_payload_kinds, 5U);  // the five two-payload constructors
}

TEST(AuthzError, FormsMessages) {
  struct Case {
    const char* name;
    AuthzError error;
    std::string expected;
  };
  // Payload order matters: session_budget_exhausted(3, 2) must read 3 used of 2 allowed. A
  // template without a mark drops its text, so IntentExpired with "x" is just "Intent expired".
  // Braces and line breaks inside a payload are kept as they stand. A json::Error adds line and
  // column only when it carries a position.
  const Case cases[] = {
      {"OneText", AuthzError(AuthzErrorKind::PolicySyntax, "unexpected token"), "Policy syntax error: unexpected token"},
      {"EmptyTextKeepsTrailingBlank", AuthzError(AuthzErrorKind::InvalidRequest), "Invalid request: "},
      {"NoPlaceholder", AuthzError(AuthzErrorKind::TokenExpired), "Token expired"},
      {"NoPlaceholderIgnoresText", AuthzError(AuthzErrorKind::IntentExpired, "x"), "Intent expired"},
      {"BudgetUsedThenAllowed", AuthzError::session_budget_exhausted(3, 2),
       "Session budget exhausted: 3 actions used of 2 allowed"},
      {"DepthThenMaximum", AuthzError::delegation_chain_too_deep(5, 4),
       "Delegation chain too deep: depth 5 exceeds maximum 4"},
      {"CountThenMaximum", AuthzError::ingest_batch_too_large(1200, 1000), "ingest batch too large: 1200 events (max 1000)"},
      {"LargestCounts", AuthzError::ingest_batch_too_large(UINT64_MAX, 0),
       "ingest batch too large: 18446744073709551615 events (max 0)"},
      {"ExpectedThenActual", AuthzError::spiffe_trust_domain_mismatch("alpha", "beta"),
       "SPIFFE trust domain mismatch: expected alpha, got beta"},
      {"SecondInParentheses", AuthzError::ungoverned_agentic_request("x", "y"), "Ungoverned agentic request: x (y)"},
      {"PayloadBracesStayLiteral", AuthzError(AuthzErrorKind::Conflict, "a {} b\n{x}"), "Conflict: a {} b\n{x}"},
      {"BracesInFirstOfTwo", AuthzError::ungoverned_agentic_request("{}", "{}"), "Ungoverned agentic request: {} ({})"},
      {"StoreMessageWrapped", AuthzError(AuthzErrorKind::EntityAlreadyExists, "Policy 'p1' already exists"),
       "Entity already exists: Policy 'p1' already exists"},
      {"JsonWithPosition", AuthzError::json(json::Error{"trailing characters", 1, 3, true}),
       "JSON serialization error: trailing characters at line 1 column 3"},
      {"JsonWithoutPosition", AuthzError::json(json::Error{"invalid type: unit variant, expected newtype variant"}),
       "JSON serialization error: invalid type: unit variant, expected newtype variant"},
  };
  // Both ways of getting the text must agree, and the row name tells which case failed.
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.message(), c.expected) << c.name;
    EXPECT_EQ(display_authz_error(c.error), c.expected) << c.name;
  }
}

TEST(AuthzError, NotAuthorizedHidesItsKind) {
  for (NotAuthorizedKind kind : {NotAuthorizedKind::MissingCredential, NotAuthorizedKind::InvalidCredential,
                                 NotAuthorizedKind::WrongTenant, NotAuthorizedKind::InsufficientRole,
                                 NotAuthorizedKind::PolicyDenied, NotAuthorizedKind::Other}) {
    const AuthzError error = AuthzError::not_authorized(kind);
    EXPECT_EQ(error.message(), "not authorized");
    // The kind must survive construction, so code can still tell WrongTenant from PolicyDenied
    // although both read "not authorized".
    EXPECT_EQ(error.not_authorized_kind(), kind);
  }
}

}  // namespace
}  // namespace halvern
