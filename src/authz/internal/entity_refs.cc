#include "authz/internal/entity_refs.h"

#include "platform/unicode.h"

namespace halvern {

namespace {

// The text between `prefix` (which ends with a double quote) and a final
// double quote, when the text is longer than the prefix and has both.
std::optional<std::string_view> quoted_id_after(std::string_view text, std::string_view prefix) {
  if (text.size() <= prefix.size() || !text.starts_with(prefix) || !text.ends_with('"')) return std::nullopt;
  return text.substr(prefix.size(), text.size() - prefix.size() - 1);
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

}  // namespace halvern
