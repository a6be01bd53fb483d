// Tests: tests/authz/internal_principal_text_test.cc (the readings),
// tests/authz/gates_agent_bar_authorize_test.cc (one agent, many spellings),
// tests/authz/authorize_principal_test.cc (one principal to gates, bars and policies).
#include "authz/internal/principal_text.h"

#include <string>
#include <utility>

#include "platform/str_cat.h"
#include "platform/unicode.h"
#include "platform/utf8.h"
#include "policy/entity_ref.h"

namespace halvern {

namespace {

using Form = PrincipalReading::Form;

constexpr std::string_view kAgentType = "Agent";

std::string entity_key(std::string_view type, std::string_view id) { return str_cat(type, "::\"", id, "\""); }

// The text between `prefix` (which ends with a double quote) and a final
// double quote, when the text is longer than the prefix and has both.
std::optional<std::string_view> quoted_id_after(std::string_view text, std::string_view prefix) {
  // The strict size test stops the prefix's own quote from passing as the final one: Agent::" (8
  // bytes) gives none, Agent::"" (9 bytes) gives an empty id.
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
    // A malformed byte counts as one character and is kept, so the loop moves on and such a type
    // never reduces to Agent.
    const std::size_t length = decoded ? decoded->length : 1;
    const std::string_view piece = text.substr(pos, length);
    if (!decoded || !unicode::trim(piece).empty()) kept += piece;
    pos += length;
  }
  return kept;
}

std::string_view strip_quotes(std::string_view text) {
  const std::size_t first = text.find_first_not_of('"');
  // A text of quotes alone must leave here, since substr would throw on npos.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of('"') - first + 1);
}

std::string actor_id_of(std::string_view principal, const std::optional<std::string>& quoted_agent_id) {
  if (quoted_agent_id) return *quoted_agent_id;
  const std::size_t split = principal.find("::\"");
  if (split == std::string_view::npos) return str_cat("principal:", principal);

  // The split is at the first ::" and not at the first "::" as in read_principal, so
  // App::User::"x" has the type part App::User and gives user:x, while its entity_type is App.
  std::string_view type = principal.substr(0, split);
  if (const std::size_t last = type.rfind("::"); last != std::string_view::npos) type.remove_prefix(last + 2);
  std::string_view id = principal.substr(split + 3);
  while (id.ends_with('"')) id.remove_suffix(1);
  return str_cat(unicode::ascii_lower(type), ":", id);
}

Form form_of(std::string_view principal, std::string_view type, bool bare) {
  if (bare) return Form::Bare;
  if (type == kAgentType) {
    const std::optional<std::string_view> id = quoted_id_after(principal, "Agent::\"");
    // An empty id, or one that would need escaping, drops to Form::Agent; agent_typed accepts both
    // forms, so the lookup still happens.
    return id && !id->empty() && needs_no_escaping(*id) ? Form::QuotedAgent : Form::Agent;
  }
  // An exact Agent was handled above, so a match here means white space was removed. SpacedAgent
  // is not agent_typed and therefore gets no UUID and no store lookup.
  return without_white_space(type) == kAgentType ? Form::SpacedAgent : Form::Typed;
}

bool agent_typed(Form form) { return form == Form::QuotedAgent || form == Form::Agent; }

}  // namespace

PrincipalReading read_principal(std::string_view principal) {
  const std::size_t separator = principal.find("::");
  const bool bare = separator == std::string_view::npos;
  PrincipalReading reading;
  if (bare) {
    // Surrounding quotes stay on a bare id for the store lookup; settle_principal strips them
    // later.
    reading.id = principal;
  } else {
    reading.entity_type = principal.substr(0, separator);
    reading.id = strip_quotes(principal.substr(separator + 2));
  }
  reading.form = form_of(principal, reading.entity_type, bare);
  if (agent_typed(reading.form) || bare) reading.agent_uuid = agent_uuid(reading.id);
  if (const auto id = quoted_id_after(principal, "Agent::\"")) reading.quoted_agent_id.emplace(*id);
  if (const auto id = quoted_id_after(principal, "User::\"")) reading.quoted_user_id.emplace(*id);
  // Needs quoted_agent_id filled in first. Settling leaves actor_id alone, so it keeps following
  // the text as the request wrote it.
  reading.actor_id = actor_id_of(principal, reading.quoted_agent_id);
  return reading;
}

std::optional<std::string_view> agent_lookup_id(const PrincipalReading& reading) {
  if (!agent_typed(reading.form) && reading.form != Form::Bare) return std::nullopt;
  // The view points into reading.id, so use it before settle_principal rewrites that id.
  return reading.id;
}

void settle_principal(PrincipalReading& reading, std::shared_ptr<const Agent> registered,
                      std::string_view bare_type) {
  if (registered) {
    reading.entity_type = kAgentType;
    // Everything needed from the record is read before the move below empties the pointer.
    reading.agent_uuid = agent_uuid(registered->id);
    reading.id = reading.agent_uuid ? reading.agent_uuid->to_string() : registered->id;
    reading.agent = std::move(registered);
    return;
  }
  if (reading.form == Form::Bare) {
    reading.entity_type = bare_type;
    // strip_quotes returns a view into reading.id itself, hence the copy before assigning. The
    // UUID is then read again, because the quotes are gone only now.
    reading.id = std::string(strip_quotes(reading.id));
    reading.agent_uuid = agent_uuid(reading.id);
  }
  // The type test matters for bare texts: one settled as another type may hold a UUID, yet its id
  // stays as written.
  if (reading.entity_type == kAgentType && reading.agent_uuid) reading.id = reading.agent_uuid->to_string();
}

std::optional<std::string> policy_principal_text(const PrincipalReading& settled, std::string_view principal) {
  const std::string_view type = settled.entity_type;
  const std::string_view id = settled.id;
  // The 4 is the three bytes ::" plus the closing quote: Agent and a1 need 5 + 2 + 4 = 11 bytes,
  // the length of Agent::"a1". Testing the size first keeps the later substr positions in range.
  const bool as_read = principal.size() == type.size() + id.size() + 4 && principal.starts_with(type) &&
                       principal.substr(type.size(), 3) == "::\"" && principal.ends_with('"') &&
                       principal.substr(type.size() + 3, id.size()) == id;
  if (as_read) return std::nullopt;
  return entity_key(type, id);
}

// Call only after settle_principal: before it, a bare text has no type and an agent's UUID may
// still be in another spelling.
std::string principal_bar_key(const PrincipalReading& settled) {
  return entity_key(settled.entity_type, settled.id);
}

// Meets the key of a settled agent with this UUID, as settle_principal writes the id with
// to_string too.
std::string agent_bar_key(const Uuid& agent_id) { return entity_key(kAgentType, agent_id.to_string()); }

std::string strip_action_uid(std::string_view text) {
  return std::string(quoted_id_after(text, "Action::\"").value_or(text));
}

// Without a separator find returns npos, which substr cuts down to the whole text.
std::string entity_type_of(std::string_view text) { return std::string(text.substr(0, text.find("::"))); }

}  // namespace halvern
