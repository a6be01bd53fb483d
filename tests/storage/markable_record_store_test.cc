// MarkableRecordStore behaviour, written against the interface: the active
// rule (unmarked and unexpired), mark, touch, upsert and group deletion.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "storage/memory_markable_record_store.h"
#include "store_test_support.h"

namespace halvern::store_test {
namespace {

using MarkableRecordStoreTest = StoreTest<MarkableRecordStore>;

// By default a record is unmarked, never expires and belongs to g1 and s1, so each test spells out
// only what it varies. An absent expires_at means no expiry.
MarkableRecord make_record(std::string id, std::string group = "g1", std::string subject = "s1",
                           std::optional<UtcTime> expires_at = std::nullopt) {
  MarkableRecord record;
  record.id = std::move(id);
  record.group_key = std::move(group);
  record.subject_key = std::move(subject);
  record.extra_list_a = {"a"};
  record.extra_time_a = at(1);
  record.expires_at = expires_at;
  return record;
}

// touch reports nothing about whether the record was there, so the closing get checks that
// touching an unknown id did not create it.
TEST_P(MarkableRecordStoreTest, EmptyStoreFindsNothing) {
  EXPECT_EQ(ok(store_->get("r1")), std::nullopt);
  EXPECT_TRUE(ok(store_->list_active()).empty());
  EXPECT_TRUE(ok(store_->list_for_group("")).empty());
  EXPECT_FALSE(ok(store_->mark("r1", "why")));
  ok(store_->touch("r1"));
  EXPECT_EQ(ok(store_->delete_for_group("g1")), 0u);
  EXPECT_EQ(ok(store_->get("r1")), std::nullopt);
}

// Which records the active lists keep, by mark and expiry; the clock is at noon.
TEST_P(MarkableRecordStoreTest, ActiveListsKeepUnmarkedUnexpiredRecords) {
  // active is the expected answer; every case must appear in the unfiltered group list whatever
  // its value.
  struct Case {
    std::string id;
    std::optional<UtcTime> expires_at;
    bool marked;
    bool active;
  };
  // A record is still active at the very moment it expires: with the clock at 12:00, an expiry of
  // 12:00 is kept and 11:59:59 is not. ExpiringRecordStore draws the line the other way and treats
  // an expiry equal to now as expired.
  const std::vector<Case> cases = {
      {"never-expires", std::nullopt, false, true},
      {"an-hour-ahead", at(13), false, true},
      {"expires-now", at(12), false, true},
      {"a-second-ago", at(11, 59, 59), false, false},
      {"marked", std::nullopt, true, false},
  };
  std::vector<std::string> active_ids;
  std::vector<std::string> all_ids;
  for (const Case& c : cases) {
    MarkableRecord record = make_record(c.id, "g1", "s1", c.expires_at);
    // The mark is set on the record before upsert, which stores it as given; no call to mark is
    // needed.
    record.marked = c.marked;
    ok(store_->upsert(record));
    all_ids.push_back(c.id);
    if (c.active) active_ids.push_back(c.id);
  }
  // The cases are ordered for reading, so both lists are sorted before being compared with
  // sorted_ids.
  std::sort(active_ids.begin(), active_ids.end());
  std::sort(all_ids.begin(), all_ids.end());

  EXPECT_EQ(sorted_ids(ok(store_->list_active())), active_ids);
  EXPECT_EQ(sorted_ids(ok(store_->list_active_for_group("g1"))), active_ids);
  EXPECT_EQ(sorted_ids(ok(store_->list_active_for_subject("s1"))), active_ids);
  // Without "active" in the name the list filters by group alone and returns all five records.
  EXPECT_EQ(sorted_ids(ok(store_->list_for_group("g1"))), all_ids);
  EXPECT_TRUE(ok(store_->get("a-second-ago")).has_value());
}

// Group and subject keys differ by letter case and by trailing blanks.
TEST_P(MarkableRecordStoreTest, KeysCompareExactly) {
  ok(store_->upsert(make_record("r1", "g1", "s1")));
  // An empty group or subject is a key like the others, not a wildcard: asking for "" below finds
  // r2 and leaves out r1.
  ok(store_->upsert(make_record("r2", "", "")));

  EXPECT_TRUE(ok(store_->list_for_group("G1")).empty());
  EXPECT_TRUE(ok(store_->list_for_group("g1 ")).empty());
  EXPECT_TRUE(ok(store_->list_active_for_subject("S1")).empty());
  EXPECT_EQ(sorted_ids(ok(store_->list_for_group(""))), std::vector<std::string>{"r2"});
  EXPECT_EQ(sorted_ids(ok(store_->list_active_for_subject(""))), std::vector<std::string>{"r2"});
}

// mark sets the flag, the clock's time and the given text in one step. The record leaves the
// active lists but stays in its group.
TEST_P(MarkableRecordStoreTest, MarkSetsFlagTimeAndTextTogether) {
  ok(store_->upsert(make_record("r1")));
  EXPECT_TRUE(ok(store_->mark("r1", "r1-reason")));

  MarkableRecord marked = *ok(store_->get("r1"));
  EXPECT_TRUE(marked.marked);
  EXPECT_EQ(marked.marked_at, at(12));
  EXPECT_EQ(marked.mark_text, "r1-reason");
  EXPECT_TRUE(ok(store_->list_active()).empty());
  EXPECT_EQ(sorted_ids(ok(store_->list_for_group("g1"))), std::vector<std::string>{"r1"});

  // Marking again is accepted and overwrites, so the time and text describe the latest mark, not
  // the first.
  clock_->set(at(13));
  EXPECT_TRUE(ok(store_->mark("r1", "r2-reason")));
  marked = *ok(store_->get("r1"));
  EXPECT_EQ(marked.marked_at, at(13));
  EXPECT_EQ(marked.mark_text, "r2-reason");
  // An unknown id gives false, and the next line checks that no record was made for it.
  EXPECT_FALSE(ok(store_->mark("absent", "x")));
  EXPECT_EQ(ok(store_->get("absent")), std::nullopt);
}

// A mark does not stop touch: the marked record still gets the clock's 12:00, and an unknown id is
// passed over without creating anything.
TEST_P(MarkableRecordStoreTest, TouchStampsAnyStoredRecord) {
  MarkableRecord record = make_record("r1");
  record.marked = true;
  ok(store_->upsert(record));
  ok(store_->touch("r1"));
  ok(store_->touch("absent"));

  EXPECT_EQ(ok(store_->get("r1"))->touched_at, at(12));
  EXPECT_EQ(ok(store_->get("absent")), std::nullopt);
}

// upsert keeps nothing of the earlier record. The new one is unmarked, so r1 becomes active again,
// and it moves from g1 to g2.
TEST_P(MarkableRecordStoreTest, UpsertReplacesWholeAndCanClearAMark) {
  ok(store_->upsert(make_record("r1")));
  ok(store_->mark("r1", "why"));
  MarkableRecord second = make_record("r1", "g2", "s2");
  second.extra_text_a = "second";
  MarkableRecord returned = ok(store_->upsert(second));
  // Changes only the returned copy; the comparison with second below would fail if the store
  // shared it.
  returned.extra_text_a = "changed";

  EXPECT_EQ(ok(store_->get("r1")), second);
  EXPECT_EQ(sorted_ids(ok(store_->list_active())), std::vector<std::string>{"r1"});
  // The record has changed groups, so a lookup by its old group must no longer find it.
  EXPECT_TRUE(ok(store_->list_for_group("g1")).empty());
}

// Group deletion ignores the active rule: the plain, the expired and the marked record make 3, and
// the record in g2 stays.
TEST_P(MarkableRecordStoreTest, DeleteForGroupRemovesMarkedAndExpiredToo) {
  ok(store_->upsert(make_record("plain")));
  // An expiry of 1:00 lies eleven hours before the clock's noon.
  ok(store_->upsert(make_record("expired", "g1", "s1", at(1))));
  ok(store_->upsert(make_record("marked")));
  ok(store_->mark("marked", "why"));
  ok(store_->upsert(make_record("other", "g2")));

  EXPECT_EQ(ok(store_->delete_for_group("g1")), 3u);
  for (const char* id : {"plain", "expired", "marked"}) EXPECT_EQ(ok(store_->get(id)), std::nullopt) << id;
  EXPECT_TRUE(ok(store_->get("other")).has_value());
  EXPECT_EQ(ok(store_->delete_for_group("g1")), 0u);
}

// Running another implementation against the same rules takes one more factory in Values.
INSTANTIATE_TEST_SUITE_P(Implementations, MarkableRecordStoreTest,
                         testing::Values(memory_factory<MarkableRecordStore, MemoryMarkableRecordStore>()),
                         factory_name<MarkableRecordStore>);

}  // namespace
}  // namespace halvern::store_test
