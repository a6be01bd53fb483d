// Scope violation records: kind names and the bounded reason.
#include "attenuation/scope.h"

#include <utility>

#include "platform/unicode.h"

namespace halvern {

std::string_view scope_violation_kind_name(ScopeViolationKind kind) {
  switch (kind) {
    case ScopeViolationKind::AllowedTools: return "AllowedTools";
    case ScopeViolationKind::AllowedResources: return "AllowedResources";
    case ScopeViolationKind::AllowedIntents: return "AllowedIntents";
    case ScopeViolationKind::MaxDepth: return "MaxDepth";
    case ScopeViolationKind::TimeBudget: return "TimeBudget";
    case ScopeViolationKind::CrossTenant: return "CrossTenant";
  }
  // Reached only by a value cast from outside the enumerators, such as 6.
  return "Unknown";  // unreachable for a valid enumerator
}

// The kinds are stored as given, neither sorted nor deduplicated, so the caller must pass them in
// check order without repeats. The reason is copied, so its buffer may go afterwards. Example: 511
// ASCII bytes followed by a two-byte character are cut to 511 bytes, not 512.
ScopeViolation::ScopeViolation(std::vector<ScopeViolationKind> violations, std::string_view reason,
                               ScopeViolationCode code)
    : violations_(std::move(violations)),
      reason_(unicode::truncate_to_char_boundary(reason, kMaxViolationReasonBytes)),
      code_(code) {}

}  // namespace halvern
