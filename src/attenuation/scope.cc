// Scope violation records: kind names, the bounded reason, and the collector
// that every scope check uses to join its messages.
#include "attenuation/scope.h"

#include <algorithm>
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
  return "Unknown";  // unreachable for a valid enumerator
}

ScopeViolation::ScopeViolation(std::vector<ScopeViolationKind> violations, std::string_view reason,
                               ScopeViolationCode code)
    : violations_(std::move(violations)),
      reason_(unicode::truncate_to_char_boundary(reason, kMaxViolationReasonBytes)),
      code_(code) {}

void ViolationCollector::add(ScopeViolationKind kind, std::string message) {
  if (std::find(kinds_.begin(), kinds_.end(), kind) == kinds_.end()) kinds_.push_back(kind);
  messages_.push_back(std::move(message));
}

ScopeViolation ViolationCollector::build(ScopeViolationCode code) const {
  std::string reason;
  for (std::size_t i = 0; i < messages_.size(); ++i) {
    if (i > 0) reason += "; ";
    reason += messages_[i];
  }
  return ScopeViolation(kinds_, reason, code);
}

}  // namespace halvern
