// AuthzError messages: one template per kind, in one table indexed by the
// kind, checked at compile time to stay in enum order. Forming a message
// fills the template's "{}" placeholders left to right with the payload
// texts, inserted verbatim. Covered by tests/models/authz_error_test.cc.
#include "models/authz_error.h"

#include <array>
#include <string>
#include <utility>

namespace halvern {
namespace {

// Turns an error kind plus up to two stored texts into a readable message. The named constructors
// convert numbers and nested errors to text at once, so an error holds only its kind and strings,
// and the message is built anew on each request. Building it looks the template up by the kind's
// numeric value and merges in the stored texts. That lookup relies on the compile-time checks
// beside the table, so a new kind needs its enum entry, its count and its template changed
// together.
struct TemplateEntry {
  AuthzErrorKind kind;
  std::string_view text;
};

using K = AuthzErrorKind;

// A kind's position here is its array index, so an entry can't be moved on its own. Placeholders
// are positional: the first takes the error's first text and the second its second, and a template
// without any ignores both.
constexpr TemplateEntry kTemplates[] = {
    {K::InvalidRequest, "Invalid request: {}"},
    {K::PolicyNotFound, "Policy not found: {}"},
    {K::PolicySyntax, "Policy syntax error: {}"},
    {K::Internal, "Internal server error: {}"},
    {K::Server, "Server error: {}"},
    {K::Json, "JSON serialization error: {}"},
    {K::CedarEvaluation, "Cedar policy evaluation error: {}"},
    {K::CedarEntity, "Cedar entity creation error: {}"},
    {K::AiServiceUnavailable, "AI service unavailable: {}"},
    {K::AiRequestFailed, "AI request failed: {}"},
    {K::AiRateLimitExceeded, "AI rate limit exceeded"},
    {K::Unauthorized, "Unauthorized: {}"},
    {K::Forbidden, "Forbidden: {}"},
    {K::TokenExpired, "Token expired"},
    {K::InvalidToken, "Invalid token: {}"},
    {K::JwksFetchFailed, "JWKS fetch failed: {}"},
    {K::EntityNotFound, "Entity not found: {}"},
    {K::EntityAlreadyExists, "Entity already exists: {}"},
    {K::IntentValidationFailed, "Intent validation failed: {}"},
    {K::IntentExpired, "Intent expired"},
    {K::IntentRequiresApproval, "Intent requires human approval"},
    {K::IntentCategoryNotAllowed, "Intent category not allowed: {}"},
    {K::ActionNotAligned, "Action does not align with intent: {}"},
    {K::ResourceNotAligned, "Resource does not align with intent: {}"},
    {K::MissingJustification, "Missing justification for intent category: {}"},
    {K::DelegationChainInvalid, "Delegation chain invalid: {}"},
    {K::DelegationChainExpired, "Delegation chain expired"},
    {K::DelegationChainTooDeep, "Delegation chain too deep: depth {} exceeds maximum {}"},
    {K::DelegationScopeExceeded, "Delegation scope exceeded: {}"},
    {K::DelegationGrantNotFound, "Delegation grant not found: {}"},
    {K::DelegationGrantExpired, "Delegation grant expired"},
    {K::DelegationGrantAlreadyUsed, "Delegation grant already used"},
    {K::DelegatorNotUser, "Only users can create delegations"},
    {K::IdpProviderNotFound, "IdP provider not found for issuer: {}"},
    {K::Database, "Database error: {}"},
    {K::DatabaseConnection, "Database connection failed: {}"},
    {K::DatabaseMigration, "Database migration failed: {}"},
    {K::Conflict, "Conflict: {}"},
    {K::Configuration, "Configuration error: {}"},
    {K::InvalidConfiguration, "Invalid configuration: {}"},
    {K::ConfigurationRequiresRestart, "Configuration update requires restart"},
    {K::ManifestExpired, "Manifest expired"},
    {K::ManifestNotFound, "Manifest not found: {}"},
    {K::AgentTrustRevoked, "Agent trust revoked: {}"},
    {K::AgentQuarantined, "Agent quarantined: {}"},
    {K::AgentUnverified, "Agent unverified: {}"},
    {K::CapabilityNotAllowed, "Capability not allowed: {}"},
    {K::PreflightFailed, "Pre-flight check failed: {}"},
    {K::EscalationRequired, "Escalation required: {}"},
    {K::SessionNotFound, "Session not found: {}"},
    {K::SessionExpired, "Session expired"},
    {K::SessionTerminated, "Session terminated: {}"},
    {K::SessionBudgetExhausted, "Session budget exhausted: {} actions used of {} allowed"},
    {K::SessionPlanDeviation, "Session plan deviation: {}"},
    {K::SessionTokenInvalid, "Session token invalid: {}"},
    {K::SpiffeValidationFailed, "SPIFFE validation failed: {}"},
    {K::SpiffeTrustDomainMismatch, "SPIFFE trust domain mismatch: expected {}, got {}"},
    {K::SpiffeIdNotMapped, "SPIFFE ID not mapped to agent: {}"},
    {K::UngovernedAgenticRequest, "Ungoverned agentic request: {} ({})"},
    {K::IngestBatchTooLarge, "ingest batch too large: {} events (max {})"},
    {K::EmptyIngestBatch, "empty ingest batch"},
    {K::LineageIdentityMismatch, "lineage event identity does not match the run credential"},
    {K::LineageSigningUnavailable, "failed to sign lineage event (per-tenant provenance signing unavailable)"},
    {K::EventClassNotPermitted, "event class not permitted on the SDK emission path (/v1/events)"},
    {K::ContainmentStateUnavailable, "containment state unavailable: {}"},
    {K::RunEndReplicationFailed, "run ended on this replica; replication to the other replicas failed"},
    {K::TooManyRunEnds, "too many run ends; retry later"},
    {K::NotAuthorized, "not authorized"},
};

// The kind stored in each entry exists for this check. If the Server and Json entries were
// swapped, index 4 would hold kind 5 and the result would be false.
constexpr bool table_follows_enum_order() {
  for (std::size_t i = 0; i < std::size(kTemplates); ++i) {
    if (static_cast<std::size_t>(kTemplates[i].kind) != i) return false;
  }
  return true;
}

// The order check alone would also accept a table that stops early, so the length is compared
// separately.
static_assert(std::size(kTemplates) == kAuthzErrorKindCount, "one template per kind");
// Ties the count to the last enumerator. A kind inserted before NotAuthorized raises the left side
// and stops the build until the count is raised, and then the length check demands its template.
static_assert(static_cast<std::size_t>(AuthzErrorKind::NotAuthorized) + 1 == kAuthzErrorKindCount,
              "kAuthzErrorKindCount counts the kinds");
static_assert(table_follows_enum_order(), "templates listed in kind order");

// Fills each "{}" of the template, left to right, with the next payload. The
// payloads are appended as they are, so braces inside them stay literal.
std::string fill_template(std::string_view pattern, std::initializer_list<std::string_view> payloads) {
  std::string out;
  // The extra 64 bytes are only a guess at payload length; longer payloads make the string grow.
  out.reserve(pattern.size() + 64);
  auto next = payloads.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // The bounds test comes before the look at the next character, so a brace that ends the
    // pattern is copied as ordinary text.
    if (pattern[i] == '{' && i + 1 < pattern.size() && pattern[i + 1] == '}') {
      // A placeholder with no payload left is dropped from the output, and an empty payload
      // likewise leaves nothing in its place.
      if (next != payloads.end()) out.append(*next++);
      // Steps over the closing brace; the loop's own increment steps over the opening one.
      ++i;
    } else {
      out.push_back(pattern[i]);
    }
  }
  return out;
}

}  // namespace

