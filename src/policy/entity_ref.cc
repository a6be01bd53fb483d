/*
 * Cuts request texts into type and id, recognises agent UUIDs in their various spellings, and
 * tests texts against a policy's reference lists. parse_entity_ref copies the views that
 * split_entity_ref finds, and respelled_agent_id builds on agent_uuid. matches_reference_list
 * combines two tests of a single reference, which can also be run once ahead of time to prepare a
 * list.
 */
#include "policy/entity_ref.h"

#include <algorithm>

#include "platform/unicode.h"

namespace halvern {
namespace {

constexpr std::string_view kUrnPrefix = "urn:uuid:";
constexpr std::size_t kHyphenatedLength = 36;

std::string_view strip_quotes(std::string_view text) {
  const std::size_t first = text.find_first_not_of('"');
  if (first == std::string_view::npos) return {};
  // Some character other than a quote exists by now, so the backward search succeeds at or after
  // first. Quotes inside the text stay.
  return text.substr(first, text.find_last_not_of('"') - first + 1);
}

}  // namespace

EntityRefView split_entity_ref(std::string_view text, std::string_view default_type) {
  const std::size_t separator = text.find("::");
  if (separator == std::string_view::npos) return {default_type, text};
  return {text.substr(0, separator), strip_quotes(text.substr(separator + 2))};
}

EntityRef parse_entity_ref(std::string_view text, std::string_view default_type) {
  const EntityRefView split = split_entity_ref(text, default_type);
  return {std::string(split.entity_type), std::string(split.id)};
}

std::optional<Uuid> agent_uuid(std::string_view agent_id) {
  std::string_view id = unicode::trim(agent_id);
  // Only an id of exactly 45 bytes has its prefix compared without regard to case; all others
  // reach Uuid::parse as they are.
  if (id.size() == kUrnPrefix.size() + kHyphenatedLength &&
      unicode::ascii_lower(id.substr(0, kUrnPrefix.size())) == kUrnPrefix) {
    id.remove_prefix(kUrnPrefix.size());  // the hyphenated form, as Uuid::parse reads it after the prefix
  }
  return Uuid::parse(id);
}

// The usual id is already canonical: 36 bytes that parse, none upper case.
std::optional<std::string> respelled_agent_id(std::string_view agent_id) {
  const std::optional<Uuid> uuid = agent_uuid(agent_id);
  if (!uuid) return std::nullopt;
  const bool canonical = agent_id.size() == kHyphenatedLength &&
                         std::ranges::none_of(agent_id, [](char c) { return c >= 'A' && c <= 'Z'; });
  if (canonical) return std::nullopt;
  return uuid->to_string();
}

bool reference_admits_every_text(std::string_view reference) {
  return reference.find('.') != std::string_view::npos || reference.find(" in ") != std::string_view::npos;
}

std::optional<std::string_view> reference_name(std::string_view reference) {
  const std::size_t separator = reference.find("::");
  if (separator == std::string_view::npos) return std::nullopt;
  const std::string_view kind = reference.substr(0, separator);
  const std::string_view name = reference.substr(separator + 2);
  // A third piece disqualifies the reference: Group::"ops" names ops, while Group::a::b names
  // nothing.
  if (name.find("::") != std::string_view::npos) return std::nullopt;
  if (kind != "Group" && kind != "User" && kind != "Role") return std::nullopt;
  return strip_quotes(name);
}

bool matches_reference_list(std::string_view text, std::span<const std::string> references) {
  // any_of is false for an empty list, hence the separate test. A reference without a name
  // compares as nullopt, which equals no text, not even an empty one.
  return references.empty() || std::ranges::any_of(references, [&](const std::string& reference) {
           return reference_name(reference) == text || reference_admits_every_text(reference);
         });
}

}  // namespace halvern
