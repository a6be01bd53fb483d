// Approval requests: filing, the operator's approval, the intent gate's
// consume, and the bounds that keep the map from growing without limit.
#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "approvals/approval_map.h"
#include "approvals/approval_request.h"
#include "platform/clock.h"
#include "platform/json_value.h"

namespace halvern {
namespace {

// Drives the approval map through filing, approval and consumption, then through expiry, the count
// and byte limits, and concurrent use. Requests enter through create_approval_request, and the
// returned id is the handle for later get, approve and consume calls. A grant needs that order:
// consume honours an id only after approve, and only with the fingerprint it was filed with. Time
// comes from a manual clock, so expiry is tested to the nanosecond without waiting.
constexpr std::int64_t kSecond = 1'000'000'000;
constexpr UtcTime kStart{1'700'000'000, 0};

// Session, intent and execution id are left unset, so a test can set just what it needs and check
// that the rest stays absent.
NewApprovalRequest request_for(std::string resource, std::string fingerprint = "fp") {
  return NewApprovalRequest{
      .principal = "Agent::\"a1\"",
      .action = "Action::\"read\"",
      .resource = std::move(resource),
      .reason = "Intent requires human approval before proceeding",
      .fingerprint = std::move(fingerprint),
  };
}

class ApprovalMapTest : public ::testing::Test {
 protected:
  // Must stay above approvals: members are initialised in declaration order, and the map is
  // constructed from this pointer. A test moves the map's time by advancing this same clock.
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(kStart);
  ApprovalMap approvals{clock};
};

TEST_F(ApprovalMapTest, FilesAPendingRequestUnderAFreshApprId) {
  NewApprovalRequest request = request_for("Document::\"d1\"");
  request.session_id = "s1";
  const std::string id = create_approval_request(approvals, request);

  // The 5 characters of the prefix plus 36 more. The consume test relies on this length when it
  // cuts an id to 40 characters to get a near miss.
  EXPECT_EQ(id.size(), 41u);
  EXPECT_TRUE(id.starts_with("appr_"));
  const auto stored = approvals.get(id);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->id, id);
  EXPECT_EQ(stored->principal, "Agent::\"a1\"");
  // request_for sets no requester, so the principal is expected to stand in for it.
  EXPECT_EQ(stored->requested_by, "Agent::\"a1\"");
  EXPECT_EQ(stored->action, "Action::\"read\"");
  EXPECT_EQ(stored->resource, "Document::\"d1\"");
  EXPECT_EQ(stored->reason, "Intent requires human approval before proceeding");
  EXPECT_EQ(stored->fingerprint, "fp");
  EXPECT_TRUE(stored->intent.is_null());
  EXPECT_FALSE(stored->execution_id);  // never made up
  EXPECT_EQ(stored->session_id, "s1");
  EXPECT_EQ(stored->created_at, kStart);
  EXPECT_FALSE(stored->decided_by || stored->decision_note || stored->decided_at);
  EXPECT_FALSE(stored->approved);
  EXPECT_FALSE(stored->consumed);

  // The same request again is a second, separate filing.
  const std::string second = create_approval_request(approvals, request);
  EXPECT_NE(second, id);
  EXPECT_EQ(approvals.size(), 2u);
}

TEST_F(ApprovalMapTest, ConsumeHonoursOnlyAnApprovedUnconsumedRequestWithTheSameFingerprint) {
  // Both requests carry the same resource and fingerprint, so approval is the only thing that can
  // make their outcomes differ.
  const std::string pending = create_approval_request(approvals, request_for("r", "fp-1"));
  const std::string approved = create_approval_request(approvals, request_for("r", "fp-1"));
  ASSERT_TRUE(approvals.approve(approved, "alice", "ok"));

  EXPECT_FALSE(approvals.consume("appr_unknown", "fp-1"));
  EXPECT_FALSE(approvals.consume(pending, "fp-1"));    // not approved
  EXPECT_FALSE(approvals.consume(approved, "fp-2"));   // filed for another request
  EXPECT_FALSE(approvals.consume(approved.substr(0, 40), "fp-1"));  // exact key only
  EXPECT_FALSE(approvals.get(approved)->consumed);     // refusals change nothing

  const auto honoured = approvals.consume(approved, "fp-1");
  ASSERT_TRUE(honoured);
  // The returned record already shows the consumed state, together with who decided, the note and
  // the time.
  EXPECT_TRUE(honoured->consumed);
  EXPECT_EQ(honoured->decided_by, "alice");
  EXPECT_EQ(honoured->decision_note, "ok");
  EXPECT_EQ(honoured->decided_at, kStart);
  EXPECT_FALSE(approvals.consume(approved, "fp-1"));   // one approval, one request
  EXPECT_TRUE(approvals.get(approved)->consumed);
}

TEST_F(ApprovalMapTest, ApproveDecidesOnlyOncePerPendingRequest) {
  const std::string id = create_approval_request(approvals, request_for("r"));
  EXPECT_FALSE(approvals.approve("appr_unknown"));
  EXPECT_TRUE(approvals.approve(id));
  EXPECT_FALSE(approvals.approve(id, "bob"));  // already decided
  // The first approval named nobody, so an empty decided_by proves that the refused second call
  // did not write "bob" into the record.
  EXPECT_FALSE(approvals.get(id)->decided_by);
  ASSERT_TRUE(approvals.consume(id, "fp"));
  // Consuming does not return a request to pending, so a spent approval cannot be renewed under
  // the same id.
  EXPECT_FALSE(approvals.approve(id));
}

TEST_F(ApprovalMapTest, RequestsLiveForTheirLifetimeAndThenAreGone) {
  const std::string old_id = create_approval_request(approvals, request_for("old"));
  ASSERT_TRUE(approvals.approve(old_id));
  clock->advance_nanos(kSecond);
  const std::string young_id = create_approval_request(approvals, request_for("young"));

  // With lifetime L, the old request is filed at 0 and the young one at 1 s. This step brings the
  // time to L minus 1 ns. The next nanosecond makes the old request exactly L old, which already
  // counts as expired, while the young one is 1 s short of it.
  clock->advance_nanos(approvals.limits().lifetime_seconds * kSecond - kSecond - 1);
  EXPECT_TRUE(approvals.get(old_id));  // one nanosecond short of a day

  clock->advance_nanos(1);
  EXPECT_FALSE(approvals.get(old_id));
  EXPECT_FALSE(approvals.consume(old_id, "fp"));  // an expired approval is not honoured
  EXPECT_FALSE(approvals.approve(old_id));
  EXPECT_TRUE(approvals.get(young_id));
  EXPECT_EQ(approvals.size(), 1u);  // the change above dropped it

  // The time is now L plus 1 s, so the young request is exactly L old. Filing another leaves a
  // size of 1, the new request alone.
  clock->advance_nanos(kSecond);
  (void)create_approval_request(approvals, request_for("new"));
  EXPECT_FALSE(approvals.get(young_id));
  EXPECT_EQ(approvals.size(), 1u);
}

TEST_F(ApprovalMapTest, AStreamOfRequestsStaysWithinTheCountLimitOldestDroppedFirst) {
  constexpr int kRequests = 100'000;
  // Must be below kRequests: the index kRequests - cap - 1 further down is unsigned and would wrap
  // around otherwise.
  const std::size_t cap = approvals.limits().max_requests;
  std::vector<std::string> ids;
  ids.reserve(kRequests);
  std::size_t largest = 0;
  for (int i = 0; i < kRequests; ++i) {
    ids.push_back(create_approval_request(approvals, request_for("Document::\"" + std::to_string(i) + "\"")));
    // Sampled after each filing, so even a brief overshoot of the cap would show. The clock stands
    // still here, so expiry cannot be what removes requests.
    largest = std::max(largest, approvals.size());
  }
  EXPECT_EQ(largest, cap);
  EXPECT_EQ(approvals.size(), cap);
  EXPECT_LE(approvals.estimated_bytes(), approvals.limits().max_bytes);
  EXPECT_FALSE(approvals.get(ids.front()));
  // The newest dropped request, next to the oldest kept one. If the cap were 10, indexes 99,990 to
  // 99,999 would remain and 99,989 would be gone.
  EXPECT_FALSE(approvals.get(ids[kRequests - cap - 1]));
  EXPECT_TRUE(approvals.get(ids[kRequests - cap]));
  EXPECT_TRUE(approvals.get(ids.back()));
}

TEST(ApprovalMapBytes, LargeRequestsAreDroppedToStayWithinTheByteLimit) {
  auto clock = std::make_shared<ManualClock>(kStart);
  ApprovalMap approvals(clock, ApprovalLimits{.max_bytes = 10'000});
  NewApprovalRequest large = request_for("r");
  // Four such intents alone use up the 10,000 bytes before any other field is counted, so three
  // requests fit. Of five filed, the ids at 2, 3 and 4 remain.
  large.intent = json::Value(std::string(2'500, 'x'));

  std::vector<std::string> ids;
  for (int i = 0; i < 5; ++i) ids.push_back(create_approval_request(approvals, large));
  EXPECT_LE(approvals.estimated_bytes(), 10'000u);
  EXPECT_EQ(approvals.size(), 3u);
  EXPECT_FALSE(approvals.get(ids[1]));
  EXPECT_TRUE(approvals.get(ids[2]));

  // A request larger than the whole budget is not kept, and takes the others
  // with it: the map never holds more than the budget.
  large.intent = json::Value(std::string(20'000, 'x'));
  // Filing returns an id even when the request is not kept, so an id alone does not prove that a
  // request is stored.
  const std::string huge = create_approval_request(approvals, large);
  EXPECT_FALSE(approvals.get(huge));
  EXPECT_EQ(approvals.size(), 0u);
  EXPECT_EQ(approvals.estimated_bytes(), 0u);
}

TEST(ApprovalMapConcurrency, FilingApprovingAndConsumingFromManyThreads) {
  auto clock = std::make_shared<ManualClock>(kStart);
  // The threads file 6 x 400 = 2,400 requests against a cap of 500, so eviction runs while others
  // approve and consume.
  ApprovalMap approvals(clock, ApprovalLimits{.max_requests = 500});
  constexpr int kThreads = 6;
  constexpr int kRounds = 400;
  std::atomic<int> honoured{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value because the loop changes t while earlier threads
    // still run.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        const std::string fingerprint = "fp-" + std::to_string(t);
        const std::string id = create_approval_request(approvals, request_for("r", fingerprint));
        if (approvals.approve(id) && approvals.consume(id, fingerprint)) honoured.fetch_add(1);
        // Every thread also tries to take the others' approvals; they never match.
        EXPECT_FALSE(approvals.consume(id, "fp-other"));
        // Each thread does this 8 times, moving the clock 48 seconds in total, so time changes
        // during filing but stays far short of the lifetime.
        if (i % 50 == 0) clock->advance_nanos(kSecond);
        EXPECT_LE(approvals.size(), 500u);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // An approval can be dropped by the cap between approve and consume, but
  // never honoured twice.
  EXPECT_LE(honoured.load(), kThreads * kRounds);
  // Without this the test would also pass if no approval were ever honoured.
  EXPECT_GT(honoured.load(), 0);
  EXPECT_LE(approvals.size(), 500u);
}

}  // namespace
}  // namespace halvern
