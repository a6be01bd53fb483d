// A small tour of the engine's building blocks, run by scripts/run-example.sh:
//  1. Cedar policies decide whether an agent may call a tool, using entity
//     attributes, the parent hierarchy and the request context;
//  2. a parent run narrows a sub-agent's scope, which must be a strict subset.
#include <cstdio>
#include <string>
#include <string_view>

#include "attenuation/attenuate_scope.h"
#include "cedar/authorizer.h"
#include "cedar/entities.h"
#include "cedar/policy_set.h"
#include "cedar/request.h"

namespace {

// Cedar denies unless a permit applies, and a forbid that applies beats any permit. For http_post
// with 10 tokens used both policies apply, since the tool's risk is "low" and the agent's
// clearance isn't "high", so the answer is Deny.
constexpr std::string_view kPolicies = R"(
@id("agents-may-search")
permit (principal in Team::"research", action == Action::"call_tool", resource is Tool)
when { resource.risk == "low" && context.tokens_used < 10000 };

@id("no-exfiltration")
forbid (principal, action, resource == Tool::"http_post")
unless { principal.clearance == "high" };
)";

// The parents entry puts a1 in Team::"research", which the permit's "principal in" test needs.
// Both tools have low risk, so only the token count and the forbid can separate their outcomes.
constexpr std::string_view kEntities = R"([
  {"uid": {"type": "Agent", "id": "a1"}, "attrs": {"clearance": "low"},
   "parents": [{"type": "Team", "id": "research"}]},
  {"uid": {"type": "Team", "id": "research"}, "attrs": {}, "parents": []},
  {"uid": {"type": "Tool", "id": "web_search"}, "attrs": {"risk": "low"}, "parents": []},
  {"uid": {"type": "Tool", "id": "http_post"}, "attrs": {"risk": "low"}, "parents": []}
])";

using halvern::cedar::EntityUid;

// Returns 0 for Allow and Deny alike, and 1 only when the context or the request can't be built.
int decide(const halvern::cedar::PolicySet& policies, const halvern::cedar::Entities& entities,
           std::string_view tool, std::string_view context_json) {
  auto context = halvern::cedar::context_from_json(context_json);
  // The comma operator discards the fprintf count, so the function returns 1.
  if (!context) return std::fprintf(stderr, "context: %s\n", context.error().to_string().c_str()), 1;
  auto request = halvern::cedar::Request::make(*EntityUid::make("Agent", "a1"),
                                               *EntityUid::make("Action", "call_tool"),
                                               *EntityUid::make("Tool", tool), std::move(*context));
  if (!request) return std::fprintf(stderr, "request: %s\n", request.error().to_string().c_str()), 1;

  const auto response = halvern::cedar::is_authorized(*request, policies, entities);
  std::string reasons;
  // A separator goes before each id but the first. With no policy behind the decision the list
  // stays empty and prints as [].
  for (const auto& id : response.reasons) reasons += (reasons.empty() ? "" : ", ") + id;
  // A string_view need not end in a null byte, so its length is passed explicitly, as the int that
  // printf expects.
  std::printf("Agent::\"a1\" calls Tool::\"%.*s\" with %.*s -> %s [%s]\n", static_cast<int>(tool.size()),
              tool.data(), static_cast<int>(context_json.size()), context_json.data(),
              response.decision == halvern::cedar::Decision::Allow ? "Allow" : "Deny", reasons.c_str());
  return 0;
}

// An answer of any content is printed and counts as success; only an error result returns 1.
int attenuate(std::string_view requested) {
  constexpr std::string_view parent =
      R"({"allowed_tools":["web_search","summarize"],"allowed_resources":[{"matcher":"docs/*"}],)"
      R"("allowed_intents":["research"],"max_depth":2,"time_budget_seconds":600,"depth":0})";
  auto answer = halvern::attenuate_scope(parent, requested);
  if (!answer) return std::fprintf(stderr, "%s\n", answer.error().message.c_str()), 1;
  std::printf("sub-agent asks %.*s\n  -> %s\n", static_cast<int>(requested.size()), requested.data(),
              answer->c_str());
  return 0;
}

}  // namespace

int main() {
  auto policies = halvern::cedar::PolicySet::parse(kPolicies);
  if (!policies) return std::fprintf(stderr, "policies: %s\n", policies.error().to_string().c_str()), 1;
  auto entities = halvern::cedar::entities_from_json(kEntities);
  if (!entities) return std::fprintf(stderr, "entities: %s\n", entities.error().to_string().c_str()), 1;

  std::puts("== Cedar decisions");
  int failures = 0;
  failures += decide(*policies, *entities, "web_search", R"({"tokens_used": 1200})");
  // 25000 isn't below 10000, so the permit doesn't apply and the call is denied by default,
  // without the forbid.
  failures += decide(*policies, *entities, "web_search", R"({"tokens_used": 25000})");
  failures += decide(*policies, *entities, "http_post", R"({"tokens_used": 10})");

  std::puts("== Scope attenuation");
  // Narrower than the parent: one of its two tools, depth 1 against 2, and 60 seconds against 600.
  failures += attenuate(R"({"allowed_tools":["web_search"],"allowed_resources":[{"matcher":"docs/*"}],)"
                        R"("allowed_intents":["research"],"max_depth":1,"time_budget_seconds":60})");
  // Wider than the parent: shell isn't among its tools, and depth 5 exceeds 2.
  failures += attenuate(R"({"allowed_tools":["shell"],"allowed_resources":[],)"
                        R"("allowed_intents":[],"max_depth":5,"time_budget_seconds":60})");
  // Summing the results lets later calls run after a failure, while one failure is still enough
  // for exit status 1.
  return failures == 0 ? 0 : 1;
}
