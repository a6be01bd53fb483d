// AgentStore behaviour, written against the interface: the keyed-store
// refusals, find_in_tenant and find_by_lookup_name (by lookup_name and
// resolved tenant) and the filtered lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "storage/memory_agent_store.h"
#include "storage/record_tenant.h"
#include "store_test_support.h"

namespace halvern::store_test {
namespace {

using AgentStoreTest = StoreTest<AgentStore>;

constexpr const char* kTenantText = "5f0c6b2e-8d4a-4c1e-9b7a-3e2d1c0b9a87";
// Parsed from the same text that agents are given as tenant_id, so a lookup by this value should
// find them. The text must be a valid UUID, as the result is dereferenced unchecked.
const Uuid kTenant = *Uuid::parse(kTenantText);
// No agent in these tests belongs to this tenant, so lookups in it must come back empty.
const Uuid kOtherTenant = *Uuid::parse("11111111-2222-4333-8444-555555555555");

// Fills nested lists and optional parts as well as the plain fields, so that comparing whole
// agents, and changing a returned copy, reaches below the top level.
Agent make_agent(std::string id, std::string lookup_name, std::optional<std::string> tenant_id) {
  Agent agent;
  agent.id = std::move(id);
  agent.lookup_name = std::move(lookup_name);
  // Differs from lookup_name on purpose of the lookups: "bot" gives "display bot", so a search
  // that matched the display name would show up. It reads the member because the parameter has
  // already been moved from.
  agent.name = "display " + agent.lookup_name;
  agent.tenant_id = std::move(tenant_id);
  agent.capabilities = {"search"};
  agent.trust_state = AgentTrustState::Trusted;
  agent.pairs = {AgentPairEntry{"k", std::nullopt, "v"}};
  agent.sections = {AgentSectionEntry{"s", {"a"}, {AgentSectionItem{"i", "j", "d"}}, {}, true, "t", "u"}};
  agent.profile = AgentProfile{"detail", {"x"}, {}, std::nullopt, "four"};
  agent.opaque_block[3] = 0xAB;
  agent.opaque_word_2 = 0xDEADBEEF;
  return agent;
}

// Finding nothing is a successful answer, an empty optional, an empty list or false, and not an
// error.
TEST_P(AgentStoreTest, EmptyStoreFindsNothing) {
  EXPECT_EQ(ok(store_->get("a1")), std::nullopt);
  EXPECT_EQ(ok(store_->find_in_tenant("a1", kDefaultTenant)), std::nullopt);
  EXPECT_TRUE(ok(store_->list()).empty());
  EXPECT_TRUE(ok(store_->list_by_owner("")).empty());
  EXPECT_FALSE(ok(store_->exists("a1")));
  EXPECT_FALSE(ok(store_->remove("a1")));
}

TEST_P(AgentStoreTest, KeepsIndependentDeepCopiesAndRefusesWithoutChange) {
  const Agent original = make_agent("a1", "bot", "default");
  Agent returned = ok(store_->create(original));
  // Changes the agent that create returned, and the next line one that get returned. The stored
  // agent must still equal the original, so neither may share nested data with the store.
  returned.sections.front().items.front().first = "changed";
  ok(store_->get("a1"))->profile->first_list.clear();
  EXPECT_EQ(ok(store_->get("a1")), original);

  // The id alone decides a clash: this agent has a different lookup name and tenant and is still
  // refused.
  expect_refusal(store_->create(make_agent("a1", "other", std::nullopt)), AuthzErrorKind::EntityAlreadyExists,
                 "Entity already exists: Agent 'a1' already exists");
  expect_refusal(store_->update(make_agent("a2", "bot", std::nullopt)), AuthzErrorKind::EntityNotFound,
                 "Entity not found: Agent 'a2' not found");
  // Shows that the refused create did not overwrite a1 and that the refused update did not insert
  // a2.
  EXPECT_EQ(ok(store_->list()), std::vector<Agent>{original});

  Agent changed = original;
  changed.trust_state = AgentTrustState::Quarantined;
  EXPECT_EQ(ok(store_->update(changed)), changed);
  EXPECT_EQ(ok(store_->get("a1")), changed);
  EXPECT_TRUE(ok(store_->exists("a1")));
  EXPECT_TRUE(ok(store_->remove("a1")));
  // Removing an id that is already gone reports false instead of failing.
  EXPECT_FALSE(ok(store_->remove("a1")));
}

// An update has to put a new record in place and leave the old one untouched, because a reader may
// still hold it. The held pointer also keeps that record alive after removal.
TEST_P(AgentStoreTest, ASharedRecordIsTheStoredAgentAndStaysAsItWasWhenTheAgentChanges) {
  EXPECT_EQ(ok(store_->get_shared("a1")), nullptr);
  const Agent original = make_agent("a1", "bot", "default");
  ok(store_->create(original));
  const std::shared_ptr<const Agent> held = ok(store_->get_shared("a1"));
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(*held, original);

  Agent changed = original;
  changed.trust_state = AgentTrustState::Quarantined;
  ok(store_->update(changed));
  EXPECT_EQ(*ok(store_->get_shared("a1")), changed);
  EXPECT_TRUE(ok(store_->remove("a1")));
  EXPECT_EQ(ok(store_->get_shared("a1")), nullptr);
  // Compared after both the update and the removal, so a store that wrote into the shared record
  // would fail here.
  EXPECT_EQ(*held, original);
}

// find_in_tenant resolves the agent's tenant text (the rule itself is
// covered in record_tenant_test.cc); a few texts show that the store applies it.
TEST_P(AgentStoreTest, FindInTenantResolvesTheAgentsTenantText) {
  struct Case {
    std::string label;
    std::optional<std::string> tenant_id;
    // Empty when the text resolves to no tenant at all. An empty optional never equals a Uuid, so
    // such an agent is expected in none of the three tenants tried below.
    std::optional<Uuid> resolves_to;
  };
  // Surrounding blanks are ignored but case is not: " default " resolves to the default tenant,
  // while "DEFAULT" resolves to none.
  const std::vector<Case> cases = {
      {"absent", std::nullopt, kDefaultTenant},
      {"blank", "   ", kDefaultTenant},
      {"default with blanks", " default ", kDefaultTenant},
      {"DEFAULT in capitals", "DEFAULT", std::nullopt},
      {"urn", std::string("urn:uuid:") + kTenantText, kTenant},
  };
  for (const Case& c : cases) {
    // Each case needs its own store, since all of them create the id a1 and a second create would
    // be refused.
    auto store = GetParam().make(clock_);
    ok(store->create(make_agent("a1", "bot", c.tenant_id)));
    for (const Uuid& tenant : {kDefaultTenant, kTenant, kOtherTenant}) {
      std::optional<Agent> found = ok(store->find_in_tenant("bot", tenant));
      EXPECT_EQ(found.has_value(), c.resolves_to == tenant) << c.label << " in " << tenant.to_string();
    }
  }
}

// The match is exact: a different case, a trailing blank, the display name and the id all miss.
// Unlike the tenant text, the lookup name is not trimmed.
TEST_P(AgentStoreTest, FindInTenantMatchesLookupNameNeverName) {
  Agent agent = make_agent("a1", "lookup-bot", "default");
  agent.name = "display-bot";
  ok(store_->create(agent));

  struct Case {
    std::string lookup;
    bool found;
  };
  for (const Case& c : std::vector<Case>{{"lookup-bot", true},
                                         {"display-bot", false},
                                         {"Lookup-bot", false},
                                         {"lookup-bot ", false},
                                         {"a1", false}}) {
    EXPECT_EQ(ok(store_->find_in_tenant(c.lookup, kDefaultTenant)).has_value(), c.found) << c.lookup;
  }
}

TEST_P(AgentStoreTest, FindInTenantPicksAnAgentOfTheRightTenant) {
  // Created first, so a search that took the first agent called bot and ignored the tenant would
  // be likely to return this one for the default tenant.
  ok(store_->create(make_agent("other", "bot", kTenantText)));
  ok(store_->create(make_agent("mine-1", "bot", "default")));
  ok(store_->create(make_agent("mine-2", "bot", std::nullopt)));
  // The store accepts tenant text that resolves to nothing; the agent is then found in none of the
  // tenants asked for below.
  ok(store_->create(make_agent("broken", "bot", "not a tenant")));

  std::optional<Agent> found = ok(store_->find_in_tenant("bot", kDefaultTenant));
  ASSERT_TRUE(found.has_value());
  // Two agents fit, and which of them is returned is left open.
  EXPECT_TRUE(found->id == "mine-1" || found->id == "mine-2") << found->id;
  EXPECT_EQ(ok(store_->find_in_tenant("bot", kTenant))->id, "other");
  EXPECT_EQ(ok(store_->find_in_tenant("bot", kOtherTenant)), std::nullopt);
}

// These filters compare the raw text and resolve nothing, unlike find_in_tenant: " default" finds
// no agent, and the agent with UUID text is not listed under "default". The agent without a tenant
// appears in none of the results.
TEST_P(AgentStoreTest, FilteredListsCompareThePresentFieldAsText) {
  Agent no_fields = make_agent("none", "n", std::nullopt);
  Agent empty_fields = make_agent("empty", "e", "");
  empty_fields.owner = "";
  Agent worded = make_agent("default", "d", "default");
  worded.owner = "alice";
  Agent by_uuid = make_agent("uuid", "u", "00000000-0000-0000-0000-000000000001");
  by_uuid.owner = "Alice";
  for (const Agent& agent : {no_fields, empty_fields, worded, by_uuid}) ok(store_->create(agent));

  EXPECT_EQ(sorted_ids(ok(store_->list_by_owner("alice"))), std::vector<std::string>{"default"});
  EXPECT_EQ(sorted_ids(ok(store_->list_by_owner(""))), std::vector<std::string>{"empty"});
  EXPECT_TRUE(ok(store_->list_by_owner("ALICE")).empty());
  EXPECT_EQ(sorted_ids(ok(store_->list_by_tenant("default"))), std::vector<std::string>{"default"});
  EXPECT_EQ(sorted_ids(ok(store_->list_by_tenant(""))), std::vector<std::string>{"empty"});
  EXPECT_TRUE(ok(store_->list_by_tenant(" default")).empty());
}

// The ids of the shared records, sorted.
std::vector<std::string> named_ids(const std::vector<std::shared_ptr<const Agent>>& agents) {
  std::vector<std::string> ids;
  for (const auto& agent : agents) ids.push_back(agent->id);
  // The order of matches is not part of what is tested, so sorting makes the comparisons stable.
  std::ranges::sort(ids);
  return ids;
}

// Follows one lookup name through create, rename, a change of other fields, removal and reuse of
// an id. A store that keeps an index by lookup name must update it at each of these steps.
TEST_P(AgentStoreTest, FindByLookupNameFollowsEveryWrite) {
  using Ids = std::vector<std::string>;
  ok(store_->create(make_agent("a1", "bot", "default")));
  ok(store_->create(make_agent("a2", "bot", kTenantText)));
  ok(store_->create(make_agent("a3", "other", std::nullopt)));
  // A limit of 2 is enough to tell a single match from several.
  const auto find = [&](std::string_view name, std::optional<Uuid> tenant, std::size_t limit = 2) {
    return named_ids(ok(store_->find_by_lookup_name(name, tenant, limit)));
  };
  // Without a tenant, agents of different tenants match together.
  EXPECT_EQ(find("bot", std::nullopt), (Ids{"a1", "a2"}));
  // Only the size is checked, since either agent may be the one kept. A limit of 0 means no
  // results, not an unlimited search.
  EXPECT_EQ(find("bot", std::nullopt, 1).size(), 1u);
  EXPECT_EQ(find("bot", std::nullopt, 0), Ids{});
  EXPECT_EQ(find("bot", kDefaultTenant), Ids{"a1"});
  EXPECT_EQ(find("bot", kTenant), Ids{"a2"});
  EXPECT_EQ(find("bot", kOtherTenant), Ids{});
  EXPECT_EQ(find("other", kDefaultTenant), Ids{"a3"});  // an absent tenant text is the default tenant
  EXPECT_EQ(find("display bot", std::nullopt), Ids{});  // never the display name
  EXPECT_EQ(find("Bot", std::nullopt), Ids{});

  Agent renamed = make_agent("a1", "renamed", "default");
  ok(store_->update(renamed));
  // The old name must stop finding a1 as soon as the new one starts to.
  EXPECT_EQ(find("bot", std::nullopt), Ids{"a2"});
  EXPECT_EQ(find("renamed", std::nullopt), Ids{"a1"});
  EXPECT_EQ(ok(store_->find_in_tenant("renamed", kDefaultTenant))->id, "a1");
  EXPECT_EQ(ok(store_->find_in_tenant("bot", kDefaultTenant)), std::nullopt);

  // The lookup name stays the same this time, yet the search must return the new contents and not
  // a record kept from before the update.
  renamed.trust_state = AgentTrustState::Revoked;
  ok(store_->update(renamed));
  EXPECT_EQ(ok(store_->find_by_lookup_name("renamed", std::nullopt, 2)).front()->trust_state,
            AgentTrustState::Revoked);

  EXPECT_TRUE(ok(store_->remove("a2")));
  EXPECT_EQ(find("bot", std::nullopt), Ids{});
  // The id a2 returns under another tenant: it had kTenantText before and now has no tenant text,
  // so it must be found in the default tenant.
  ok(store_->create(make_agent("a2", "bot", std::nullopt)));
  EXPECT_EQ(find("bot", kDefaultTenant), Ids{"a2"});
}

// Runs each test above once per factory listed, so another AgentStore implementation gets the same
// checks by adding its factory here.
INSTANTIATE_TEST_SUITE_P(Implementations, AgentStoreTest,
                         testing::Values(memory_factory<AgentStore, MemoryAgentStore>()),
                         factory_name<AgentStore>);

}  // namespace
}  // namespace halvern::store_test
