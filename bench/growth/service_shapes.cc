// Growth shapes of the whole service: AuthzService::add_policy loading many
// policies one by one (or one large policy), AuthzService::authorize over
// many loaded policies and large or deep contexts, and the text route of the
// Python module (python/engine.cc): read the request text, then authorize_text.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "attenuation/run_handle_store.h"
#include "authz/effects/terminal_effects.h"
#include "authz/service.h"
#include "growth/shapes.h"
#include "growth/texts.h"
#include "models/authorization_json.h"
#include "models/policy_json.h"
#include "platform/json_reader.h"
#include "platform/keyed_hash_testing.h"
#include "platform/short_text.h"

namespace halvern::growth {
namespace {

const UtcTime kNow{1738324800, 0};  // 2025-01-31T12:00:00Z

// Cedar code of the i-th of many policies.
using CodeOf = std::function<std::string(std::size_t i)>;

// The agent the requests name, trusted.
Agent agent_7() {
  return Agent{.id = "agent-7",
               .lookup_name = "agent-7",
               .name = "analyst",
               .trust_level = 3,
               .tenant_id = "default",
               .allowed_tools = {"search"},
               .trust_state = AgentTrustState::Trusted};
}

// A service over fresh in-memory stores with the agent registered.
std::shared_ptr<AuthzService> new_service(const Agent& agent = agent_7()) {
  auto service = AuthzService::new_in_memory();
  if (!service) throw std::runtime_error("the service does not build: " + service.error().message());
  if (!(*service)->storage.agent_store->create(agent)) throw std::runtime_error("the agent was refused");
  return std::move(*service);
}

// count policies "<prefix>-0", "<prefix>-1", ... with the codes code_of(i).
std::vector<Policy> policies_of(std::size_t count, const CodeOf& code_of, const std::string& prefix = "policy") {
  std::vector<Policy> policies;
  policies.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string id = prefix + "-" + std::to_string(i);
    policies.push_back(Policy{.id = id, .name = id, .code = code_of(i)});
  }
  return policies;
}

// The policies every authorize shape loads besides its own: one grants the
// tool call, the others read the context and the agent.
std::vector<Policy> standing_policies() {
  static const std::string kCodes[] = {
      R"(permit(principal == Agent::"agent-7", action == Action::"invoke", resource == Tool::"search")
         when { principal.trust_level >= 2 };)",
      R"(forbid(principal, action, resource) when { context has risk_score && context.risk_score > 90 };)",
      R"(@enforcement_effect("escalate") forbid(principal, action == Action::"invoke", resource == Tool::"shell");)",
      R"(permit(principal is Agent, action == Action::"read", resource) when { context has folder };)",
  };
  return policies_of(std::size(kCodes), [](std::size_t i) { return kCodes[i]; }, "standing");
}

// A service with the standing policies and these loaded.
std::shared_ptr<AuthzService> service_with(std::vector<Policy> policies, const Agent& agent = agent_7()) {
  auto service = new_service(agent);
  std::vector<Policy> all = standing_policies();
  all.insert(all.end(), std::make_move_iterator(policies.begin()), std::make_move_iterator(policies.end()));
  for (Policy& policy : all) {
    if (auto added = service->add_policy(std::move(policy)); !added) {
      throw std::runtime_error("a policy was refused: " + added.error().message());
    }
  }
  return service;
}

}  // namespace

// --- add_policy --------------------------------------------------------------------

Shape loading_shape(const std::string& name, std::string unit, std::vector<std::size_t> sizes,
                    std::function<std::vector<Policy>(std::size_t)> policies_of_size) {
  return Shape{.name = "service_add_policy." + name,
               .size_unit = std::move(unit),
               .expected = Outcome::Accepted,
               .sizes = std::move(sizes),
               .make = [policies_of_size = std::move(policies_of_size)](std::size_t size) {
                 struct State {
                   std::vector<Policy> policies;
                   std::shared_ptr<AuthzService> service;
                   std::vector<Policy> to_load;
                 };
                 auto state = std::make_shared<State>(State{policies_of_size(size), nullptr, {}});
                 return Trial{.prepare =
                                  [state] {
                                    state->service.reset();
                                    state->service = new_service();
                                    state->to_load = state->policies;
                                  },
                              .run = [state] {
                                bool all_loaded = true;
                                for (Policy& policy : state->to_load) {
                                  all_loaded &= state->service->add_policy(std::move(policy)).has_value();
                                }
                                return all_loaded;
                              }};
               }};
}

