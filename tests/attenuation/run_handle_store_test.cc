// Run-handle store: registration, status lookups and single invalidation.
#include "attenuation/run_handle_store.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "attenuation_test_support.h"

namespace halvern {
namespace {

using testing::agent_id;
using testing::at;
using testing::handle_id;
using testing::make_handle;
using Kind = RunHandleStatus::Kind;

// Pins what a store answers about one handle at a time: its status, its invalidation record, its
// remembered owner and the registrations it refuses. A test builds handles through the shared
// helpers, changes the store, and reads the result back through the lookup methods. The clock
// moves only when a test advances it, so recorded times can be compared exactly. Table-driven
// tests make a new store for every row on the fixture's clock, so no row sees handles left by
// another.
class RunHandleStoreTest : public ::testing::Test {
 protected:
  ManualClock clock_{at("2025-01-31T12:00:00Z")};
  // Declared after clock_ because members are constructed in declaration order and this one takes
  // the clock as its argument.
  RunHandleStore store_{clock_};

  // A failed ASSERT returns from this helper only; the test body carries on with the failure
  // recorded.
  void add(std::uint64_t n, std::uint64_t parent) { ASSERT_TRUE(store_.register_handle(make_handle(n, parent))); }
};

struct StatusCase {
  std::string name;
  std::function<void(RunHandleStore&)> setup;
  Kind status;       // of handle 1
  Kind first_look;   // what get_run_handle answers (the same, but for vanished ids)
};

TEST_F(RunHandleStoreTest, StatusFollowsItsPrecedence) {
  // Returns nothing because ASSERT_TRUE expands to a plain return on failure, which a lambda with
  // a result could not compile.
  const auto live = [](RunHandleStore& s) { ASSERT_TRUE(s.register_handle(make_handle(1, 0))); };
  // Read together, the rows fix the order: invalidated beats listed unavailable, which beats live,
  // which beats degraded, which beats not found. Degradation therefore changes the answer only for
  // an id the store knows nothing about.
  const StatusCase cases[] = {
      {"never registered", [](RunHandleStore&) {}, Kind::NotFound, Kind::NotFound},
      {"never registered while degraded", [](RunHandleStore& s) { s.set_degraded(true); }, Kind::Unavailable,
       Kind::Unavailable},
      {"live", live, Kind::Live, Kind::Live},
      {"live while degraded", [&](RunHandleStore& s) { live(s); s.set_degraded(true); }, Kind::Live, Kind::Live},
      {"listed unavailable though live",
       [&](RunHandleStore& s) {
         live(s);
         s.mark_unavailable(handle_id(1));
       },
       Kind::Unavailable, Kind::Unavailable},
      {"invalidated though listed unavailable",
       [&](RunHandleStore& s) {
         live(s);
         s.mark_unavailable(handle_id(1));
         s.invalidate_run_handle(handle_id(1), InvalidationReason::OperatorKill);
       },
       Kind::Invalidated, Kind::Invalidated},
      {"invalidated without ever being registered",
       [](RunHandleStore& s) { s.invalidate_run_handle(handle_id(1), InvalidationReason::OperatorKill); },
       Kind::Invalidated, Kind::Invalidated},
  };
  for (const StatusCase& c : cases) {
    RunHandleStore store(clock_);
    c.setup(store);
    // Asked before get_run_handle, so nothing the second lookup might do can influence this
    // answer.
    EXPECT_EQ(store.run_handle_status(handle_id(1)).kind(), c.status) << c.name;
    EXPECT_EQ(store.get_run_handle(handle_id(1)).kind(), c.first_look) << c.name;
  }
}

TEST_F(RunHandleStoreTest, LiveAnswerIsAnIndependentCopy) {
  add(1, 0);
  // Held across the narrowing below. If the status shared the store's handle, its tools would
  // shrink from search and fetch to fetch alone.
  const RunHandleStatus before = store_.run_handle_status(handle_id(1));
  ASSERT_NE(before.handle(), nullptr);
  EXPECT_EQ(*before.handle(), make_handle(1, 0));

  store_.narrow_run_handle(handle_id(1), testing::live_scope({"fetch"}));
  EXPECT_EQ(before.handle()->scope.allowed_tools, (std::vector<std::string>{"search", "fetch"}));
  EXPECT_EQ(store_.run_handle_status(handle_id(1)).handle()->scope.allowed_tools, std::vector<std::string>{"fetch"});
}

TEST_F(RunHandleStoreTest, FirstInvalidationStands) {
  add(1, 0);
  store_.invalidate_run_handle(handle_id(1), InvalidationReason::OutOfScopeToolCall);
  // Five seconds pass, so a second invalidation that overwrote the first would show 12:00:05 as
  // well as the other reason.
  clock_.advance_nanos(5'000'000'000);
  store_.invalidate_run_handle(handle_id(1), InvalidationReason::TimeBudgetExceeded);

  const RunHandleStatus status = store_.run_handle_status(handle_id(1));
  ASSERT_NE(status.invalidation(), nullptr);
  EXPECT_EQ(*status.invalidation(), (Invalidation{at("2025-01-31T12:00:00Z"), InvalidationReason::OutOfScopeToolCall}));
  EXPECT_EQ(invalidation_reason_name(status.invalidation()->reason), "out_of_scope_tool_call");
}

TEST_F(RunHandleStoreTest, InvalidationRecordsTheOwnerWhenTheTenantIsAnId) {
  const Uuid tenant = *Uuid::parse("6f1c2a3e-0000-4000-8000-000000000001");
  struct Case {
    std::string name;
    std::function<void(RunHandle&)> adjust;
    std::optional<RemovedHandleOwner> owner;
  };
  // The owner is a tenant and agent pair, and the tenant may come from the id field or from text
  // that parses as a UUID. Text such as "default" yields no owner.
  const Case cases[] = {
      {"tenant id field", [&](RunHandle& h) { h.tenant_uuid = tenant; }, RemovedHandleOwner{tenant, agent_id(1)}},
      {"tenant text that is a UUID", [&](RunHandle& h) { h.tenant_id = tenant.to_string(); },
       RemovedHandleOwner{tenant, agent_id(1)}},
      {"tenant text default", [](RunHandle& h) { h.tenant_id = "default"; }, std::nullopt},
  };
  for (const Case& c : cases) {
    RunHandleStore store(clock_);
    RunHandle handle = make_handle(1, 0);
    // Adjusted before registration, since the owner is asked for only after the handle has been
    // invalidated.
    c.adjust(handle);
    ASSERT_TRUE(store.register_handle(handle));
    store.invalidate_run_handle(handle_id(1), InvalidationReason::OperatorKill);
    EXPECT_EQ(store.removed_handle_owner(handle_id(1)), c.owner) << c.name;
    // A missing owner must not stop the invalidation itself.
    EXPECT_EQ(store.run_handle_status(handle_id(1)).kind(), Kind::Invalidated) << c.name;
  }
}

TEST_F(RunHandleStoreTest, RegistrationRefusesLiveAndInvalidatedIds) {
  add(1, 0);
  EXPECT_EQ(store_.register_handle(make_handle(1, 0)), std::unexpected(RegistrationError::AlreadyLive));
  store_.invalidate_run_handle(handle_id(1), InvalidationReason::OperatorKill);
  EXPECT_EQ(store_.register_handle(make_handle(1, 0)), std::unexpected(RegistrationError::AlreadyInvalidated));
  EXPECT_EQ(store_.run_handle_status(handle_id(1)).kind(), Kind::Invalidated);
  // Handle 2 was never registered, so the state of its parent alone causes this refusal.
  EXPECT_EQ(store_.register_handle(make_handle(2, 1)), std::unexpected(RegistrationError::ParentInvalidated));
  EXPECT_TRUE(store_.register_handle(make_handle(3, 3))) << "a root may name itself as parent";
}

TEST_F(RunHandleStoreTest, KnowsSubAgentsByHandleOrMark) {
  add(1, 0);
  store_.mark_known_sub_agent(agent_id(2));
  EXPECT_TRUE(store_.is_known_sub_agent(agent_id(1)));
  EXPECT_TRUE(store_.is_known_sub_agent(agent_id(2)));
  EXPECT_FALSE(store_.is_known_sub_agent(agent_id(3)));
  store_.invalidate_run_handle(handle_id(1), InvalidationReason::OperatorKill);
  // Knowledge of an agent has to outlive the live handle it came from, so it cannot be worked out
  // from live handles alone.
  EXPECT_TRUE(store_.is_known_sub_agent(agent_id(1))) << "a sub-agent stays known after its handle ends";
}

TEST_F(RunHandleStoreTest, RootIndexNarrowedMapAndFlags) {
  add(1, 0);
  store_.mark_root_handle(handle_id(1));
  EXPECT_TRUE(store_.run_handle_index_contains(handle_id(1)));
  EXPECT_FALSE(store_.run_handle_index_contains(handle_id(2)));

  // Narrowing an id that is not live records only the narrowed scope.
  store_.narrow_run_handle(handle_id(2), testing::live_scope({}));
  EXPECT_TRUE(store_.run_handle_map_contains(handle_id(2)));
  EXPECT_EQ(store_.run_handle_status(handle_id(2)).kind(), Kind::NotFound);
  // Handle 1 is live but was never narrowed, so this map answers for narrowed scopes, not for
  // registration.
  EXPECT_FALSE(store_.run_handle_map_contains(handle_id(1)));

  EXPECT_FALSE(store_.ready()) << "a new store is not ready until its registering side says so";
  store_.set_ready(true);
  EXPECT_TRUE(store_.ready());
}

}  // namespace
}  // namespace halvern
