// The annotation readers. Obligations are read in ascending byte order of
// annotation names (the engine keeps annotations sorted), so the first
// malformed one in that order is the one reported. Tests:
// tests/policy/annotations_test.cc.
#include "policy/annotations.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "platform/text_map.h"
#include "platform/unicode.h"

namespace halvern {
namespace {

constexpr std::string_view kObligationPrefix = "obligate_";

// The reason a parse failed is dropped here. The text overloads turn nullopt into their neutral
// result, so their callers cannot tell a text that does not parse from one without the annotation.
std::optional<cedar::Policy> parse_leniently(std::string_view policy_text) {
  auto policy = cedar::parse_policy("", policy_text);
  if (!policy) return std::nullopt;
  return std::move(*policy);
}

// Quotes the annotation's value as the caller hands it over. read_obligations passes the untrimmed
// value, so the message shows the blanks the policy really contains.
AuthzError malformed(std::string_view policy_id, std::string_view annotation, std::string_view value,
                     std::string_view expected) {
  std::string text = "policy ";
  text += policy_id;
  text += " rejected: malformed @";
  text += annotation;
  text += "(\"";
  text += value;
  text += "\"): expected ";
  text += expected;
  text += " (a malformed obligation is never silently dropped)";
  return AuthzError(AuthzErrorKind::PolicySyntax, std::move(text));
}

// 1..=4294967295 written with ASCII digits only (leading zeros allowed).
std::optional<std::uint32_t> parse_max_items(std::string_view text) {
  // all_of holds for an empty range, so the empty text needs its own test. Signs, inner blanks and
  // non-ASCII digits all stop here, before any number is read.
  if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The digits can still be out of range: "4294967296" makes from_chars report an error, and "0"
  // or "000" parses but is refused as zero. "007" passes and gives 7.
  if (error != std::errc() || end != text.data() + text.size() || value == 0) return std::nullopt;
  return value;
}

}  // namespace

EnforcementEffect read_enforcement_effect(const cedar::Policy& policy) {
  // The value goes to the name lookup untrimmed, so "terminate" selects an effect while "
  // terminate" gives None, the same as no annotation.
  const auto value = policy.annotation("enforcement_effect");
  return value ? enforcement_effect_from_name(*value) : EnforcementEffect::None;
}

EnforcementEffect read_enforcement_effect(std::string_view policy_text) {
  const auto policy = parse_leniently(policy_text);
  return policy ? read_enforcement_effect(*policy) : EnforcementEffect::None;
}

ToolAttenuation read_tool_attenuation(const cedar::Policy& policy, EnforcementEffect effect) {
  if (effect != EnforcementEffect::Attenuate) return {};
  // The first annotation present decides, even when its list holds no name:
  // @attenuate_allow_tools(",") gives no narrowing, and a drop list beside it is not consulted.
  if (const auto allow = policy.annotation("attenuate_allow_tools")) {
    auto tools = parse_name_list(*allow);
    if (!tools) return {};
    return {ToolAttenuationKind::AllowTools, std::move(*tools)};
  }
  if (const auto drop = policy.annotation("attenuate_drop_tools")) {
    auto tools = parse_name_list(*drop);
    if (!tools) return {};
    return {ToolAttenuationKind::DropTools, std::move(*tools)};
  }
  // parse_name_list never returns an empty list, so AllowTools with no tools comes from this line
  // alone and stands for the read-only form.
  if (policy.annotation("attenuate_to") == "read_only") return {ToolAttenuationKind::AllowTools, {}};
  return {};
}

ToolAttenuation read_tool_attenuation(std::string_view policy_text, EnforcementEffect effect) {
  // Tested before parsing, so that the text is not parsed for an effect that cannot narrow tools.
  if (effect != EnforcementEffect::Attenuate) return {};
  const auto policy = parse_leniently(policy_text);
  return policy ? read_tool_attenuation(*policy, effect) : ToolAttenuation{};
}

std::optional<std::vector<std::string>> parse_name_list(std::string_view value) {
  std::vector<std::string> names;
  // Views of `value`: a set, so that a list of thousands of names is read in
  // linear time.
  TextSet<std::string_view> seen;
  // Takes one piece per pass: " a, b,,a" gives "a", "b", an empty piece that is dropped and a
  // repeat that is dropped, so the result is "a", "b".
  while (true) {
    const std::size_t comma = value.find(',');
    const std::string_view name = unicode::trim(value.substr(0, comma));
    if (!name.empty() && seen.insert(name).second) names.emplace_back(name);
    // The last piece must leave the loop here: npos + 1 wraps to 0, so remove_prefix would remove
    // nothing and the loop would not end.
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  if (names.empty()) return std::nullopt;
  return names;
}

AuthzResult<std::optional<Obligations>> read_obligations(const cedar::Policy& policy,
                                                         std::string_view policy_id) {
  // Filled as the annotations are read. The first malformed one returns at once, and what was
  // gathered before it is discarded.
  Obligations obligations;
  bool seen = false;
  for (const cedar::Annotation& annotation : policy.annotations()) {
    const std::string_view name = annotation.name;
    if (!name.starts_with(kObligationPrefix)) continue;
    // Set for every name with the prefix, so that a policy with obligations is told apart from one
    // with none, which yields nullopt rather than an empty Obligations.
    seen = true;
    const std::string_view value = annotation.value;
    // The trimmed text is what the integer, boolean and extra branches read; the original is kept
    // for error messages and for the redact list, whose pieces are trimmed one by one.
    const std::string_view trimmed = unicode::trim(value);
    if (name == "obligate_max_items") {
      const auto max_items = parse_max_items(trimmed);
      if (!max_items) {
        return std::unexpected(
            malformed(policy_id, name, value, "a decimal integer in 1..=4294967295 (ASCII digits only)"));
      }
      obligations.max_items = *max_items;
    } else if (name == "obligate_log_values") {
      if (trimmed != "true" && trimmed != "false") {
        return std::unexpected(malformed(policy_id, name, value, "exactly `true` or `false`"));
      }
      obligations.log_values = trimmed == "true";
    } else if (name == "obligate_redact") {
      auto redact = parse_name_list(value);
      if (!redact) {
        return std::unexpected(
            malformed(policy_id, name, value, "a comma-separated list with at least one non-empty field name"));
      }
      obligations.redact = std::move(*redact);
    } else if (name == kObligationPrefix) {
      // The bare prefix is caught ahead of the final branch, which would otherwise store it under
      // an empty name.
      return std::unexpected(malformed(policy_id, name, value, "a non-empty obligation name after `obligate_`"));
    } else {
      // A name not handled above is kept, not refused: @obligate_notify(" ops ") is stored as
      // "notify" with the value "ops". Its value is not checked.
      obligations.extra.insert_or_assign(std::string(name.substr(kObligationPrefix.size())), std::string(trimmed));
    }
  }
  if (!seen) return std::optional<Obligations>();
  return std::optional<Obligations>(std::move(obligations));
}

AuthzResult<std::optional<Obligations>> read_obligations(std::string_view policy_text,
                                                         std::string_view policy_id) {
  const auto policy = parse_leniently(policy_text);
  if (!policy) return std::optional<Obligations>();
  return read_obligations(*policy, policy_id);
}

// Only builds the error. read_obligations does not look at whether the policy permits or forbids,
// so the caller has to make that test.
AuthzError obligations_on_forbid_error(std::string_view policy_id) {
  std::string text = "policy ";
  text += policy_id;
  text +=
      " rejected: @obligate_* annotations are only valid on a permit; a forbid can never produce an Allow to "
      "obligate";
  return AuthzError(AuthzErrorKind::PolicySyntax, std::move(text));
}

}  // namespace halvern