namespace {

// size policies with the codes code_of(i).
std::function<std::vector<Policy>(std::size_t)> many(CodeOf code_of) {
  return [code_of = std::move(code_of)](std::size_t count) { return policies_of(count, code_of); };
}

// One policy with the code code_of(size).
std::function<std::vector<Policy>(std::size_t)> one(TextOf code_of) {
  return [code_of = std::move(code_of)](std::size_t size) {
    return policies_of(1, [&](std::size_t) { return code_of(size); });
  };
}

// "attr_{i}":i, a context member that context_equals(i) holds for.
std::string context_member(std::size_t i) { return "\"attr_" + std::to_string(i) + "\":" + std::to_string(i); }

std::string context_equals(std::size_t i) {
  return "context.attr_" + std::to_string(i) + " == " + std::to_string(i);
}

std::string permit_when(std::string_view condition) {
  return "permit(principal, action, resource) when { " + std::string(condition) + " };";
}

std::vector<Shape> add_policy_shapes() {
  return {
      // Each policy reads its own context attribute.
      loading_shape("distinct_context_attrs", "policies", doubling(128, kMostEntries),
                    many([](std::size_t i) { return permit_when(context_equals(i)); })),
      loading_shape("same_context_attr", "policies", doubling(128, kMostEntries),
                    many([](std::size_t i) { return permit_when("context.risk_score < " + std::to_string(i)); })),
      loading_shape("distinct_principals", "policies", doubling(128, kMostEntries), many([](std::size_t i) {
                      return "permit(principal == Agent::\"agent-" + std::to_string(i) +
                             "\", action == Action::\"invoke\", resource in Folder::\"f" + std::to_string(i) + "\");";
                    })),
      // Obligations and enforcement effects on policies of distinct attributes.
      loading_shape("effects_distinct_attrs", "policies", doubling(128, kMostEntries), many([](std::size_t i) {
                      const std::string flag = "context.flag_" + std::to_string(i);
                      if (i % 2 == 0) return "@obligate_redact(\"f" + std::to_string(i) + "\")\n" + permit_when(flag);
                      return "@enforcement_effect(\"escalate\")\nforbid(principal, action, resource) when { " + flag +
                             " };";
                    })),
      loading_shape("annotations", "annotations", doubling(1024, kMostItems), one([](std::size_t count) {
                      const auto note = [](std::size_t i) { return "@note_" + std::to_string(i) + "(\"v\")"; };
                      return joined(count, "\n", note) + "\npermit(principal, action, resource);";
                    })),
      // A field list of distinct names (each kept once, in order).
      loading_shape("redact_fields", "fields", doubling(1024, kMostItems), one([](std::size_t count) {
                      const auto field = [](std::size_t i) { return "f" + std::to_string(i); };
                      return "@obligate_redact(\"" + joined(count, ", ", field) + "\")\npermit(principal, action, resource);";
                    })),
      loading_shape("conditions", "conditions", doubling(1024, kMostItems),
                    one([](std::size_t count) { return permit_when(joined(count, " && ", context_equals)); })),
      loading_shape("long_string", "bytes", doubling(1 << 16, kMostBytes), one([](std::size_t bytes) {
                      return permit_when("context.s == \"" + std::string(bytes, 'x') + "\"");
                    })),
  };
}

// The Python module's route for add_policy: each policy's JSON text read in
// the three steps of models/policy_json.h, then loaded.
Shape loading_texts_shape() {
  return Shape{.name = "service_text.add_policy_distinct_attrs",
               .size_unit = "policies",
               .expected = Outcome::Accepted,
               .sizes = doubling(128, kMostEntries),
               .make = [](std::size_t count) {
                 struct State {
                   std::vector<std::string> texts;
                   std::shared_ptr<AuthzService> service;
                 };
                 auto state = std::make_shared<State>();
                 for (std::size_t i = 0; i < count; ++i) {
                   state->texts.push_back(R"({"id":"p)" + std::to_string(i) + R"(","name":"n","code":")" +
                                          permit_when(context_equals(i)) + "\"}");
                 }
                 return Trial{.prepare =
                                  [state] {
                                    state->service.reset();
                                    state->service = new_service();
                                  },
                              .run = [state] {
                                bool all_loaded = true;
                                for (const std::string& text : state->texts) {
                                  auto value = json::parse(text);
                                  if (!value) return false;
                                  fill_policy_defaults(*value, kNow);
                                  auto policy = policy_from_value(*value);
                                  all_loaded &= policy && state->service->add_policy(std::move(*policy)).has_value();
                                }
                                return all_loaded;
                              }};
               }};
}

// --- authorize ---------------------------------------------------------------------

