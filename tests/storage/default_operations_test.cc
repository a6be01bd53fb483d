// The default operations written once on the store interfaces, checked over
// scripted stores whose primitives answer fixed lists or fail: the defaults
// must derive their answers from the primitives and pass errors on unchanged.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "storage/agent_store.h"
#include "storage/goal_store.h"
#include "storage/policy_store.h"
#include "storage/user_store.h"
#include "store_test_support.h"

namespace halvern::store_test {
namespace {

// The one error the scripts produce. Tests compare whole errors with it, so a default that wrapped
// or replaced the error would be noticed.
const AuthzError kBackendDown(AuthzErrorKind::Database, "backend down");

// Either a fixed list of records or a failure, for every primitive.
template <typename Record>
struct Script {
  // Kept and returned in the order given, which lets a test see whether a default operation
  // reorders them.
  std::vector<Record> records;
  // Makes all() and by_id() fail whatever the records are.
  bool failing = false;

  AuthzResult<std::vector<Record>> all() const {
    if (failing) return std::unexpected(kBackendDown);
    return records;
  }
  // Compares ids exactly and returns the first match. An unknown id is a success with an empty
  // optional, so absence stays distinct from a failing backend.
  AuthzResult<std::optional<Record>> by_id(std::string_view id) const {
    if (failing) return std::unexpected(kBackendDown);
    for (const Record& record : records) {
      if (record.id == id) return record;
    }
    return std::nullopt;
  }
  // Fails regardless of the failing flag. It stands behind create and update, so a default
  // operation that tried to write would surface as an error.
  AuthzResult<Record> refuse() const { return std::unexpected(kBackendDown); }
};

// Supplies the primitives only; list_by_name, count and exists are left to the interface and are
// what the tests call.
class ScriptedPolicyStore final : public PolicyStore {
 public:
  explicit ScriptedPolicyStore(Script<Policy> script) : script_(std::move(script)) {}
  AuthzResult<std::optional<Policy>> get(std::string_view id) const override { return script_.by_id(id); }
  AuthzResult<std::vector<Policy>> list() const override { return script_.all(); }
  // Answers the same as list(), so the tests do not depend on which of the two a default operation
  // reads.
  AuthzResult<std::vector<Policy>> list_all() const override { return script_.all(); }
  AuthzResult<Policy> create(Policy) override { return script_.refuse(); }
  AuthzResult<Policy> update(Policy) override { return script_.refuse(); }
  AuthzResult<bool> remove(std::string_view) override { return false; }

 private:
  Script<Policy> script_;
};

// Leaves get_in_tenant and exists to the interface, with get answering from the script.
class ScriptedUserStore final : public UserStore {
 public:
  explicit ScriptedUserStore(Script<User> script) : script_(std::move(script)) {}
  AuthzResult<std::optional<User>> get(std::string_view id) const override { return script_.by_id(id); }
  AuthzResult<std::vector<User>> list() const override { return script_.all(); }
  AuthzResult<User> create(User) override { return script_.refuse(); }
  AuthzResult<User> update(User) override { return script_.refuse(); }
  AuthzResult<bool> remove(std::string_view) override { return false; }
  // Ignores the tenant and returns the whole script, so a result filtered by tenant cannot have
  // come from here.
  AuthzResult<std::vector<User>> list_in_tenant(std::string_view) const override { return script_.all(); }
  // The two operations by tenant UUID answer with fixed empty values and do not consult the
  // script, not even when it is set to fail.
  AuthzResult<UserPage> page_in_tenant_uuid(const Uuid&, std::uint32_t, std::uint32_t) const override {
    return UserPage{};
  }
  AuthzResult<std::optional<ScopedUser>> get_in_tenant_uuid(std::string_view, const Uuid&) const override {
    return std::nullopt;
  }

