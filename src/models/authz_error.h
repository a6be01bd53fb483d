// AuthzError: the one error type of the service. Its only behaviour is its
// message, one fixed template per kind; payload texts are inserted verbatim
// (braces inside a payload are never placeholders).
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>

#include "platform/json_error.h"

namespace halvern {

// The closed list of kinds, in their fixed order (the index is stable).
enum class AuthzErrorKind : std::uint8_t {
  InvalidRequest, PolicyNotFound, PolicySyntax, Internal, Server, Json, CedarEvaluation,
  CedarEntity, AiServiceUnavailable, AiRequestFailed, AiRateLimitExceeded, Unauthorized,
  Forbidden, TokenExpired, InvalidToken, JwksFetchFailed, EntityNotFound, EntityAlreadyExists,
  IntentValidationFailed, IntentExpired, IntentRequiresApproval, IntentCategoryNotAllowed,
  ActionNotAligned, ResourceNotAligned, MissingJustification, DelegationChainInvalid,
  DelegationChainExpired, DelegationChainTooDeep, DelegationScopeExceeded,
  DelegationGrantNotFound, DelegationGrantExpired, DelegationGrantAlreadyUsed, DelegatorNotUser,
  IdpProviderNotFound, Database, DatabaseConnection, DatabaseMigration, Conflict, Configuration,
  InvalidConfiguration, ConfigurationRequiresRestart, ManifestExpired, ManifestNotFound,
  AgentTrustRevoked, AgentQuarantined, AgentUnverified, CapabilityNotAllowed, PreflightFailed,
  EscalationRequired, SessionNotFound, SessionExpired, SessionTerminated, SessionBudgetExhausted,
  SessionPlanDeviation, SessionTokenInvalid, SpiffeValidationFailed, SpiffeTrustDomainMismatch,
  SpiffeIdNotMapped, UngovernedAgenticRequest, IngestBatchTooLarge, EmptyIngestBatch,
  LineageIdentityMismatch, LineageSigningUnavailable, EventClassNotPermitted,
  ContainmentStateUnavailable, RunEndReplicationFailed, TooManyRunEnds, NotAuthorized,
};

inline constexpr std::size_t kAuthzErrorKindCount = 68;

// What a NotAuthorized refusal stood for; never shown in the message.
enum class NotAuthorizedKind : std::uint8_t {
  MissingCredential, InvalidCredential, WrongTenant, InsufficientRole, PolicyDenied, Other,
};

class AuthzError {
 public:
  // A kind whose template has no placeholder or one text placeholder. A text
  // given to a kind without a placeholder is kept but not shown. (For the
  // two-payload kinds use the named constructors below; given here, their
  // second placeholder stays empty.)
  AuthzError(AuthzErrorKind kind, std::string text = {});

  // Holds the error's full text, position suffix included (json::Error::to_string).
  static AuthzError json(json::Error error);
  static AuthzError delegation_chain_too_deep(std::uint64_t depth, std::uint64_t maximum);
  static AuthzError session_budget_exhausted(std::uint32_t used, std::uint32_t allowed);
  static AuthzError spiffe_trust_domain_mismatch(std::string expected, std::string actual);
  static AuthzError ungoverned_agentic_request(std::string first, std::string second);
  static AuthzError ingest_batch_too_large(std::uint64_t count, std::uint64_t maximum);
  static AuthzError not_authorized(NotAuthorizedKind kind);

  [[nodiscard]] AuthzErrorKind kind() const { return kind_; }
  // The first payload text (a number is held as its decimal text).
  [[nodiscard]] const std::string& text() const { return first_; }
  [[nodiscard]] NotAuthorizedKind not_authorized_kind() const { return not_authorized_kind_; }

  // The full message, e.g. "Policy 'p1' already exists" wrapped as
  // "Entity already exists: Policy 'p1' already exists".
  [[nodiscard]] std::string message() const;

  friend bool operator==(const AuthzError&, const AuthzError&) = default;

 private:
  AuthzError(AuthzErrorKind kind, std::string first, std::string second);

  AuthzErrorKind kind_;
  std::string first_;
  std::string second_;
  NotAuthorizedKind not_authorized_kind_ = NotAuthorizedKind::Other;
};

// The message template of a kind, with "{}" placeholders.
[[nodiscard]] std::string_view authz_error_template(AuthzErrorKind kind);

[[nodiscard]] inline std::string display_authz_error(const AuthzError& error) {
  return error.message();
}

template <typename T>
using AuthzResult = std::expected<T, AuthzError>;

}  // namespace halvern