// What one authorize shape decides at a size: the policies loaded besides the
// standing ones, the request's context, and the agent it names.
struct Case {
  std::vector<Policy> policies{};
  std::string context_json = "{}";
  Agent agent = agent_7();
};

AuthorizationRequest request_of(const std::string& context_json) {
  auto request = parse_authorization_request(request_text("context", context_json));
  if (!request) throw std::runtime_error("the request does not read: " + request.error().to_string());
  return std::move(*request);
}

// AuthzService::authorize of the case's request; accepted when the service
// answers (Allow or Deny), refused when it fails.
Shape authorizing_shape(const std::string& name, std::string unit, Outcome expected, std::vector<std::size_t> sizes,
                        std::function<Case(std::size_t)> case_of) {
  return Shape{.name = "service_authorize." + name,
               .size_unit = std::move(unit),
               .expected = expected,
               .sizes = std::move(sizes),
               .make = [case_of = std::move(case_of)](std::size_t size) {
                 Case decided = case_of(size);
                 auto service = service_with(std::move(decided.policies), decided.agent);
                 auto request = std::make_shared<const AuthorizationRequest>(request_of(decided.context_json));
                 return Trial{.prepare = {},
                              .run = [service, request] { return service->authorize(*request).has_value(); }};
               }};
}

// The Python module's route: read the request text (context_of(size) as its
// context), decide it, answer with the response's text.
Shape authorizing_text_shape(const std::string& name, std::string unit, Outcome expected,
                             std::vector<std::size_t> sizes, TextOf context_of) {
  return Shape{.name = "service_text." + name,
               .size_unit = std::move(unit),
               .expected = expected,
               .sizes = std::move(sizes),
               .make = [text_of = request_with("context", std::move(context_of))](std::size_t size) {
                 auto service = service_with({});
                 auto text = std::make_shared<const std::string>(text_of(size));
                 return Trial{.prepare = {}, .run = [service, text] {
                                auto request = parse_authorization_request(*text);
                                if (!request) return false;
                                std::string response;
                                auto answer = service->authorize_text(std::move(*request), response);
                                return answer.has_value();
                              }};
               }};
}

