// ExpiringRecordStore behaviour, written against the interface: creation
// (ids, times, refused lifetimes), the live and active views, the indexes,
// deletion, purging and the counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/uuid.h"
#include "storage/memory_expiring_record_store.h"
#include "store_test_support.h"

namespace halvern::store_test {
namespace {

using ExpiringRecordStoreTest = StoreTest<ExpiringRecordStore>;

// Only subject, target, lifetime and tag vary between tests; the rest is fixed and mostly
// non-empty, so a field lost on the way into the store shows up in a comparison. An absent
// ttl_secs asks for the store's default lifetime, and an absent tag is not the same as the tag "".
NewExpiringRecord request(std::string subject_id, std::string target_id, std::optional<std::int64_t> ttl_secs,
                          std::optional<std::string> tag = std::nullopt) {
  RecordSubject subject{.id = std::move(subject_id), .extra_text_a = "a", .extra_list_b = {"b"}};
  subject.extra_map.emplace("k", json::Value(1));
  return NewExpiringRecord{
      .subject = std::move(subject),
      .target_id = std::move(target_id),
      .label = "label",
      .terms = RecordTerms{.extra_list_a = {"t"}, .categories = {IntentCategory::custom("review")}},
      .ttl_secs = ttl_secs,
      .tag = std::move(tag),
      .detail = "detail",
  };
}

// Absence is an ordinary answer here, not a refusal: lookups give nullopt or an empty list, mark
// and remove give false, and the bulk deletions give 0.
TEST_P(ExpiringRecordStoreTest, EmptyStoreFindsNothing) {
  EXPECT_EQ(ok(store_->get("x")), std::nullopt);
  EXPECT_TRUE(ok(store_->list()).empty());
  EXPECT_TRUE(ok(store_->list_live_for_subject("s")).empty());
  EXPECT_TRUE(ok(store_->list_active_for_target("t")).empty());
  EXPECT_TRUE(ok(store_->list_live_by_tag("")).empty());
  EXPECT_FALSE(ok(store_->mark("x")));
  EXPECT_FALSE(ok(store_->remove("x")));
  EXPECT_EQ(ok(store_->delete_for_subject("s")), 0u);
  EXPECT_EQ(ok(store_->delete_for_target("t")), 0u);
  EXPECT_EQ(ok(store_->purge_expired()), 0u);
  EXPECT_EQ(ok(store_->stats()), ExpiringRecordStats{});
}

// Subject, target, label, terms, tag and detail must come back as requested; the id, both times
// and the cleared mark come from the store, with creation time read from the test clock at 12:00.
TEST_P(ExpiringRecordStoreTest, CreateFillsIdTimesAndMark) {
  const NewExpiringRecord given = request("s1", "t1", std::nullopt, "tag");
  const ExpiringRecord created = ok(store_->create(given));

  // The canonical UUID text has 32 hex digits and 4 hyphens, 36 characters.
  EXPECT_EQ(created.id.size(), 36u);
  const std::optional<Uuid> id = Uuid::parse(created.id);
  // A fatal check, because the lines below dereference id.
  ASSERT_TRUE(id.has_value());
  // The round trip shows that the text is exactly what to_string writes, not merely something
  // parse accepts.
  EXPECT_EQ(id->to_string(), created.id);
  // The version sits in the high four bits of byte 6, so the shift drops the low four: 0x4A >> 4
  // is 4.
  EXPECT_EQ(id->bytes[6] >> 4, 4);  // version 4
  EXPECT_EQ(created.subject, given.subject);
  EXPECT_EQ(created.terms, given.terms);
  EXPECT_EQ(created.target_id, "t1");
  EXPECT_EQ(created.label, "label");
  EXPECT_EQ(created.tag, "tag");
  EXPECT_EQ(created.detail, "detail");
  EXPECT_EQ(created.note, std::nullopt);
  EXPECT_FALSE(created.marked);
  EXPECT_EQ(created.created_at, at(12));
  EXPECT_EQ(created.expires_at, at(12 + 8));  // the default 8 hours
  EXPECT_EQ(ok(store_->get(created.id)), created);
  // Creation is not idempotent: the same request given twice makes two records with different ids.
  EXPECT_NE(ok(store_->create(given)).id, created.id);
}

// The sign of the lifetime is not checked. Expiry is simply creation time plus ttl_secs, so a
// record may be stored already expired; the live view hides it, but get still finds it.
TEST_P(ExpiringRecordStoreTest, CreateTakesAnyRepresentableLifetime) {
  // The label does double duty: it names the case in failure messages and makes the subject id
  // unique.
  struct Case {
    std::string label;
    std::int64_t ttl_secs;
    UtcTime expires_at;
    bool live;
  };
  // A record is live only while its expiry lies after the clock. At 12:00 a lifetime of 0 expires
  // at 12:00 and is not live, -60 gives 11:59, and 1 gives 12:00:01, which is live.
  const std::vector<Case> cases = {
      {"zero: expired at once", 0, at(12), false},
      {"negative: expired before creation", -60, at(11, 59), false},
      {"one second", 1, at(12, 0, 1), true},
  };
  for (const Case& c : cases) {
    // A subject of its own per case keeps records of earlier cases out of the list being counted.
    const ExpiringRecord created = ok(store_->create(request("s-" + c.label, "t", c.ttl_secs)));
    EXPECT_EQ(created.expires_at, c.expires_at) << c.label;
    EXPECT_EQ(ok(store_->list_live_for_subject("s-" + c.label)).size(), c.live ? 1u : 0u) << c.label;
    // Lookup by id ignores expiry, so all three cases must be found.
    EXPECT_TRUE(ok(store_->get(created.id)).has_value()) << c.label;
  }
}

// A lifetime outside the range, or one whose expiry the time type cannot
// hold, is refused before anything is stored.
TEST_P(ExpiringRecordStoreTest, CreateRefusesUnrepresentableLifetimes) {
  // The message is compared in full, so the wording and the numbers in it are part of what the
  // store must keep.
  struct Case {
    std::string label;
    std::int64_t ttl_secs;
    std::string message;
  };
  // The messages below show this limit as 9223372036854775, which is the int64 maximum divided by
  // 1000 and rounded down. One more or one less than the limits therefore still fits in int64, and
  // kMax + 1 and -kMax - 1 cannot overflow.
  constexpr std::int64_t kMax = kMaxRecordTtlSecs;
  // Two checks are told apart. The first four lifetimes fail the range check, whose message names
  // only the lifetime; plus and minus kMax pass it and fail when added to the creation time, so
  // that message names the start as well. The int64 minimum has no positive counterpart, so a
  // range check built on the absolute value would overflow on it.
  const std::vector<Case> cases = {
      {"above the range", kMax + 1,
       "Invalid request: record time to live out of range: 9223372036854776 seconds"},
      {"below the range", -kMax - 1,
       "Invalid request: record time to live out of range: -9223372036854776 seconds"},
      {"int64 maximum", std::numeric_limits<std::int64_t>::max(),
       "Invalid request: record time to live out of range: 9223372036854775807 seconds"},
      {"int64 minimum", std::numeric_limits<std::int64_t>::min(),
       "Invalid request: record time to live out of range: -9223372036854775808 seconds"},
      {"in range but past the last representable year", kMax,
       "Invalid request: record expiry out of range: 9223372036854775 seconds after 2024-05-01T12:00:00Z"},
      {"in range but before the first representable year", -kMax,
       "Invalid request: record expiry out of range: -9223372036854775 seconds after 2024-05-01T12:00:00Z"},
  };
  for (const Case& c : cases) {
    expect_refusal(store_->create(request("s1", "t1", c.ttl_secs)), AuthzErrorKind::InvalidRequest, c.message);
  }
  // The full list, the subject lookup and the counts are each read, because a record entered in
  // just one of them before the refusal would otherwise go unnoticed.
  EXPECT_TRUE(ok(store_->list()).empty());
  EXPECT_TRUE(ok(store_->list_live_for_subject("s1")).empty());
  EXPECT_EQ(ok(store_->stats()), ExpiringRecordStats{});
}

// The middle record shares its target with the first but not its subject, so each key has to pick
// its own records and still return them in creation order.
TEST_P(ExpiringRecordStoreTest, IndexedListsKeepCreationOrderPerKey) {
  // Ids are generated, so they say nothing about order; the test keeps them in the order the
  // records were made.
  const std::string first = ok(store_->create(request("s1", "t1", 3600))).id;
  const std::string other = ok(store_->create(request("s2", "t1", 3600))).id;
  const std::string second = ok(store_->create(request("s1", "t2", 3600))).id;

  // The outer parentheses are needed because the macro would otherwise split its arguments at the
  // comma inside the braces. A one-element list, as on the next line, does without them.
  EXPECT_EQ(ids_in_order(ok(store_->list_live_for_subject("s1"))), (std::vector<std::string>{first, second}));
  EXPECT_EQ(ids_in_order(ok(store_->list_live_for_subject("s2"))), std::vector<std::string>{other});
  EXPECT_EQ(ids_in_order(ok(store_->list_active_for_target("t1"))), (std::vector<std::string>{first, other}));
  // Subject keys compare with letter case, so "S1" does not find "s1".
  EXPECT_TRUE(ok(store_->list_live_for_subject("S1")).empty());
}

// Live means not yet expired; active means live and unmarked. A mark therefore takes the record
// out of the target's active list, while the subject and tag lists, get and list keep it.
TEST_P(ExpiringRecordStoreTest, MarkLeavesTheActiveViewOnly) {
  const std::string id = ok(store_->create(request("s1", "t1", 3600, "tag"))).id;
  EXPECT_TRUE(ok(store_->mark(id)));
  // The result says whether the record exists, not whether the flag changed, so marking twice
  // gives true both times.
  EXPECT_TRUE(ok(store_->mark(id)));

  EXPECT_TRUE(ok(store_->list_active_for_target("t1")).empty());
  EXPECT_EQ(ok(store_->list_live_for_subject("s1")).size(), 1u);
  EXPECT_EQ(ok(store_->list_live_by_tag("tag")).size(), 1u);
  EXPECT_TRUE(ok(store_->get(id))->marked);
  EXPECT_EQ(ok(store_->list()).size(), 1u);

  // The record was made at 12:00 for 3600 seconds and expired at 13:00, so it is long past its
  // time at 20:00.
  clock_->set(at(20));
  EXPECT_TRUE(ok(store_->mark(id)));  // expired records are marked alike
}

// Tags match exactly, and the empty string is a tag like others: it finds the record created with
// "" but not the one created without a tag.
TEST_P(ExpiringRecordStoreTest, TagListMatchesPresentTagsOfLiveRecords) {
  ok(store_->create(request("s", "t", 3600, "")));
  ok(store_->create(request("s", "t", 3600, std::nullopt)));
  ok(store_->create(request("s", "t", 3600, "Tag")));
  // A zero lifetime expires at creation, so of the two records tagged "Tag" only the earlier one
  // is listed below.
  ok(store_->create(request("s", "t", 0, "Tag")));

  EXPECT_EQ(ok(store_->list_live_by_tag("")).size(), 1u);
  EXPECT_EQ(ok(store_->list_live_by_tag("Tag")).size(), 1u);
  EXPECT_TRUE(ok(store_->list_live_by_tag("tag")).empty());
}

// Bulk deletions count the records they really remove, so one that an earlier call already took
// must not be counted again under its target or subject.
TEST_P(ExpiringRecordStoreTest, DeletionsSkipIdsAlreadyGone) {
  const std::string gone = ok(store_->create(request("s1", "t1", 3600))).id;
  const std::string kept = ok(store_->create(request("s1", "t1", 3600))).id;
  // This record shares the subject but not the target, so it outlives delete_for_target("t1") and
  // is left for delete_for_subject.
  ok(store_->create(request("s1", "t2", 3600)));

  EXPECT_TRUE(ok(store_->remove(gone)));
  EXPECT_FALSE(ok(store_->remove(gone)));
  // The removed record was the oldest of s1, so the next oldest has to move to the front.
  EXPECT_EQ(ids_in_order(ok(store_->list_live_for_subject("s1"))).front(), kept);
  EXPECT_EQ(ids_in_order(ok(store_->list_active_for_target("t1"))), std::vector<std::string>{kept});

  // Two records were created for t1 and one is already gone, which leaves 1 to delete.
  EXPECT_EQ(ok(store_->delete_for_target("t1")), 1u);
  // Of the three records of s1, one went by id and one by target, so 1 remains.
  EXPECT_EQ(ok(store_->delete_for_subject("s1")), 1u);
  EXPECT_EQ(ok(store_->delete_for_subject("s1")), 0u);
  EXPECT_TRUE(ok(store_->list()).empty());
}

// After a purge the lookups by subject and target must forget the records too, not just the full
// list.
TEST_P(ExpiringRecordStoreTest, PurgeRemovesExpiredRecordsAndTheirIndexEntries) {
  const std::string live = ok(store_->create(request("s1", "t1", 3600))).id;
  ok(store_->create(request("s1", "t1", 60)));
  const std::string marked_expiring = ok(store_->create(request("s2", "t2", 60))).id;
  ok(store_->mark(marked_expiring));

  EXPECT_EQ(ok(store_->purge_expired()), 0u);  // nothing expired yet
  EXPECT_EQ(ok(store_->list()).size(), 3u);

  clock_->set(at(12, 1));  // the 60-second records expire exactly now
  // Both 60-second records go, the marked one included: a mark does not keep a record from being
  // purged.
  EXPECT_EQ(ok(store_->purge_expired()), 2u);
  EXPECT_EQ(ids_in_order(ok(store_->list())), std::vector<std::string>{live});
  EXPECT_EQ(ids_in_order(ok(store_->list_live_for_subject("s1"))), std::vector<std::string>{live});
  EXPECT_TRUE(ok(store_->list_live_for_subject("s2")).empty());
  // The purged record of t2 must not be found again through its target, so there is nothing left
  // to count.
  EXPECT_EQ(ok(store_->delete_for_target("t2")), 0u);
  EXPECT_EQ(ok(store_->purge_expired()), 0u);

  // A key whose records were all purged still takes new records.
  const std::string fresh = ok(store_->create(request("s2", "t2", 3600))).id;
  EXPECT_EQ(ids_in_order(ok(store_->list_live_for_subject("s2"))), std::vector<std::string>{fresh});
}

// The counts overlap: active_count takes records that are neither expired nor marked, marked_count
// ignores expiry, and expired_count ignores marks.
TEST_P(ExpiringRecordStoreTest, StatsCountEachView) {
  ok(store_->create(request("s", "t", 3600)));                      // live, unmarked
  ok(store_->mark(ok(store_->create(request("s", "t", 3600))).id));  // live, marked
  ok(store_->create(request("s", "t", 0)));                         // expired, unmarked
  EXPECT_EQ(ok(store_->stats()), (ExpiringRecordStats{.total_count = 3, .active_count = 1,
                                                      .marked_count = 1, .expired_count = 1}));

  // A lifetime of -1 expires one second before creation. Once marked, this record counts as both
  // marked and expired, so the three partial counts add up to 5 while total_count is 4.
  ok(store_->mark(ok(store_->create(request("s", "t", -1))).id));   // expired, marked
  EXPECT_EQ(ok(store_->stats()), (ExpiringRecordStats{.total_count = 4, .active_count = 1,
                                                      .marked_count = 2, .expired_count = 2}));
}

// Every test above runs once for each factory in Values, so another implementation is covered by
// adding its factory there. GoogleTest needs the generated names to be unique and free of blanks
// and punctuation.
INSTANTIATE_TEST_SUITE_P(Implementations, ExpiringRecordStoreTest,
                         testing::Values(memory_factory<ExpiringRecordStore, MemoryExpiringRecordStore>()),
                         factory_name<ExpiringRecordStore>);

}  // namespace
}  // namespace halvern::store_test
