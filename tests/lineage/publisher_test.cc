// LogPublisher and CapturingPublisher.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lineage/capturing_publisher.h"
#include "lineage/publisher.h"

namespace halvern::lineage {
namespace {

// Only the execution id varies, so two decisions are expected to carry equal payloads and the
// tests tell events apart by that id.
LineageEvent decision(std::string_view execution_id) {
  return LineageEvent::policy_decision_made(execution_id, "a1", R"(Agent::"a1")", "read", "doc", "Allow");
}

// An event whose payload cannot be rendered: its time has no text form.
LineageEvent unrenderable() {
  LineageEvent event(LineageEventType::AuditRecordObserved, "e", "a");
  // The type given to the constructor decides which payload the event holds; asking std::get for
  // another alternative would throw.
  std::get<AuditRecordObserved>(event.payload).occurred_at = UtcTime{0, 2'000'000'000};
  return event;
}

TEST(LogPublisher, CountsEveryEventAlsoWhenRenderingFails) {
  // Proves the premise first: if this payload could be rendered, the count below would say nothing
  // about failures.
  ASSERT_FALSE(render_lineage_payload(unrenderable().payload).has_value());
  LogPublisher publisher;
  EXPECT_EQ(publisher.published(), 0u);
  publisher.publish(decision("e1"));
  publisher.publish(unrenderable());
  publisher.publish(decision("e2"));
  // The middle event fails to render and still counts; a counter of rendered events would stop at
  // 2.
  EXPECT_EQ(publisher.published(), 3u);
  EXPECT_EQ(publisher.name(), "log");
}

TEST(LogPublisher, TryPublishSucceedsForEveryTypeThroughTheInterface) {
  const std::shared_ptr<LineagePublisher> publisher = std::make_shared<LogPublisher>();
  for (std::size_t i = 0; i < kLineageEventTypeCount; ++i) {
    // The cast relies on the enumerators running from 0 to kLineageEventTypeCount - 1 without
    // gaps.
    const auto type = static_cast<LineageEventType>(i);
    SCOPED_TRACE(event_type_name(type));
    EXPECT_TRUE(publisher->try_publish(LineageEvent(type, "e", "a")).has_value());
  }
  EXPECT_EQ(static_cast<LogPublisher&>(*publisher).published(), kLineageEventTypeCount);
}

TEST(LogPublisher, LeavesTheEventUnchanged) {
  LineageEvent event = decision("e1");
  event.set_source(EventSource::Authz);
  // Source and matched policies are set before the copy is taken, so a publisher that cleared
  // either would fail the comparison.
  std::get<PolicyDecisionMade>(event.payload).policies_matched = {"p1"};
  const LineageEvent before = event;
  LogPublisher publisher;
  publisher.publish(event);
  EXPECT_EQ(event, before);
}

TEST(LineagePayloadText, IgnoresTheEnvelope) {
  LineageEvent first = decision("e1");
  LineageEvent second = decision("e2");
  second.set_source(EventSource::Revoke);
  second.tenant_id = "t";
  // The envelopes must really differ here, or equal texts would not show that rendering leaves
  // them out.
  ASSERT_NE(first.event_id, second.event_id);
  EXPECT_EQ(render_lineage_payload(first.payload).value(), render_lineage_payload(second.payload).value());
}

TEST(CapturingPublisher, KeepsEventsInOrderAndHandsThemOver) {
  CapturingPublisher publisher;
  publisher.publish(decision("e1"));
  ASSERT_TRUE(publisher.try_publish(LineageEvent(LineageEventType::GovernanceSubtreeSevered, "e2", "a")));
  EXPECT_EQ(publisher.event_types(),
            (std::vector{LineageEventType::PolicyDecisionMade, LineageEventType::GovernanceSubtreeSevered}));
  // take() must empty the publisher as well as return the events, hence the size check of 0 at the
  // end.
  const std::vector<LineageEvent> events = publisher.take();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].execution_id, "e1");
  EXPECT_EQ(events[1].execution_id, "e2");
  EXPECT_EQ(publisher.size(), 0u);
}

TEST(CapturingPublisher, FailingTryPublishStillKeepsTheEvent) {
  CapturingPublisher publisher;
  // The failure is only reported to the caller: the event is stored all the same. Passing
  // std::nullopt below lifts it again.
  publisher.fail_try_publish_with("consumer offline");
  const auto outcome = publisher.try_publish(decision("e1"));
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error().message, "consumer offline");
  EXPECT_EQ(publisher.size(), 1u);
  publisher.fail_try_publish_with(std::nullopt);
  EXPECT_TRUE(publisher.try_publish(decision("e2")).has_value());
}

constexpr int kThreads = 8;
constexpr int kEventsPerThread = 200;

// Publishes kEventsPerThread decisions from each of kThreads threads at once;
// each event's execution id names its thread.
void publish_from_threads(LineagePublisher& publisher) {
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop changes it while earlier threads run; the publisher
    // may be a reference because every thread is joined before this function returns.
    threads.emplace_back([&publisher, t] {
      for (int i = 0; i < kEventsPerThread; ++i) publisher.publish(decision(std::to_string(t)));
    });
  }
  // Joining also makes the threads' work visible to the caller, which reads the totals right
  // afterwards.
  for (std::thread& thread : threads) thread.join();
}

TEST(LogPublisher, ConcurrentPublishersAreAllCounted) {
  LogPublisher publisher;
  publish_from_threads(publisher);
  EXPECT_EQ(publisher.published(), static_cast<std::uint64_t>(kThreads * kEventsPerThread));
}

TEST(CapturingPublisher, ConcurrentPublishersLoseNothing) {
  CapturingPublisher publisher;
  publish_from_threads(publisher);
  const std::vector<LineageEvent> events = publisher.events();
  ASSERT_EQ(events.size(), static_cast<std::size_t>(kThreads * kEventsPerThread));
  std::vector<int> per_thread(kThreads, 0);
  // Ids run from "0" to "7" and serve as indexes. Counting per thread catches a lost event that a
  // duplicate from another thread would hide in the total of 1600.
  for (const LineageEvent& event : events) ++per_thread[std::stoi(event.execution_id)];
  for (int count : per_thread) EXPECT_EQ(count, kEventsPerThread);
}

}  // namespace
}  // namespace halvern::lineage
