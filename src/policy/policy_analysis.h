// PolicyAnalysis: what the engine derives from one policy when it is added:
// the entity types it guesses for the request, the references and context
// attributes the selection pre-filter tests, the intent data, the effect, the
// tool attenuation and the obligations.
//
// Most fields come from plain byte-exact substring tests on the policy text
// (not from the parsed policy), so they are heuristics by design: "User::"
// anywhere in the text, for instance, makes the principal type User. Tokens
// are maximal runs of characters without the Unicode White_Space property.
//
// Thread-safety: pure functions over their arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/authz_error.h"
#include "models/obligations.h"
#include "models/policy.h"
#include "policy/enforcement_effect.h"

namespace halvern {

struct PolicyAnalysis {
  // First what a policy result copies, so that reporting a policy reads
  // few cache lines.
  std::string policy_id{};
  bool intent_required = false;
  bool is_forbid = false;
  EnforcementEffect enforcement_effect = EnforcementEffect::None;
  std::uint8_t complexity = 1;  // 1 to 10
  ToolAttenuation attenuation{};
  std::optional<Obligations> obligations{};
  std::string principal_type{};  // "User" when the text names no principal type
  std::string action_type{};     // always "Action"
  std::string resource_type{};   // "Resource" when the text names no resource type
  std::vector<std::string> principal_refs{};  // tokens holding "principal::", then those holding "principal."
  std::vector<std::string> action_refs{};
  std::vector<std::string> resource_refs{};
  std::vector<std::string> context_attributes{};   // unsorted, may repeat
  std::vector<std::string> intent_categories{};    // byte order, no repeats
  std::vector<std::string> intent_constraints{};   // byte order, no repeats

  friend bool operator==(const PolicyAnalysis&, const PolicyAnalysis&) = default;
};

// Analyses the policy's code and metadata. Fails only with
// AuthzErrorKind::PolicySyntax: a malformed obligate_* annotation, or
// obligations on a forbid (texts in annotations.h). A text that does not
// parse as Cedar is analysed all the same, with no effect, attenuation or
// obligations and is_forbid false.
[[nodiscard]] AuthzResult<PolicyAnalysis> analyze_policy(const Policy& policy);

// The tokens of `text` that contain name + "::", in text order, followed by
// the tokens that contain name + "."; a token matching both is listed twice.
[[nodiscard]] std::vector<std::string> collect_references(std::string_view text, std::string_view name);

// For each token of at least 8 bytes that begins with "context.", the text
// between its first "." and the next "." (or its end), when not empty.
[[nodiscard]] std::vector<std::string> collect_context_attributes(std::string_view text);

// The policy's complexity score, 1 to 10.
[[nodiscard]] std::uint8_t policy_complexity(std::string_view text);

}  // namespace halvern
