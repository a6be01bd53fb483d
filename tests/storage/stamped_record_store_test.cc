// StampedRecordStore behaviour, written against the interface: the listed-
// active rule (active flag and unexpired), the newest-first full listing,
// lookup by key, unmark and touch.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "storage/memory_stamped_record_store.h"
#include "store_test_support.h"

namespace halvern::store_test {
namespace {

using StampedRecordStoreTest = StoreTest<StampedRecordStore>;

// Stores small records keyed by id and reads them back through the listings and the lookup key.
// The manual clock in the fixture decides both which records count as unexpired and which time
// unmark and touch stamp. Full listing and lookup ignore the active rule, so tests use them to
// inspect records that the active lists hide. Upserting an existing id replaces its record, stamps
// included.
StampedRecord make_record(std::string id, UtcTime sort_time = at(10), std::string subject = "s1",
                          std::optional<UtcTime> expires_at = std::nullopt) {
  StampedRecord record;
  record.id = id;
  // Derived from the id, so a test can look up a record as "key-" plus its id without keeping the
  // record.
  record.lookup_key = "key-" + id;
  record.subject_key = std::move(subject);
  record.extra_list_b = {"b"};
  record.sort_time = sort_time;
  record.expires_at = expires_at;
  return record;
}

TEST_P(StampedRecordStoreTest, EmptyStoreFindsNothing) {
  EXPECT_TRUE(ok(store_->list_all()).empty());
  EXPECT_TRUE(ok(store_->list_active()).empty());
  EXPECT_TRUE(ok(store_->list_active_for_subject("s1")).empty());
  EXPECT_EQ(ok(store_->find_by_lookup_key("key-r1")), std::nullopt);
  // Unmark reports an unknown id as false, whereas touch succeeds silently; neither creates a
  // record, as the final listing shows.
  EXPECT_FALSE(ok(store_->unmark("r1", "why")));
  ok(store_->touch("r1"));
  EXPECT_TRUE(ok(store_->list_all()).empty());
}

// Which records the active lists keep; the clock is at noon.
TEST_P(StampedRecordStoreTest, ActiveListsKeepActiveUnexpiredRecords) {
  struct Case {
    std::string id;
    // A record expiring exactly at noon is still listed and one at 11:59:59 is not. The session
    // store draws this line the other way, dropping a session that expires exactly now.
    std::optional<UtcTime> expires_at;
    bool active_flag;
    bool listed;
  };
  const std::vector<Case> cases = {
      {"never-expires", std::nullopt, true, true},
      {"expires-now", at(12), true, true},
      {"a-second-ago", at(11, 59, 59), true, false},
      {"stored-inactive", std::nullopt, false, false},
  };
  // Collected from the table's own flags, so a new row needs no second edit; sorted later to match
  // sorted_ids.
  std::vector<std::string> listed;
  for (const Case& c : cases) {
    StampedRecord record = make_record(c.id, at(10), "s1", c.expires_at);
    record.active = c.active_flag;
    ok(store_->upsert(record));
    if (c.listed) listed.push_back(c.id);
  }
  std::sort(listed.begin(), listed.end());

  EXPECT_EQ(sorted_ids(ok(store_->list_active())), listed);
  EXPECT_EQ(sorted_ids(ok(store_->list_active_for_subject("s1"))), listed);
  EXPECT_TRUE(ok(store_->list_active_for_subject("S1")).empty());
  // list_all and the key lookup still return expired and inactive records; only the active lists
  // filter them.
  EXPECT_EQ(ok(store_->list_all()).size(), cases.size());
  EXPECT_TRUE(ok(store_->find_by_lookup_key("key-a-second-ago")).has_value());
}

TEST_P(StampedRecordStoreTest, ListAllIsNewestFirst) {
  ok(store_->upsert(make_record("ten", at(10))));
  ok(store_->upsert(make_record("twelve", at(12))));
  ok(store_->upsert(make_record("eleven", at(11))));
  // A single nanosecond must put this record ahead of "twelve", so sorting by whole seconds would
  // not be enough.
  ok(store_->upsert(make_record("twelve-plus", at(12, 0, 0, 1))));

  EXPECT_EQ(ids_in_order(ok(store_->list_all())),
            (std::vector<std::string>{"twelve-plus", "twelve", "eleven", "ten"}));
}

// Neither case nor trailing blanks are folded in a lookup key.
TEST_P(StampedRecordStoreTest, FindByLookupKeyComparesExactly) {
  StampedRecord record = make_record("r1");
  record.lookup_key = "k1";
  ok(store_->upsert(record));

  EXPECT_EQ(ok(store_->find_by_lookup_key("k1")), record);
  EXPECT_EQ(ok(store_->find_by_lookup_key("K1")), std::nullopt);
  EXPECT_EQ(ok(store_->find_by_lookup_key("k1 ")), std::nullopt);
}

TEST_P(StampedRecordStoreTest, UnmarkClearsActiveAndStampsTogether) {
  ok(store_->upsert(make_record("r1")));
  EXPECT_TRUE(ok(store_->unmark("r1", "r1-reason")));

  StampedRecord unmarked = *ok(store_->find_by_lookup_key("key-r1"));
  EXPECT_FALSE(unmarked.active);
  EXPECT_EQ(unmarked.unmarked_at, at(12));
  EXPECT_EQ(unmarked.unmark_text, "r1-reason");
  EXPECT_TRUE(ok(store_->list_active()).empty());

  clock_->set(at(14));
  // Unmarking an inactive record again succeeds and overwrites both time and text, so the stamps
  // describe the latest call and not the first.
  EXPECT_TRUE(ok(store_->unmark("r1", "r2-reason")));
  unmarked = *ok(store_->find_by_lookup_key("key-r1"));
  EXPECT_EQ(unmarked.unmarked_at, at(14));
  EXPECT_EQ(unmarked.unmark_text, "r2-reason");
  EXPECT_FALSE(ok(store_->unmark("absent", "x")));
  EXPECT_EQ(ok(store_->list_all()).size(), 1u);
}

TEST_P(StampedRecordStoreTest, TouchAndUpsert) {
  ok(store_->upsert(make_record("r1")));
  ok(store_->unmark("r1", "why"));
  // Touch also works on an unmarked record.
  ok(store_->touch("r1"));
  ok(store_->touch("absent"));
  EXPECT_EQ(ok(store_->find_by_lookup_key("key-r1"))->touched_at, at(12));

  // This record has the same id but no stamps, an earlier sort time and a new text.
  StampedRecord again = make_record("r1", at(9));
  again.extra_text_c = "second";
  StampedRecord returned = ok(store_->upsert(again));
  // Changes only the caller's copy; the listing must still equal what was passed in.
  returned.extra_text_c = "changed";
  // One element equal to the new record proves replacement: the touch and unmark stamps are gone
  // and no second entry was added.
  EXPECT_EQ(ok(store_->list_all()), std::vector<StampedRecord>{again});
  // Since the replacement is active, upsert brings an unmarked record back into the active lists.
  EXPECT_EQ(sorted_ids(ok(store_->list_active())), std::vector<std::string>{"r1"});
}

INSTANTIATE_TEST_SUITE_P(Implementations, StampedRecordStoreTest,
                         testing::Values(memory_factory<StampedRecordStore, MemoryStampedRecordStore>()),
                         factory_name<StampedRecordStore>);

}  // namespace
}  // namespace halvern::store_test