// The kind must be a declared one, since it indexes the table directly. The view refers to a
// string literal, so it stays valid for the whole run, and its placeholders are still unfilled.
std::string_view authz_error_template(AuthzErrorKind kind) {
  return kTemplates[static_cast<std::size_t>(kind)].text;
}

AuthzError::AuthzError(AuthzErrorKind kind, std::string text) : kind_(kind), first_(std::move(text)) {}

// Inside this class the plain name json finds this function, but before "::" only namespaces and
// types are considered, so json::Error still resolves.
AuthzError AuthzError::json(json::Error error) { return AuthzError(AuthzErrorKind::Json, error.to_string()); }

// Must stay non-explicit, because the factories below return braced lists that convert through it.
AuthzError::AuthzError(AuthzErrorKind kind, std::string first, std::string second)
    : kind_(kind), first_(std::move(first)), second_(std::move(second)) {}

// Depth 12 with maximum 10 gives "Delegation chain too deep: depth 12 exceeds maximum 10".
AuthzError AuthzError::delegation_chain_too_deep(std::uint64_t depth, std::uint64_t maximum) {
  return {AuthzErrorKind::DelegationChainTooDeep, std::to_string(depth), std::to_string(maximum)};
}

AuthzError AuthzError::session_budget_exhausted(std::uint32_t used, std::uint32_t allowed) {
  return {AuthzErrorKind::SessionBudgetExhausted, std::to_string(used), std::to_string(allowed)};
}

AuthzError AuthzError::spiffe_trust_domain_mismatch(std::string expected, std::string actual) {
  return {AuthzErrorKind::SpiffeTrustDomainMismatch, std::move(expected), std::move(actual)};
}

// The second text lands inside the template's parentheses, so "a" and "b" read "Ungoverned agentic
// request: a (b)".
AuthzError AuthzError::ungoverned_agentic_request(std::string first, std::string second) {
  return {AuthzErrorKind::UngovernedAgenticRequest, std::move(first), std::move(second)};
}

AuthzError AuthzError::ingest_batch_too_large(std::uint64_t count, std::uint64_t maximum) {
  return {AuthzErrorKind::IngestBatchTooLarge, std::to_string(count), std::to_string(maximum)};
}

// The specific reason is kept beside the text and never enters it: the template has no
// placeholder, so every such error reads "not authorized".
AuthzError AuthzError::not_authorized(NotAuthorizedKind kind) {
  AuthzError e(AuthzErrorKind::NotAuthorized);
  e.not_authorized_kind_ = kind;
  return e;
}

// Both texts are passed whatever the kind, and the template decides how many are used. They go in
// as views of the members, which outlive the call, and the result is an independent string.
std::string AuthzError::message() const { return fill_template(authz_error_template(kind_), {first_, second_}); }

}  // namespace halvern
