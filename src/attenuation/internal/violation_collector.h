// Collects the failed checks of one scope check, in the order they ran, and
// builds the ScopeViolation: each kind once, the messages joined by "; ".
#pragma once

#include <string>
#include <vector>

#include "attenuation/scope.h"

namespace halvern::attenuation::internal {

class ViolationCollector {
 public:
  void add(ScopeViolationKind kind, std::string message);
  [[nodiscard]] bool empty() const { return kinds_.empty(); }
  [[nodiscard]] ScopeViolation build(ScopeViolationCode code) const;

 private:
  std::vector<ScopeViolationKind> kinds_;
  std::vector<std::string> messages_;
};

}  // namespace halvern::attenuation::internal
