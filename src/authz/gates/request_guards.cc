#include "authz/gates/request_guards.h"

#include <string>

#include "platform/unicode.h"
#include "platform/utf8.h"

namespace halvern {

namespace {

// No double quote, backslash or control character; malformed UTF-8 counts
// as needing escaping too.
bool needs_no_escaping(std::string_view id) {
  for (std::size_t pos = 0; pos < id.size();) {
    if (const auto byte = static_cast<unsigned char>(id[pos]); byte < 0x80) {  // the common case
      if (byte == '"' || byte == '\\' || unicode::is_control(byte)) return false;
      ++pos;
      continue;
    }
    const auto decoded = unicode::decode_utf8(id, pos);
    if (!decoded) return false;
    const char32_t c = decoded->code_point;
    if (c == '"' || c == '\\' || unicode::is_control(c)) return false;
    pos += decoded->length;
  }
  return true;
}

// The text without any character that has the White_Space property.
std::string without_white_space(std::string_view text) {
  std::string kept;
  for (std::size_t pos = 0; pos < text.size();) {
    const auto decoded = unicode::decode_utf8(text, pos);
    const std::size_t length = decoded ? decoded->length : 1;
    const std::string_view piece = text.substr(pos, length);
    if (!decoded || !unicode::trim(piece).empty()) kept += piece;
    pos += length;
  }
  return kept;
}

}  // namespace

AuthzResult<void> refuse_caller_enforcement_point(const AuthorizationRequest& request, const MetricsSink& metrics) {
  return refuse_caller_enforcement_point(request, request.context.find(kEnforcementPointKey) != nullptr, metrics);
}

AuthzResult<void> refuse_caller_enforcement_point(const AuthorizationRequest& request, bool context_sets_it,
                                                  const MetricsSink& metrics) {
  std::string_view field;
  if (request.enforcement_point) {
    field = "body";
  } else if (context_sets_it) {
    field = "context";
  } else {
    return {};
  }
  metrics.increment(kEnforcementPointRefusedCounter, {{"field", std::string(field)}}, 1, kAuthzMetricsTarget);
  return std::unexpected(AuthzError(AuthzErrorKind::Forbidden, "enforcement_point_not_caller_settable"));
}

std::optional<std::string_view> plain_agent_id(std::string_view principal) {
  constexpr std::string_view kPrefix = "Agent::\"";
  if (principal.size() < 10 || !principal.starts_with(kPrefix) || !principal.ends_with('"')) return std::nullopt;
  const std::string_view id = principal.substr(kPrefix.size(), principal.size() - kPrefix.size() - 1);
  if (id.empty() || !needs_no_escaping(id)) return std::nullopt;
  return id;
}

bool is_agent_principal(std::string_view principal) {
  if (plain_agent_id(principal)) return true;
  const std::size_t separator = principal.find("::");
  if (separator == std::string_view::npos) return true;
  return without_white_space(principal.substr(0, separator)) == "Agent";
}

}  // namespace halvern
