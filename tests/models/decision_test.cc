// The decisions and the names a response, an event and a policy result write.
#include <string_view>

#include <gtest/gtest.h>

#include "models/authorization.h"
#include "models/decision.h"

namespace halvern {
namespace {

TEST(Decision, EachDecisionHasItsName) {
  struct Case {
    Decision decision;
    std::string_view name;
  };
  const Case cases[] = {
      {Decision::Allow, "Allow"},
      {Decision::Deny, "Deny"},
      {Decision::Terminate, "Terminate"},
      {Decision::Quarantine, "Quarantine"},
      {Decision::SeverSubtree, "SeverSubtree"},
      {Decision::Revoke, "Revoke"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decision_name(c.decision), c.name);
    EXPECT_EQ(decision_text(c.decision), c.name);
  }
}

}  // namespace
}  // namespace halvern