std::vector<Shape> authorize_shapes() {
  std::vector<Shape> shapes = {
      // Forbids of distinct attributes the context lacks: each fails to
      // evaluate, and the request is denied with all of them as reasons.
      authorizing_shape("policies_distinct_attrs", "policies", Outcome::Accepted, doubling(256, kMostEntries),
                        [](std::size_t count) {
                          return Case{.policies = policies_of(count,
                                                              [](std::size_t i) {
                                                                return "forbid(principal, action, resource) when { " +
                                                                       context_equals(i + 1) + " };";
                                                              }),
                                      .context_json = R"({"attr_0":0,"risk_score":12})"};
                        }),
      authorizing_shape("policies_has_attr", "policies", Outcome::Accepted, doubling(256, kMostEntries),
                        [](std::size_t count) {
                          const auto code = [](std::size_t i) {
                            return "forbid(principal, action, resource) when { context has risk_score && "
                                   "context.risk_score == " +
                                   std::to_string(1000 + i) + " };";
                          };
                          return Case{.policies = policies_of(count, code), .context_json = R"({"risk_score":12})"};
                        }),
      // A monitor-mode forbid denies and the Deny is downgraded to Allow:
      // every permit that grants the request is attached to the results.
      authorizing_shape("downgraded_permits", "permits", Outcome::Accepted, doubling(256, kMostEntries),
                        [](std::size_t count) {
                          const auto code = [](std::size_t i) {
                            return std::string(i == 0 ? R"(@enforcement_effect("observe") forbid(principal, action, resource);)"
                                                      : "permit(principal, action, resource);");
                          };
                          return Case{.policies = policies_of(count, code)};
                        }),
      // One policy of many conditions, on a context that holds them all.
      authorizing_shape("conditions", "conditions", Outcome::Accepted, doubling(1024, kMostItems),
                        [](std::size_t count) {
                          return Case{.policies = policies_of(1,
                                                              [count](std::size_t) {
                                                                return "forbid(principal, action, resource) when { " +
                                                                       joined(count, " && ", context_equals) +
                                                                       " && context.last };";
                                                              }),
                                      .context_json = R"({"last":false,)" + joined(count, ",", context_member) + "}"};
                        }),
      authorizing_shape("context_keys", "keys", Outcome::Accepted, doubling(1024, kMostEntries),
                        [](std::size_t keys) { return Case{.context_json = object_of(keys, string_item)}; }),
      // An agent record of many tools and capabilities, which the principal's
      // attributes carry.
      authorizing_shape("agent_tools", "tools", Outcome::Accepted, doubling(1024, kMostItems),
                        [](std::size_t count) {
                          Agent agent = agent_7();
                          for (std::size_t i = 0; i < count; ++i) {
                            agent.allowed_tools.push_back("tool_" + std::to_string(i));
                            agent.capabilities.push_back("capability_" + std::to_string(i));
                          }
                          const auto code = [](std::size_t) {
                            return std::string(R"(forbid(principal, action, resource) when {
                                principal has allowed_tools && principal.allowed_tools.contains("shell") };)");
                          };
                          return Case{.policies = policies_of(1, code), .agent = std::move(agent)};
                        }),
  };

  // A context built in code, nested far deeper than any text reader allows,
  // with a failing leaf at the bottom: refused without reading it all.
  shapes.push_back(Shape{.name = "service_authorize.code_context_depth_bad_decimal",
                         .size_unit = "depth",
                         .expected = Outcome::Refused,
                         .sizes = doubling(1024, 1 << 16),
                         .make = [](std::size_t depth) {
                           auto nest = json::parse(kBadCedarLeaves[0].json);
                           if (!nest) throw std::runtime_error("the leaf does not read");
                           for (std::size_t i = 0; i < depth; ++i) {
                             json::Object level;
                             level.set("a", std::move(*nest));
                             *nest = json::Value(std::move(level));
                           }
                           AuthorizationRequest request = request_of("{}");
                           request.context.as_object().set("deep", std::move(*nest));
                           auto service = service_with({});
                           auto held = std::make_shared<const AuthorizationRequest>(std::move(request));
                           return Trial{.prepare = {},
                                        .run = [service, held] { return service->authorize(*held).has_value(); }};
                         }});

  const std::string good(kGoodCedarLeaf);
  for (const BadLeaf& leaf : kBadCedarLeaves) {
    shapes.push_back(authorizing_text_shape("context_depth_" + std::string(leaf.name), "depth", Outcome::Either,
                                            depths(kDeepestJson),
                                            object_nests(kNestCopies, good, std::string(leaf.json))));
  }
  shapes.push_back(authorizing_text_shape("context_depth_ok", "depth", Outcome::Accepted, depths(kDeepestJson),
                                          object_nests(kNestCopies, good, good)));
  shapes.push_back(authorizing_text_shape("context_keys", "keys", Outcome::Accepted, doubling(1024, kMostEntries),
                                          object_of_size([](std::size_t i) {
                                            return i % 2 ? std::string(kGoodCedarLeaf) : number_item(i);
                                          })));
  shapes.push_back(authorizing_text_shape("long_escapes", "bytes", Outcome::Accepted, doubling(1 << 16, kMostBytes),
                                          member("s", escaped_string())));
  // An intent that lists many expected actions, the request's last.
  shapes.push_back(Shape{.name = "service_text.intent_expected_actions",
                         .size_unit = "actions",
                         .expected = Outcome::Accepted,
                         .sizes = doubling(1024, kMostItems),
                         .make = [](std::size_t count) {
                           auto service = service_with({});
                           const auto action = [count](std::size_t i) {
                             return i + 1 == count ? std::string(R"("Action::\"invoke\"")") : string_item(i);
                           };
                           auto text = std::make_shared<const std::string>(request_with_members(
                               R"("context":{},"intent":{"objective":"o","category":"research","expected_actions":[)" +
                               joined(count, ",", action) + "]}"));
                           return Trial{.prepare = {}, .run = [service, text] {
                                          auto request = parse_authorization_request(*text);
                                          std::string response;
                                          return request &&
                                                 service->authorize_text(std::move(*request), response).has_value();
                                        }};
                         }});
  shapes.push_back(loading_texts_shape());
  return shapes;
}

// --- chosen names and churn --------------------------------------------------------

// count distinct context attribute names whose hashes under spread_text_hash
// (the unkeyed hash these tables start with) agree in their low 13 bits:
// under it, they fall into one or two probe runs of a table of up to 8,192
// of them. 8,192 tries per name, so each count's names are crafted once per
// process and kept.
std::vector<std::string> colliding_names(std::size_t count) {
  static std::map<std::size_t, std::vector<std::string>> crafted;
  if (const auto kept = crafted.find(count); kept != crafted.end()) return kept->second;
  return crafted[count] = keyed_hash_testing::colliding_texts(
             "c", count, 13, [](std::string_view text) { return spread_text_hash(text); });
}

