// A service for end-to-end authorization tests: in-memory stores behind
// decorators that can fail and count reads, a capturing publisher, a manual
// clock, a counting metrics recorder, and the optional components on demand.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "authz/service.h"
#include "lineage/capturing_publisher.h"
#include "models/authorization_json.h"
#include "platform/json_reader.h"
#include "platform/json_writer.h"
#include "platform/metrics.h"
#include "storage/memory_agent_store.h"
#include "storage/memory_goal_store.h"
#include "storage/memory_session_store.h"
#include "storage/memory_user_store.h"

namespace halvern::testing_support {

// Builds a complete AuthzService whose surroundings a test can steer and inspect. TestService
// creates the clock, publisher, recorder and stores, hands them to the builder and keeps its own
// pointers to them, so a test can make a store fail or move the clock between decisions and read
// the events afterwards. The store wrappers put a failure switch, and for users, sessions and
// goals a read counter, in front of in-memory stores; work done directly on inner bypasses both.
// The free functions turn JSON text into requests, and responses or their details into text that
// is easy to compare.
inline constexpr UtcTime kNow{1'767'225'600, 0};  // 2026-01-01T00:00:00Z

// The one error that the failing stores return. It is a connection failure, which callers can tell
// from a lookup that succeeds and finds nothing.
inline AuthzError store_down() { return AuthzError(AuthzErrorKind::DatabaseConnection, "store down"); }

// Reads through to `inner` until `failing` is set; counts reads.
class SwitchableUserStore final : public UserStore {
 public:
  AuthzResult<std::optional<User>> get(std::string_view id) const override {
    // Counted before the switch is looked at, so a read that fails counts as well.
    ++reads;
    if (failing) return std::unexpected(store_down());
    return inner.get(id);
  }
  // Listing, writing and the lookups by tenant Uuid go straight to inner: they neither fail nor
  // count, so a test can still add users while failing is set.
  AuthzResult<std::vector<User>> list() const override { return inner.list(); }
  AuthzResult<User> create(User user) override { return inner.create(std::move(user)); }
  AuthzResult<User> update(User user) override { return inner.update(std::move(user)); }
  AuthzResult<bool> remove(std::string_view id) override { return inner.remove(id); }
  AuthzResult<std::vector<User>> list_in_tenant(std::string_view tenant) const override {
    return inner.list_in_tenant(tenant);
  }
  AuthzResult<std::optional<User>> get_in_tenant(std::string_view id, std::string_view tenant) const override {
    ++reads;
    if (failing) return std::unexpected(store_down());
    return inner.get_in_tenant(id, tenant);
  }
  AuthzResult<UserPage> page_in_tenant_uuid(const Uuid& tenant, std::uint32_t limit,
                                            std::uint32_t offset) const override {
    return inner.page_in_tenant_uuid(tenant, limit, offset);
  }
  AuthzResult<std::optional<ScopedUser>> get_in_tenant_uuid(std::string_view id, const Uuid& tenant) const override {
    return inner.get_in_tenant_uuid(id, tenant);
  }

  // Public, so that tests can add data directly without going through the switch or the counter.
  MemoryUserStore inner;
  // Atomic, because authorize may read the store on several threads while a test sets or checks
  // these fields.
  std::atomic<bool> failing{false};
  // Mutable, because the lookups that count are const.
  mutable std::atomic<int> reads{0};
};

// Only get obeys the switch and counts. The lists, the updates and the recording of actions reach
// inner even while failing is set, so a test can break the lookup of a session and nothing else.
class SwitchableSessionStore final : public SessionStore {
 public:
  // TestService passes the clock that the service uses too, so moving it moves the store's time
  // and the decision's together.
  explicit SwitchableSessionStore(std::shared_ptr<const Clock> clock) : inner(std::move(clock)) {}
  AuthzResult<std::optional<Session>> get(std::string_view id) const override {
    ++reads;
    if (failing) return std::unexpected(store_down());
    return inner.get(id);
  }
  AuthzResult<Session> create(Session session) override { return inner.create(std::move(session)); }
  AuthzResult<Session> update(Session session) override { return inner.update(std::move(session)); }
  AuthzResult<std::vector<Session>> list_active(std::string_view agent_id) const override {
    return inner.list_active(agent_id);
  }
  AuthzResult<std::vector<Session>> list_by_status(std::string_view status) const override {
    return inner.list_by_status(status);
  }
  AuthzResult<std::vector<Session>> list_recent(std::optional<std::string_view> agent_id,
                                                std::optional<std::uint64_t> limit) const override {
    return inner.list_recent(agent_id, limit);
  }
  AuthzResult<std::uint64_t> expire_sessions(const std::vector<std::string>& ids, UtcTime at) override {
    return inner.expire_sessions(ids, at);
  }
  AuthzResult<std::uint32_t> increment_action_count(std::string_view id) override {
    return inner.increment_action_count(id);
  }
  AuthzResult<void> record_action(SessionAction action) override { return inner.record_action(std::move(action)); }
  AuthzResult<std::vector<SessionAction>> list_actions(std::string_view session_id,
                                                       std::optional<std::uint64_t> limit) const override {
    return inner.list_actions(session_id, limit);
  }

  MemorySessionStore inner;
  std::atomic<bool> failing{false};
  mutable std::atomic<int> reads{0};
};

// As with sessions, only get fails and counts. Action counts and recorded actions still reach
// inner during a failure, so they can be checked there afterwards.
class SwitchableGoalStore final : public GoalStore {
 public:
  explicit SwitchableGoalStore(std::shared_ptr<const Clock> clock) : inner(std::move(clock)) {}
  AuthzResult<std::optional<Goal>> get(std::string_view id) const override {
    ++reads;
    if (failing) return std::unexpected(store_down());
    return inner.get(id);
  }
  AuthzResult<std::vector<Goal>> list() const override { return inner.list(); }
  AuthzResult<std::vector<Goal>> list_all() const override { return inner.list_all(); }
  AuthzResult<Goal> create(Goal goal) override { return inner.create(std::move(goal)); }
  AuthzResult<Goal> update(Goal goal) override { return inner.update(std::move(goal)); }
  AuthzResult<bool> remove(std::string_view id) override { return inner.remove(id); }
  AuthzResult<std::vector<Goal>> list_for_agent(std::string_view agent_id) const override {
    return inner.list_for_agent(agent_id);
  }
  AuthzResult<std::vector<Goal>> list_by_status(std::string_view status) const override {
    return inner.list_by_status(status);
  }
  AuthzResult<std::vector<Goal>> list_active_for_agent(std::string_view agent_id) const override {
    return inner.list_active_for_agent(agent_id);
  }
  AuthzResult<void> increment_action_count(std::string_view id) override { return inner.increment_action_count(id); }
  AuthzResult<void> record_action(std::string_view id, std::string action) override {
    return inner.record_action(id, std::move(action));
  }

  MemoryGoalStore inner;
  std::atomic<bool> failing{false};
  mutable std::atomic<int> reads{0};
};

// The three lookups, by id, by name in a tenant and by lookup name, fail together, so no other way
// to the agent stays open while failing is set. Reads are not counted here.
class SwitchableAgentStore final : public AgentStore {
 public:
  AuthzResult<std::optional<Agent>> get(std::string_view id) const override {
    if (failing) return std::unexpected(store_down());
    return inner.get(id);
  }
  AuthzResult<std::optional<Agent>> find_in_tenant(std::string_view lookup_name, const Uuid& tenant) const override {
    if (failing) return std::unexpected(store_down());
    return inner.find_in_tenant(lookup_name, tenant);
  }
  AuthzResult<std::vector<std::shared_ptr<const Agent>>> find_by_lookup_name(std::string_view lookup_name,
                                                                            const std::optional<Uuid>& tenant,
                                                                            std::size_t limit) const override {
    if (failing) return std::unexpected(store_down());
    return inner.find_by_lookup_name(lookup_name, tenant, limit);
  }
  AuthzResult<std::vector<Agent>> list() const override { return inner.list(); }
  AuthzResult<Agent> create(Agent agent) override { return inner.create(std::move(agent)); }
  AuthzResult<Agent> update(Agent agent) override { return inner.update(std::move(agent)); }
  AuthzResult<bool> remove(std::string_view id) override { return inner.remove(id); }
  AuthzResult<std::vector<Agent>> list_by_owner(std::string_view owner) const override {
    return inner.list_by_owner(owner);
  }
  AuthzResult<std::vector<Agent>> list_by_tenant(std::string_view tenant) const override {
    return inner.list_by_tenant(tenant);
  }

  MemoryAgentStore inner;
  std::atomic<bool> failing{false};
};

// With the defaults the service is built without an anomaly cache or run handles, and
// TestService's pointers to them stay null; a test that uses either must ask for it here.
struct ServiceOptions {
  bool anomaly_cache = false;
  bool run_handles = false;
  bool allow_unregistered_agents = true;
};

// One service with its test parts. The optional components start ready.
struct TestService {
  explicit TestService(ServiceOptions options = {}) {
    // The bundle supplies every store; four are then replaced by the wrappers before it goes to
    // the builder, and the rest, such as the policy store, stay plain in-memory ones.
    StorageBundle storage = make_in_memory_storage_bundle(clock);
    storage.user_store = users;
    storage.agent_store = agents;
    storage.goal_store = goals;
    storage.session_store = sessions;
    AuthzServiceBuilder builder;
    builder.clock(clock).storage(storage).publisher(publisher).metrics(metrics).allow_unregistered_agents(
        options.allow_unregistered_agents);
    // Every lookup of an environment variable finds nothing, so settings on the machine that runs
    // the tests cannot reach the service this way.
    builder.environment([](const char*) { return std::optional<std::string>(); });
    if (options.anomaly_cache) {
      // The test keeps a pointer to the same cache as the service, so it can fill it or make it
      // unready later.
      anomaly_cache = std::make_shared<AnomalyCache>(clock);
      anomaly_cache->set_ready(true);
      builder.anomaly_cache(anomaly_cache);
    }
    if (options.run_handles) {
      // The store gets the clock object and not the shared pointer. The clock member is declared
      // before run_handles and service, so it is destroyed after them.
      run_handles = std::make_shared<RunHandleStore>(*clock);
      run_handles->set_ready(true);
      builder.run_handles(run_handles);
    }
    // value throws when the build fails, so no test goes on with a null service.
    service = builder.build().value();
  }

  void add_policy(std::string id, std::string code, std::string name = "") {
    // An empty name falls back to the id, which is copied and not moved because both fields may
    // need it.
    Policy policy{.id = id, .name = name.empty() ? id : std::move(name), .code = std::move(code)};
    const auto added = service->add_policy(std::move(policy));
    // A fatal assertion only leaves this function, which is why it returns void; the calling test
    // carries on after the failure is recorded.
    ASSERT_TRUE(added) << added.error().message();
  }

  // A trusted agent with that id, registered (lookup name = id).
  Agent& add_agent(Agent agent) {
    if (agent.lookup_name.empty()) agent.lookup_name = agent.id;
    // Created through the wrapper, and value throws if the store refuses the agent.
    agents_added.push_back(agents->create(agent).value());
    // The reference lasts until the next add_agent, whose push_back may move the elements. It
    // refers to the test's own copy, so changes to it do not reach the store.
    return agents_added.back();
  }

  [[nodiscard]] AuthzResult<AuthorizationResponse> authorize(const AuthorizationRequest& request,
                                                             AuthorizeOptions options = {}) const {
    // Hands back the result unchecked, for tests that expect an error or pass options.
    return service->authorize(request, options);
  }

  // The decided response; fails the test on an error.
  [[nodiscard]] AuthorizationResponse decide(const AuthorizationRequest& request) const {
    auto response = service->authorize(request);
    EXPECT_TRUE(response) << (response ? "" : response.error().message());
    // After an error the test is already marked as failed; an empty response lets it run on
    // without dereferencing a missing value.
    return response ? std::move(*response) : AuthorizationResponse{};
  }

  // Returned by value, so the list is a snapshot that later decisions do not extend.
  [[nodiscard]] std::vector<lineage::LineageEvent> events() const { return publisher->events(); }
  // The events as published, without their fresh ids and wall-clock
  // instants: for comparing the events of two services.
  [[nodiscard]] std::vector<lineage::LineageEvent> events_without_fresh_ids() const {
    std::vector<lineage::LineageEvent> events = publisher->events();
    for (lineage::LineageEvent& event : events) {
      // Two services given the same request still differ in these two fields; with both reset, the
      // events can be compared whole.
      event.event_id.clear();
      event.occurred_at = UtcTime{};
    }
    return events;
  }

  // Must stay above goals and sessions: members are initialised in the order of declaration, and
  // both of those take this clock.
  const std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(kNow);
  const std::shared_ptr<lineage::CapturingPublisher> publisher = std::make_shared<lineage::CapturingPublisher>();
  const std::shared_ptr<metrics::CountingRecorder> metrics = std::make_shared<metrics::CountingRecorder>();
  const std::shared_ptr<SwitchableUserStore> users = std::make_shared<SwitchableUserStore>();
  const std::shared_ptr<SwitchableAgentStore> agents = std::make_shared<SwitchableAgentStore>();
  const std::shared_ptr<SwitchableGoalStore> goals = std::make_shared<SwitchableGoalStore>(clock);
  const std::shared_ptr<SwitchableSessionStore> sessions = std::make_shared<SwitchableSessionStore>(clock);
  std::shared_ptr<AnomalyCache> anomaly_cache;
  std::shared_ptr<RunHandleStore> run_handles;
  std::shared_ptr<AuthzService> service;
  std::vector<Agent> agents_added;
};

// A request read from its JSON text, as the Python module reads it.
inline AuthorizationRequest request_from(std::string_view json_text) {
  // Parsing gets a clock fixed at kNow, so any time it takes from the clock matches the start of
  // the fixture's own clock.
  auto request = parse_authorization_request(json_text, ManualClock(kNow));
  EXPECT_TRUE(request) << (request ? "" : request.error().to_string());
  // Text that does not parse fails the test and gives a default request, so the caller needs no
  // check of its own.
  return request ? std::move(*request) : AuthorizationRequest{};
}

inline std::string text_of(const json::Value& value) { return json::to_string(value); }

inline std::string response_text(const AuthorizationResponse& response) {
  return write_authorization_response(response).value();
}

// For the id a1 this gives Agent::"a1". The id is inserted without escaping, so it must not
// contain a quote or a backslash.
inline std::string agent_uid(std::string_view id) { return "Agent::\"" + std::string(id) + "\""; }

// The details' denial_reason of a gate's refusal, else "(decided: <decision>)".
inline std::string denial_reason(const AuthorizationResponse& response) {
  // Falling back to the decision keeps a mismatch readable: a test that expects a refusal but gets
  // an Allow shows "(decided: Allow)".
  const json::Value* code = response.details.find("denial_reason");
  return code ? std::string(code->as_string()) : std::string("(decided: ") + response.decision + ")";
}

// The live run handle `id` of `agent`, spawned by `parent_agent` under
// `parent_handle` in the default tenant, granting the tool "read" until a
// minute after kNow.
inline RunHandle read_run(const Uuid& id, const Uuid& agent, const Uuid& parent_agent, const Uuid& parent_handle) {
  return RunHandle{.tenant_id = "default",
                   .scope = GrantedScope{.allowed_tools = {"read"}, .deadline = UtcTime{kNow.seconds + 60, 0}},
                   .run_handle_id = id,
                   .agent_id = agent,
                   .parent_agent_id = parent_agent,
                   .parent_run_handle_id = parent_handle};
}

// A copy of the policy_decision_made payload of an event.
inline lineage::PolicyDecisionMade decision_payload(const lineage::LineageEvent& event) {
  // std::get throws if the event carries another kind of payload. Returning a copy lets callers
  // pass an element of a temporary event list.
  return std::get<lineage::PolicyDecisionMade>(event.payload);
}

}  // namespace halvern::testing_support
