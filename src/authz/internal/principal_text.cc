// Tests: tests/authz/principal_text_test.cc (the readings),
// tests/authz/authorize_agent_bar_test.cc (one agent, many spellings).
#include "authz/internal/principal_text.h"

#include <string>

#include "platform/str_cat.h"
#include "platform/unicode.h"
#include "platform/utf8.h"
#include "policy/entity_ref.h"

namespace halvern {

namespace {

constexpr std::string_view kAgentType = "Agent";

std::string entity_key(std::string_view type, std::string_view id) { return str_cat(type, "::\"", id, "\""); }

// The text between `prefix` (which ends with a double quote) and a final
// double quote, when the text is longer than the prefix and has both.
std::optional<std::string_view> quoted_id_after(std::string_view text, std::string_view prefix) {
  if (text.size() <= prefix.size() || !text.starts_with(prefix) || !text.ends_with('"')) return std::nullopt;
  return text.substr(prefix.size(), text.size() - prefix.size() - 1);
}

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

std::optional<std::string> strip_agent_uid(std::string_view text) {
  if (const auto id = quoted_id_after(text, "Agent::\"")) return std::string(*id);
  return std::nullopt;
}

std::string strip_action_uid(std::string_view text) {
  return std::string(quoted_id_after(text, "Action::\"").value_or(text));
}

std::string entity_type_of(std::string_view text) { return std::string(text.substr(0, text.find("::"))); }

std::string lineage_actor_id(std::string_view principal) {
  if (auto agent_id = strip_agent_uid(principal)) return std::move(*agent_id);
  const std::size_t split = principal.find("::\"");
  if (split == std::string_view::npos) return "principal:" + std::string(principal);

  std::string_view type = principal.substr(0, split);
  if (const std::size_t last = type.rfind("::"); last != std::string_view::npos) type.remove_prefix(last + 2);
  std::string_view id = principal.substr(split + 3);
  while (id.ends_with('"')) id.remove_suffix(1);
  std::string actor = unicode::ascii_lower(type);
  actor += ':';
  actor += id;
  return actor;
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

std::optional<std::string_view> principal_agent_reading(std::string_view principal) {
  const EntityRefView reading = split_entity_ref(principal, kAgentType);
  if (reading.entity_type != kAgentType) return std::nullopt;
  return reading.id;
}

std::optional<Uuid> principal_agent_uuid(std::string_view principal) {
  const std::optional<std::string_view> id = principal_agent_reading(principal);
  return id ? agent_uuid(*id) : std::nullopt;
}

std::optional<Uuid> principal_agent_uuid(std::string_view principal, const Agent* registered) {
  return registered != nullptr ? agent_uuid(registered->id) : principal_agent_uuid(principal);
}

std::string canonical_agent_id(std::string_view agent_id) {
  if (const std::optional<Uuid> uuid = agent_uuid(agent_id)) return uuid->to_string();
  return std::string(agent_id);
}

std::string registered_agent_principal(const Agent& agent) {
  return entity_key(kAgentType, canonical_agent_id(agent.id));
}

std::string principal_bar_key(std::string_view principal, const Agent* registered) {
  if (registered != nullptr) return registered_agent_principal(*registered);
  if (const auto agent_id = principal_agent_reading(principal)) {
    return entity_key(kAgentType, canonical_agent_id(*agent_id));
  }
  const EntityRefView reading = split_entity_ref(principal, kAgentType);
  return entity_key(reading.entity_type, reading.id);
}

std::string agent_bar_key(const Uuid& agent_id) { return entity_key(kAgentType, agent_id.to_string()); }

}  // namespace halvern
