// Tenant texts, and finding the registered agent behind an agent id text
// through the agent store.
#include <atomic>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "authz/internal/agent_resolution.h"
#include "authz/internal/tenant_id.h"
#include "platform/str_cat.h"
#include "storage/memory_agent_store.h"

namespace halvern {
namespace {

// The tests cover two steps: parse_tenant_id turns a tenant text into an id or nothing, and
// load_agent_record finds an agent by id or else by lookup name, optionally within one tenant. The
// lookups have three outcomes that must stay apart: a record, a successful answer without a
// record, and an error, either because a name is shared or because the store failed. A memory
// store filled anew for each test serves the ordinary lookups, and a store that fails every call
// serves the last test.
constexpr std::string_view kTenantAText = "6f1c2a3e-8b7d-4c1a-9e2f-0a1b2c3d4e5f";
const Uuid kTenantA = Uuid::parse(kTenantAText).value();
// No seeded agent belongs to this tenant, so it shows what happens to a name that exists only
// elsewhere.
const Uuid kTenantB = Uuid::parse("11111111-2222-4333-8444-555555555555").value();

TEST(ParseTenantId, ReadsUuidsAndTheWordDefault) {
  // Surrounding blanks are trimmed, the ideographic space U+3000 included, and a UUID may be in
  // upper case, without hyphens, in braces or with the urn:uuid: prefix. The word default is
  // stricter: it must be in lower case and stand alone.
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
  // Shared with the last test, which compares the returned error with this one to show that it is
  // passed on unchanged.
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
  // Raised by fail(), which get and find_in_tenant go through; the other methods return the error
  // without counting. It is mutable because those two lookups are const.
  mutable std::atomic<int> calls{0};

 private:
  AuthzResult<std::optional<Agent>> fail() const {
    ++calls;
    return std::unexpected(failure());
  }
};

// All records share one display name, so a lookup that searched display names by mistake would
// find agents where the table expects none.
Agent agent(std::string id, std::string lookup_name, std::optional<std::string> tenant = std::nullopt) {
  Agent record;
  record.id = std::move(id);
  record.lookup_name = std::move(lookup_name);
  record.name = "display name";
  record.tenant_id = std::move(tenant);
  record.trust_state = AgentTrustState::Trusted;
  return record;
}

// One store for every lookup: its answers never depend on what was asked
// before.
class LoadAgentRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // twin is held by b1 in the default tenant and by b2 and b3 in tenant A, while worker exists
    // in tenant A alone. c1 has an empty lookup name, so looking up the empty text would find it
    // if empty names were searched. The loop variable is a copy, which can then be moved into the
    // store.
    for (Agent record : {agent("a1", "worker", std::string(kTenantAText)), agent("a2", "helper", "default"),
                         agent("b1", "twin", "default"), agent("b2", "twin", std::string(kTenantAText)),
                         agent("b3", "twin", std::string(kTenantAText)), agent("c1", "", "default"),
                         agent("0a6e1700-0000-4000-8000-000000000001", "planner", "default")}) {
      ASSERT_TRUE(store.create(std::move(record)));
    }
  }

  MemoryAgentStore store;
};

// Marks a table row that expects the conflict error; no seeded agent has this id.
constexpr std::string_view kAmbiguous = "ambiguous";