 private:
  Script<User> script_;
};

// Sets the id and the name, the two fields the policy tests select by; the rest keeps its
// defaults.
Policy named_policy(std::string id, std::string name) {
  Policy policy;
  policy.id = std::move(id);
  policy.name = std::move(name);
  return policy;
}

User tenant_user(std::string id, std::optional<std::string> tenant_id) {
  User user;
  user.id = std::move(id);
  user.tenant_id = std::move(tenant_id);
  return user;
}

TEST(PolicyStoreDefaultsTest, DeriveFromThePrimitivesKeepingTheirOrder) {
  // The ids run z, m, a, so a result of z, a shows that list order is kept: sorting by id would
  // give a, z.
  ScriptedPolicyStore store(Script<Policy>{
      {named_policy("z", "shared"), named_policy("m", "other"), named_policy("a", "shared")}});
  EXPECT_EQ(ids_in_order(ok(store.list_by_name("shared"))), (std::vector<std::string>{"z", "a"}));
  EXPECT_EQ(ok(store.count()), 3u);
  EXPECT_TRUE(ok(store.exists("m")));
  EXPECT_FALSE(ok(store.exists("q")));
}

TEST(PolicyStoreDefaultsTest, PassErrorsOnUnchanged) {
  // The second initializer sets failing, so each default operation meets the error in whichever
  // primitive it calls.
  ScriptedPolicyStore store(Script<Policy>{{}, true});
  EXPECT_EQ(store.list_by_name("x").error(), kBackendDown);
  EXPECT_EQ(store.count().error(), kBackendDown);
  EXPECT_EQ(store.exists("x").error(), kBackendDown);
}

// The user must exist and its tenant text must match exactly: T1 does not match t1, and a user
// without a tenant is not found.
TEST(UserStoreDefaultsTest, GetInTenantComparesTheTenantText) {
  ScriptedUserStore store(Script<User>{{tenant_user("u1", "t1"), tenant_user("u2", std::nullopt)}});
  struct Case {
    std::string id;
    std::string tenant;
    bool found;
  };
  for (const Case& c : std::vector<Case>{
           {"u1", "t1", true}, {"u1", "T1", false}, {"u2", "", false}, {"u3", "t1", false}}) {
    EXPECT_EQ(ok(store.get_in_tenant(c.id, c.tenant)).has_value(), c.found) << c.id << " in '" << c.tenant << "'";
  }
  // The user without a tenant is still in the store, so its miss above comes from the tenant
  // comparison and not from the id.
  EXPECT_TRUE(ok(store.exists("u2")));
}

TEST(UserStoreDefaultsTest, PassErrorsOnUnchanged) {
  ScriptedUserStore store(Script<User>{{}, true});
  EXPECT_EQ(store.get_in_tenant("u1", "t1").error(), kBackendDown);
  EXPECT_EQ(store.exists("u1").error(), kBackendDown);
}

// Leaves exists, get_shared and find_by_lookup_name to the interface.
class ScriptedAgentStore final : public AgentStore {
 public:
  explicit ScriptedAgentStore(Script<Agent> script) : script_(std::move(script)) {}
  AuthzResult<std::optional<Agent>> get(std::string_view id) const override { return script_.by_id(id); }
  // Finds nothing whatever is asked, so the matches expected from find_by_lookup_name must be
  // derived from another primitive.
  AuthzResult<std::optional<Agent>> find_in_tenant(std::string_view, const Uuid&) const override {
    return std::nullopt;
  }
  AuthzResult<std::vector<Agent>> list() const override { return script_.all(); }
  AuthzResult<Agent> create(Agent) override { return script_.refuse(); }
  AuthzResult<Agent> update(Agent) override { return script_.refuse(); }
  AuthzResult<bool> remove(std::string_view) override { return false; }
  // Both filtered lists ignore their argument and return every record.
  AuthzResult<std::vector<Agent>> list_by_owner(std::string_view) const override { return script_.all(); }
  AuthzResult<std::vector<Agent>> list_by_tenant(std::string_view) const override { return script_.all(); }

