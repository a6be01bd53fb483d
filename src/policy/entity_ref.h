// Request texts as entity references, and the reference-list test of the
// selection pre-filter.
//
// Thread-safety: pure functions.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/uuid.h"

namespace halvern {

struct EntityRef {
  std::string entity_type{};
  std::string id{};

  friend bool operator==(const EntityRef&, const EntityRef&) = default;
};

// Splits at the first "::": the type before it, the id after it with every
// leading and trailing double quote removed. A text without "::" gives
// (default_type, the whole text), quotes kept.
[[nodiscard]] EntityRef parse_entity_ref(std::string_view text, std::string_view default_type);

// The same as views of text (or of default_type), for a caller done with
// them while both live.
struct EntityRefView {
  std::string_view entity_type;
  std::string_view id;
};
[[nodiscard]] EntityRefView split_entity_ref(std::string_view text, std::string_view default_type);

// The UUID an agent id holds: the id trimmed of Unicode white space, in one
// of the standard forms (Uuid::parse), the "urn:uuid:" prefix in any letter
// case. None when it holds none.
[[nodiscard]] std::optional<Uuid> agent_uuid(std::string_view agent_id);

// The id an agent entity goes by when policies are asked about it: an id
// that holds a UUID in another spelling (upper case, braces, urn:uuid:,
// blanks around it) becomes the UUID's lower-case hyphenated text, so a
// policy naming Agent::"<uuid>" applies to the agent however a request
// spells it. None when the id needs no respelling (no UUID, or already
// canonical).
[[nodiscard]] std::optional<std::string> respelled_agent_id(std::string_view agent_id);

// Whether a policy's reference list admits the request text: an empty list
// does; otherwise a reference does when it holds "." or " in ", or when it
// splits at "::" into exactly two pieces whose first is "Group", "User" or
// "Role" and whose second, stripped of surrounding double quotes, equals the
// text byte for byte.
[[nodiscard]] bool matches_reference_list(std::string_view text, std::span<const std::string> references);

// The two tests of one reference that matches_reference_list combines:
// whether it admits every text (it holds "." or " in "), and the name it
// admits when it is of the form Group::name, User::name or Role::name
// (exactly two pieces; the name stripped of surrounding double quotes).
[[nodiscard]] bool reference_admits_every_text(std::string_view reference);
[[nodiscard]] std::optional<std::string_view> reference_name(std::string_view reference);

}  // namespace halvern