TEST_F(LoadAgentRecordTest, FindsByIdThenByLookupNameFromTheStoreAlone) {
  struct Case {
    std::string_view name;
    std::string_view text;
    std::optional<Uuid> tenant;
    std::optional<std::string_view> expected;  // the agent's id; kAmbiguous for the error
  };
  // An id is found whatever tenant is given, but a name is confined to the tenant. For twin, the
  // default tenant holds only b1, so that is the answer; tenant A holds b2 and b3, which is
  // ambiguous; tenant B holds none; and without a tenant all three match, which is ambiguous
  // again. The upper-case row shows that a UUID id is matched regardless of case.
  const Case cases[] = {
      {"by id", "a1", std::nullopt, "a1"},
      {"by id, whatever the tenant", "a2", kTenantA, "a2"},
      {"by id in upper case", "0A6E1700-0000-4000-8000-000000000001", std::nullopt,
       "0a6e1700-0000-4000-8000-000000000001"},
      // Regression: a name resolved only once its agent had been found by id,
      // so a registered agent named first passed for an unregistered one.
      {"by lookup name, never asked before", "planner", std::nullopt, "0a6e1700-0000-4000-8000-000000000001"},
      {"by lookup name in its tenant", "worker", kTenantA, "a1"},
      // Regression: a name no agent of the given tenant has was looked up
      // in every tenant, so a request of one tenant was decided as another
      // tenant's agent. Within the tenant it names no agent.
      {"by lookup name in another tenant", "worker", kDefaultTenant, std::nullopt},
      {"by lookup name of the tenant's own", "twin", kDefaultTenant, "b1"},
      {"shared without a tenant", "twin", std::nullopt, kAmbiguous},
      {"shared within the tenant", "twin", kTenantA, kAmbiguous},
      {"shared, none in the tenant", "twin", kTenantB, std::nullopt},
      {"the display name", "display name", std::nullopt, std::nullopt},
      {"unknown", "nobody", std::nullopt, std::nullopt},
      {"the empty text", "", std::nullopt, std::nullopt},
  };
  for (const Case& test : cases) {
    const auto found = load_agent_record(store, test.text, test.tenant);
    // A row expecting no agent holds nullopt, which is unequal to the marker, so it goes on to the
    // checks below.
    if (test.expected == kAmbiguous) {
      ASSERT_FALSE(found) << test.name;
      EXPECT_EQ(found.error(), AuthzError(AuthzErrorKind::Conflict, str_cat("Agent lookup name '", test.text,
                                                                              "' names more than one agent")))
          << test.name;
      continue;
    }
    ASSERT_TRUE(found) << test.name << ": " << found.error().message();
    // The outer value says that the lookup worked, the inner one whether an agent was found. An
    // unknown name is therefore a success holding nothing, not an error.
    EXPECT_EQ(*found ? std::optional<std::string_view>((*found)->id) : std::nullopt, test.expected) << test.name;
  }
}

TEST_F(LoadAgentRecordTest, ANameFindsTheStoresCurrentRecord) {
  Agent revoked = agent("a1", "worker", std::string(kTenantAText));
  revoked.trust_state = AgentTrustState::Revoked;
  ASSERT_TRUE(store.update(revoked));
  // A revoked agent is still found by name. The record carries its current trust state, so finding
  // an agent says nothing about whether it is trusted.
  EXPECT_EQ(load_agent_record(store, "worker", std::nullopt).value()->trust_state, AgentTrustState::Revoked);

  // After a rename the old name stops resolving at once and the new one works. An answer kept from
  // the lookup above would break this.
  ASSERT_TRUE(store.update(agent("a1", "renamed", std::string(kTenantAText))));
  EXPECT_FALSE(load_agent_record(store, "worker", std::nullopt).value());
  EXPECT_EQ(load_agent_record(store, "renamed", std::nullopt).value()->id, "a1");

  ASSERT_TRUE(store.remove("b1").value());
  EXPECT_FALSE(load_agent_record(store, "twin", kDefaultTenant).value());  // b2 and b3 remain, both elsewhere
  // Only b3 is left with this name, so the lookup without a tenant, ambiguous while several held
  // it, now has a single answer.
  ASSERT_TRUE(store.remove("b2").value());
  EXPECT_EQ(load_agent_record(store, "twin", std::nullopt).value()->id, "b3");
}

// If a store failure were read as an absent agent, a registered agent would pass for an
// unregistered one whenever the store is down.
TEST(LoadAgentRecordFailure, AFailingStoreIsAnErrorNotAnAbsentAgent) {
  FailingAgentStore store;
  // Runs the lookup once without a tenant and once within one, so both forms must report the
  // failure.
  for (const std::optional<Uuid>& tenant : {std::optional<Uuid>{}, std::optional<Uuid>{kTenantA}}) {
    const auto result = load_agent_record(store, "a1", tenant);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), FailingAgentStore::failure());
  }
  EXPECT_EQ(store.calls.load(), 2);  // each stopped at its first failure
}

}  // namespace
}  // namespace halvern