 private:
  Script<Agent> script_;
};

// Leaves exists to the interface; the remaining operations are filled in so that the class can be
// instantiated.
class ScriptedGoalStore final : public GoalStore {
 public:
  explicit ScriptedGoalStore(Script<Goal> script) : script_(std::move(script)) {}
  AuthzResult<std::optional<Goal>> get(std::string_view id) const override { return script_.by_id(id); }
  AuthzResult<std::vector<Goal>> list() const override { return script_.all(); }
  AuthzResult<std::vector<Goal>> list_all() const override { return script_.all(); }
  AuthzResult<Goal> create(Goal) override { return script_.refuse(); }
  AuthzResult<Goal> update(Goal) override { return script_.refuse(); }
  AuthzResult<bool> remove(std::string_view) override { return false; }
  AuthzResult<std::vector<Goal>> list_for_agent(std::string_view) const override { return script_.all(); }
  AuthzResult<std::vector<Goal>> list_by_status(std::string_view) const override { return script_.all(); }
  AuthzResult<std::vector<Goal>> list_active_for_agent(std::string_view) const override { return script_.all(); }
  // Reports success without changing anything, as does record_action.
  AuthzResult<void> increment_action_count(std::string_view) override { return {}; }
  AuthzResult<void> record_action(std::string_view, std::string) override { return {}; }

 private:
  Script<Goal> script_;
};

// The stores are temporaries that live until the end of each statement, long enough for the call
// and the check.
TEST(ExistsDefaultTest, AgentAndGoalStoresAskGet) {
  Agent agent;
  agent.id = "a1";
  Goal goal;
  goal.id = "g1";
  EXPECT_TRUE(ok(ScriptedAgentStore(Script<Agent>{{agent}}).exists("a1")));
  EXPECT_FALSE(ok(ScriptedAgentStore(Script<Agent>{{agent}}).exists("A1")));
  EXPECT_TRUE(ok(ScriptedGoalStore(Script<Goal>{{goal}}).exists("g1")));
  EXPECT_FALSE(ok(ScriptedGoalStore(Script<Goal>{{goal}}).exists("g2")));
  // A failing backend must yield the error and not false, or an outage would look like a missing
  // record.
  EXPECT_EQ(ScriptedAgentStore(Script<Agent>{{}, true}).exists("a1").error(), kBackendDown);
  EXPECT_EQ(ScriptedGoalStore(Script<Goal>{{}, true}).exists("g1").error(), kBackendDown);
}

TEST(GetSharedDefaultTest, AnAgentStoreSharesACopyOfWhatGetGives) {
  Agent agent;
  agent.id = "a1";
  agent.name = "worker";
  const ScriptedAgentStore store(Script<Agent>{{agent}});
  // The scripted store offers only get for a single record, so the shared pointer has to be made
  // by the default operation.
  const auto shared = ok(store.get_shared("a1"));
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(*shared, agent);
  // An unknown id gives a null pointer as a successful result, matching the empty optional from
  // get.
  EXPECT_EQ(ok(store.get_shared("a2")), nullptr);
  EXPECT_EQ(ScriptedAgentStore(Script<Agent>{{}, true}).get_shared("a1").error(), kBackendDown);
}

TEST(FindByLookupNameDefaultTest, FiltersListUpToTheLimitAndPassesErrorsOn) {
  Agent first;
  first.id = "a1";
  first.lookup_name = "bot";
  // A copy with the same lookup name and a new id, so two records match the name.
  Agent second = first;
  second.id = "a2";
  const ScriptedAgentStore store(Script<Agent>{{first, second}});
  // Two records match, so a limit of 1 cuts the result short, while a limit of 5 returns both
  // without padding or error.
  EXPECT_EQ(ok(store.find_by_lookup_name("bot", std::nullopt, 1)).size(), 1u);
  EXPECT_EQ(ok(store.find_by_lookup_name("bot", std::nullopt, 5)).size(), 2u);
  // Here a1 is an id and not a lookup name, so nothing matches.
  EXPECT_TRUE(ok(store.find_by_lookup_name("a1", std::nullopt, 5)).empty());
  EXPECT_EQ(ScriptedAgentStore(Script<Agent>{{}, true}).find_by_lookup_name("bot", std::nullopt, 2).error(),
            kBackendDown);
}

}  // namespace
}  // namespace halvern::store_test
