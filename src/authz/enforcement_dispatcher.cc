#include "authz/enforcement_outcome.h"

#include "authz/service.h"

namespace halvern {

// Placeholder until the effects land: no effect applies, the Cedar decision stands.
EnforcementOutcome apply_enforcement_effects(const AuthzService& /*service*/, std::string_view /*execution_id*/,
                                             const PolicyEvaluation& /*evaluation*/,
                                             const json::Value& /*context*/,
                                             const json::Value& /*principal_attributes*/,
                                             const AuthorizationRequest& /*request*/) {
  return EnforcementOutcome{};
}

}  // namespace halvern
