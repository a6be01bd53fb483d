// The scope_violation_observed event of the run-handle gate.
#include <string>

#include <gtest/gtest.h>

#include "authz/gates/spawn_scope_violation.h"
#include "platform/json_writer.h"

namespace halvern {
namespace {

// Each test feeds a fixed run handle, an attempted scope and a violation into
// observe_spawn_scope_violation and checks the lineage event that comes back. The attempted scope
// is either left empty or derived from an authorization request by attempted_scope_of, whose own
// reductions get a separate test. The handle gives run, agent and parent the distinct ids 1, 2 and
// 3, so two ids swapped in the event would show.
RunHandle handle() {
  return RunHandle{
      .tenant_id = "handle-tenant",
      .scope = GrantedScope{.allowed_tools = {"search"}, .max_depth = 2, .depth = 1},
      .run_handle_id = Uuid::from_u128(1, 1),
      .agent_id = Uuid::from_u128(2, 2),
      .parent_agent_id = Uuid::from_u128(3, 3),
  };
}

ScopeViolation violation(std::string_view reason) {
  return ScopeViolation({ScopeViolationKind::AllowedTools, ScopeViolationKind::TimeBudget}, reason,
                        ScopeViolationCode::Violation);
}

// The reference points into the event, so it must not outlive it; the callers below compare it
// within the statement that creates the event. std::get throws if the payload holds another
// alternative.
const std::string& reason_of(const lineage::LineageEvent& event) {
  return std::get<lineage::ScopeViolationObserved>(event.payload).reason;
}

TEST(SpawnScopeViolation, RecordsTheRunTheAttemptAndTheViolation) {
  AuthorizationRequest request{.principal = R"(Agent::"x")", .action = R"(Action::"delete")",
                               .resource = R"(File::"f")"};
  request.intent.emplace().objective = "tidy up";
  // With no tenant passed, the event takes the handle's tenant, and the execution id is copied
  // from the last argument.
  const lineage::LineageEvent event =
      observe_spawn_scope_violation(handle(), attempted_scope_of(request), violation("tool not allowed"),
                                    std::nullopt, "exec_1");

  EXPECT_EQ(event.event_type(), lineage::LineageEventType::ScopeViolationObserved);
  EXPECT_EQ(event.execution_id, "exec_1");
  EXPECT_EQ(event.agent_id, Uuid::from_u128(2, 2).to_string());
  EXPECT_EQ(event.tenant_id, "handle-tenant");
  EXPECT_EQ(json::to_string(json::Value(*event.details)), R"({"source":"ve-dera.spawn_handler"})");
  // The action Action::"delete" is reduced to the bare verb delete, while the resource keeps its
  // full text and the objective becomes the single intent.
  EXPECT_EQ(std::get<lineage::ScopeViolationObserved>(event.payload),
            (lineage::ScopeViolationObserved{
                .parent_agent_id = Uuid::from_u128(3, 3),
                .child_agent_id = Uuid::from_u128(2, 2),
                .attempted_scope = RequestedScope{.allowed_tools = {"delete"},
                                                  .allowed_resources = {{R"(File::"f")"}},
                                                  .allowed_intents = {"tidy up"}},
                .parent_effective_scope = handle().scope,
                .violations = {ScopeViolationKind::AllowedTools, ScopeViolationKind::TimeBudget},
                .reason = "tool not allowed",
            }));

  // A tenant passed explicitly wins over the one in the handle.
  EXPECT_EQ(observe_spawn_scope_violation(handle(), {}, violation("v"), "t1", "e").tenant_id, "t1");
}

TEST(SpawnScopeViolation, AttemptedScopeOfOddRequests) {
  // An action without a type is taken whole as the tool. A resource of 200 characters is too long
  // and is replaced by a fixed marker instead of being cut.
  AuthorizationRequest request{.principal = "p", .action = "run", .resource = std::string(200, 'r')};
  RequestedScope attempted = attempted_scope_of(request);
  EXPECT_EQ(attempted.allowed_tools, std::vector<std::string>{"run"});
  EXPECT_EQ(attempted.allowed_resources, std::vector<ResourceMatcher>{{"oversize_resource"}});
  EXPECT_TRUE(attempted.allowed_intents.empty());

  // 128 characters still pass unchanged. An empty objective yields no intent entry, just like a
  // request without an intent.
  request.resource = std::string(128, 'r');
  request.intent.emplace().objective = "";
  attempted = attempted_scope_of(request);
  EXPECT_EQ(attempted.allowed_resources.front().matcher, std::string(128, 'r'));
  EXPECT_TRUE(attempted.allowed_intents.empty());
}

TEST(SpawnScopeViolation, CleansTheReason) {
  const std::string ascii(600, 'a');
  EXPECT_EQ(reason_of(observe_spawn_scope_violation(handle(), {}, violation(ascii), std::nullopt, "e")),
            std::string(512, 'a'));

  // A two-byte character straddling byte 512 is dropped whole.
  const std::string straddling = std::string(511, 'a') + "\u00E9" + "tail";
  // The two bytes of the character would be bytes 512 and 513. The cut moves back to 511, and
  // nothing of the tail fills the free byte.
  EXPECT_EQ(reason_of(observe_spawn_scope_violation(handle(), {}, violation(straddling), std::nullopt, "e")),
            std::string(511, 'a'));

  // Control characters are removed, not replaced by a space: the newline, DEL and the two-byte
  // U+0085 all vanish.
  EXPECT_EQ(reason_of(observe_spawn_scope_violation(handle(), {}, violation("line\none\x7F\u0085!"),
                                                    std::nullopt, "e")),
            "lineone!");
  // A reason with nothing left after cleaning falls back to a fixed text, so the event's reason is
  // not empty.
  EXPECT_EQ(reason_of(observe_spawn_scope_violation(handle(), {}, violation("\n\t\x01"), std::nullopt, "e")),
            "scope_violation_observed");
}

}  // namespace
}  // namespace halvern
