// Tenant texts, and finding the registered agent behind an agent id text
// through the agent store and the agent cache.
#include <atomic>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "authz/agent_resolution.h"
#include "authz/tenant_id.h"
#include "storage/memory_agent_store.h"

namespace halvern {
namespace {

const Uuid kTenantA = Uuid::parse("6f1c2a3e-8b7d-4c1a-9e2f-0a1b2c3d4e5f").value();

TEST(ParseTenantId, ReadsUuidsAndTheWordDefault) {
  const std::pair<std::string_view, std::optional<Uuid>> cases[] = {
      {"6f1c2a3e-8b7d-4c1a-9e2f-0a1b2c3d4e5f", kTenantA},
      {" \t6f1c2a3e-8b7d-4c1a-9e2f-0a1b2c3d4e5f\u3000", kTenantA},
      {"6F1C2A3E-8B7D-4C1A-9E2F-0A1B2C3D4E5F", kTenantA},
      {"6f1c2a3e8b7d4c1a9e2f0a1b2c3d4e5f", kTenantA},
      {"{6f1c2a3e-8b7d-4c1a-9e2f-0a1b2c3d4e5f}", kTenantA},
      {"urn:uuid:6f1c2a3e-8b7d-4c1a-9e2f-0a1b2c3d4e5f", kTenantA},
      {"default", kDefaultTenant},
      {" default ", kDefaultTenant},
      {"DEFAULT", std::nullopt},
      {"default tenant", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"tenant-1", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_tenant_id(text), expected) << text;
}

// A store whose every call fails, counting the calls.
class FailingAgentStore final : public AgentStore {
 public:
  static AuthzError failure() { return AuthzError(AuthzErrorKind::DatabaseConnection, "store down"); }
  AuthzResult<std::optional<Agent>> get(std::string_view) const override { return fail(); }
  AuthzResult<std::optional<Agent>> find_in_tenant(std::string_view, const Uuid&) const override { return fail(); }
  AuthzResult<std::vector<Agent>> list() const override { return std::unexpected(failure()); }
  AuthzResult<Agent> create(Agent) override { return std::unexpected(failure()); }
  AuthzResult<Agent> update(Agent) override { return std::unexpected(failure()); }
  AuthzResult<bool> remove(std::string_view) override { return std::unexpected(failure()); }
  AuthzResult<std::vector<Agent>> list_by_owner(std::string_view) const override {
    return std::unexpected(failure());
  }
  AuthzResult<std::vector<Agent>> list_by_tenant(std::string_view) const override {
    return std::unexpected(failure());
  }
  mutable std::atomic<int> calls{0};

 private:
  AuthzResult<std::optional<Agent>> fail() const {
    ++calls;
    return std::unexpected(failure());
  }
};

Agent agent(std::string id, std::string lookup_name, std::optional<std::string> tenant = std::nullopt) {
  Agent record;
  record.id = std::move(id);
  record.lookup_name = std::move(lookup_name);
  record.name = "display name";
  record.tenant_id = std::move(tenant);
  record.trust_state = AgentTrustState::Trusted;
  return record;
}

class LoadAgentRecordTest : public ::testing::Test {
 protected:
  std::optional<Agent> load(std::string_view text, std::optional<Uuid> tenant = std::nullopt) {
    auto result = load_agent_record(store, cache, text, tenant);
    EXPECT_TRUE(result) << text;
    return result ? *result : std::nullopt;
  }

  MemoryAgentStore store;
  AgentCache cache;
};

TEST_F(LoadAgentRecordTest, AnAgentFoundByIdMakesItsLookupNameKnownWithoutATenant) {
  ASSERT_TRUE(store.create(agent("a1", "worker")));
  EXPECT_FALSE(load("worker"));  // not yet found once: the store has no id "worker"

  EXPECT_EQ(load("a1")->id, "a1");
  EXPECT_TRUE(cache.contains("a1"));

  // The name now resolves, and to the store's current record.
  Agent revoked = agent("a1", "worker");
  revoked.trust_state = AgentTrustState::Revoked;
  ASSERT_TRUE(store.update(revoked));
  EXPECT_EQ(load("worker")->trust_state, AgentTrustState::Revoked);
  // The display name is never used for lookups.
  EXPECT_FALSE(load("display name"));
}

TEST_F(LoadAgentRecordTest, ANameTwoCachedAgentsShareResolvesToNothing) {
  ASSERT_TRUE(store.create(agent("a1", "worker")));
  ASSERT_TRUE(store.create(agent("a2", "worker")));
  ASSERT_TRUE(load("a1"));
  EXPECT_EQ(load("worker")->id, "a1");
  ASSERT_TRUE(load("a2"));
  EXPECT_FALSE(load("worker"));
}

TEST_F(LoadAgentRecordTest, WithATenantTheStoreIsSearchedByNameAndTheCacheNeverConsulted) {
  ASSERT_TRUE(store.create(agent("a1", "worker", "6f1c2a3e-8b7d-4c1a-9e2f-0a1b2c3d4e5f")));
  ASSERT_TRUE(store.create(agent("a2", "helper", "default")));
  ASSERT_TRUE(load("a2"));  // cached, in the default tenant

  EXPECT_EQ(load("worker", kTenantA)->id, "a1");
  EXPECT_TRUE(cache.contains("a1"));  // found by name, remembered
  EXPECT_FALSE(load("helper", kTenantA));  // the cache knows "helper", but a tenant was given
  EXPECT_EQ(load("helper", kDefaultTenant)->id, "a2");
  // An agent found by id comes back whatever its tenant.
  EXPECT_EQ(load("a2", kTenantA)->id, "a2");
}

TEST(LoadAgentRecordFailure, AFailingStoreIsAnErrorNotAnAbsentAgent) {
  FailingAgentStore store;
  AgentCache cache;
  for (const std::optional<Uuid>& tenant : {std::optional<Uuid>{}, std::optional<Uuid>{kTenantA}}) {
    const auto result = load_agent_record(store, cache, "a1", tenant);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), FailingAgentStore::failure());
  }
  EXPECT_EQ(store.calls.load(), 2);  // each stopped at its first failure
  EXPECT_EQ(cache.size(), 0u);
}

TEST(AgentCacheBound, ForgetsTheAgentRememberedFirst) {
  AgentCache cache(3);
  for (const char* id : {"a1", "a2", "a3"}) cache.remember(agent(id, std::string("name-") + id));
  cache.remember(agent("a1", "renamed"));  // a refresh keeps its place in line
  EXPECT_EQ(cache.id_for_lookup_name("renamed"), "a1");
  EXPECT_FALSE(cache.id_for_lookup_name("name-a1"));

  cache.remember(agent("a4", "name-a4"));
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_FALSE(cache.contains("a1"));
  EXPECT_FALSE(cache.id_for_lookup_name("renamed"));
  EXPECT_EQ(cache.id_for_lookup_name("name-a4"), "a4");

  // Forgetting one of two agents that share a name makes the name unique again.
  AgentCache pair(2);
  pair.remember(agent("b1", "twin"));
  pair.remember(agent("b2", "twin"));
  EXPECT_FALSE(pair.id_for_lookup_name("twin"));
  pair.remember(agent("b3", "other"));
  EXPECT_EQ(pair.id_for_lookup_name("twin"), "b2");

  AgentCache none(0);
  none.remember(agent("c1", "x"));
  EXPECT_EQ(none.size(), 0u);
  EXPECT_FALSE(none.id_for_lookup_name("x"));
}

}  // namespace
}  // namespace halvern
