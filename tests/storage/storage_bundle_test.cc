// The in-memory storage bundle: ten empty stores, the further store absent,
// and every store reading the clock it was given.
#include <gtest/gtest.h>

#include <memory>

#include "storage/storage_bundle.h"
#include "store_test_support.h"

namespace halvern::store_test {
namespace {

// Checks the assembled bundle from outside: each held store answers an empty query, and a record
// created through it carries the time of the supplied clock. The second test checks shared
// ownership by using a store after its bundle has gone.
TEST(StorageBundleTest, InMemoryBundleHoldsTenEmptyStores) {
  auto clock = std::make_shared<ManualClock>(at(12));
  const StorageBundle bundle = make_in_memory_storage_bundle(clock);

  // An ASSERT, because the following lines dereference these pointers and a null one would crash
  // the test.
  ASSERT_TRUE(bundle.policy_store && bundle.user_store && bundle.agent_store && bundle.goal_store &&
              bundle.pair_lists && bundle.markable_records && bundle.stamped_records &&
              bundle.expiring_records && bundle.json_values && bundle.session_store);
  EXPECT_EQ(bundle.further_store, nullptr);

  EXPECT_EQ(ok(bundle.policy_store->count()), 0u);
  EXPECT_TRUE(ok(bundle.user_store->list()).empty());
  EXPECT_TRUE(ok(bundle.agent_store->list()).empty());
  EXPECT_TRUE(ok(bundle.goal_store->list()).empty());
  EXPECT_TRUE(ok(bundle.pair_lists->list_for_pair(Uuid{}, Uuid{})).empty());
  EXPECT_TRUE(ok(bundle.markable_records->list_active()).empty());
  EXPECT_TRUE(ok(bundle.stamped_records->list_all()).empty());
  EXPECT_EQ(ok(bundle.expiring_records->stats()), ExpiringRecordStats{});
  EXPECT_EQ(ok(bundle.json_values->get("")), std::nullopt);
  EXPECT_TRUE(ok(bundle.session_store->list_recent(std::nullopt, std::nullopt)).empty());

  const ExpiringRecord record = ok(bundle.expiring_records->create(NewExpiringRecord{}));
  EXPECT_EQ(record.created_at, at(12));
  // With no lifetime given in the request, a record created at 12 expires at 20, so the default is
  // eight hours.
  EXPECT_EQ(record.expires_at, at(20));
}

TEST(StorageBundleTest, StoresOutliveTheBundleThatMadeThem) {
  std::shared_ptr<PolicyStore> policies;
  {
    const StorageBundle bundle = make_in_memory_storage_bundle();
    // Copying the pointer shares ownership, so the policy stored inside the block must still be
    // found once the bundle is destroyed.
    policies = bundle.policy_store;
    Policy policy;
    policy.id = "p1";
    ok(policies->create(policy));
  }
  EXPECT_TRUE(ok(policies->exists("p1")));
}

}  // namespace
}  // namespace halvern::store_test