// count plain names: attr_0, attr_1, ...
std::vector<std::string> plain_names(std::size_t count) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < count; ++i) names.push_back("attr_" + std::to_string(i));
  return names;
}

// Many permits, each reading one context name of names_of(2 * size), and a
// request with as many others. With chosen names, the evaluator's tables of
// context names turn keyed once a probe run passes its bound, so the names
// spread whatever the unkeyed hash made of them; the plain names are their
// twin, to compare with.
Shape context_names_shape(const std::string& name, std::function<std::vector<std::string>(std::size_t)> names_of) {
  return authorizing_shape(name, "names", Outcome::Accepted, doubling(1024, kMostEntries),
                           [names_of = std::move(names_of)](std::size_t count) {
                             const std::vector<std::string> names = names_of(2 * count);
                             const auto code = [&](std::size_t i) {
                               return "permit(principal, action, resource) when { context." + names[i] + " == 1 };";
                             };
                             const auto member = [&](std::size_t i) { return "\"" + names[count + i] + "\":1"; };
                             return Case{.policies = policies_of(count, code),
                                         .context_json = "{" + joined(count, ",", member) + "}"};
                           });
}

// A standing request after `size` cycles that each add a permit reading a
// context name of its own, decide a request holding that name (which numbers
// its attribute path) and take the permit out: the cycles keep no memory
// (churn), and the standing request costs what it did (kChurnGrowth).
Shape churn_shape() {
  return Shape{.name = "service_churn.standing_request",
               .size_unit = "cycles",
               .expected = Outcome::Accepted,
               .sizes = doubling(1024, 1 << 15),
               .make =
                   [](std::size_t cycles) {
                     auto service = service_with({});
                     churn(cycles, [&](std::size_t i) {
                       const std::string name = "churn_" + std::to_string(i);
                       Policy policy{.id = name, .name = name,
                                     .code = "permit(principal, action, resource) when { context." + name + " == 1 };"};
                       if (!service->policy_evaluator->add_policy(std::move(policy))) {
                         throw std::runtime_error("a churned policy was refused");
                       }
                       if (!service->authorize(request_of("{\"" + name + "\":1}"))) {
                         throw std::runtime_error("a churned request failed");
                       }
                       (void)service->policy_evaluator->remove_policy(name);
                     });
                     auto request = std::make_shared<const AuthorizationRequest>(
                         request_of(R"({"risk_score":12,"folder":"inbox"})"));
                     return Trial{.prepare = {},
                                  .run = [service, request] { return service->authorize(*request).has_value(); }};
                   },
               .max_growth = kChurnGrowth};
}

std::vector<Shape> chosen_and_churn_shapes() {
  Shape chosen = context_names_shape("chosen_context_names", colliding_names);
  // Crafted in the harness's process, for every pass's children to inherit.
  chosen.shared_setup = [](std::size_t count) { (void)colliding_names(2 * count); };
  return {std::move(chosen), context_names_shape("plain_context_names", plain_names), churn_shape()};
}

// A revoke of an agent that owns every handle of a chain: each handle is a
// root of the sweep, which walks the chain once, not once per root above.
std::vector<Shape> revoke_shapes() {
  const Uuid owner = Uuid::from_u128(7, 7);
  auto store = std::make_shared<std::unique_ptr<RunHandleStore>>();
  return {Shape{.name = "service_revoke.owned_chain",
                .size_unit = "handles",
                .expected = Outcome::Accepted,
                .sizes = doubling(256, kMostEntries),
                .make = [owner, store](std::size_t count) {
                  return Trial{.prepare =
                                   [owner, store, count] {
                                     *store = std::make_unique<RunHandleStore>();
                                     for (std::uint64_t n = 1; n <= count; ++n) {
                                       (void)(*store)->register_handle(
                                           RunHandle{.tenant_id = "t",
                                                     .run_handle_id = Uuid::from_u128(n, n),
                                                     .agent_id = owner,
                                                     .parent_agent_id = owner,
                                                     .parent_run_handle_id = Uuid::from_u128(n - 1, n - 1)});
                                     }
                                   },
                               .run = [owner, store, count] {
                                 return sever_agent_subtrees(**store, owner) == count;
                               }};
                }}};
}

}  // namespace

std::vector<Shape> service_shapes() {
  std::vector<Shape> shapes;
  for (auto part : {add_policy_shapes, authorize_shapes, chosen_and_churn_shapes, revoke_shapes}) {
    for (Shape& shape : part()) shapes.push_back(std::move(shape));
  }
  return shapes;
}

}  // namespace halvern::growth
