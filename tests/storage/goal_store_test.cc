// GoalStore behaviour, written against the interface: refusals, the status
// and agent lists, and the two counting operations (which saturate).
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "storage/memory_goal_store.h"
#include "store_test_support.h"

namespace halvern::store_test {
namespace {

using GoalStoreTest = StoreTest<GoalStore>;

// The ceiling of the action count, 4294967295; one more in plain uint32 arithmetic would give 0.
constexpr std::uint32_t kMaxCount = std::numeric_limits<std::uint32_t>::max();

// action_count is left at its default, and the counting test relies on that being 0. The three
// times differ from each other and lie before the clock's noon, so a time stamped by the store
// cannot be mistaken for one set here.
Goal make_goal(std::string id, std::string agent_id = "agent-1", GoalStatus status = GoalStatus::Active) {
  Goal goal;
  goal.id = std::move(id);
  goal.description = "ship the report";
  goal.status = status;
  goal.agent_id = std::move(agent_id);
  goal.category = IntentCategory{IntentCategoryKind::DataAnalysis, {}};
  // The custom category comes last because the copy test changes its text through back().
  goal.allowed_intent_categories = {IntentCategory{IntentCategoryKind::Research, {}},
                                    IntentCategory::custom("triage")};
  goal.max_actions = 10;
  goal.extra_time = at(7);
  goal.extra_text_b = "b";
  goal.actions = {"first"};
  goal.metadata = json::Value("meta");
  goal.created_at = at(8);
  goal.updated_at = at(9);
  return goal;
}

// Absent goals are reported as nullopt, an empty list or false. Only update and the two counting
// operations refuse an unknown id.
TEST_P(GoalStoreTest, EmptyStoreFindsNothing) {
  EXPECT_EQ(ok(store_->get("g1")), std::nullopt);
  EXPECT_TRUE(ok(store_->list()).empty());
  EXPECT_TRUE(ok(store_->list_all()).empty());
  EXPECT_TRUE(ok(store_->list_by_status("active")).empty());
  EXPECT_FALSE(ok(store_->exists("g1")));
  EXPECT_FALSE(ok(store_->remove("g1")));
}

// Goals go in and out by value: changing what create or get returned must not reach the stored
// goal, and a refused call must leave it as it was.
TEST_P(GoalStoreTest, KeepsIndependentCopiesAndRefusesWithoutChange) {
  const Goal original = make_goal("g1");
  Goal returned = ok(store_->create(original));
  returned.actions.push_back("changed");
  returned.allowed_intent_categories.back().custom_text = "changed";
  // This clears the actions of a temporary copy; a store that handed out its own goal would lose
  // "first" here.
  ok(store_->get("g1"))->actions.clear();
  EXPECT_EQ(ok(store_->get("g1")), original);

  // The duplicate names another agent, so an overwrite in spite of the refusal would show in the
  // list comparison below.
  expect_refusal(store_->create(make_goal("g1", "agent-2")), AuthzErrorKind::EntityAlreadyExists,
                 "Entity already exists: Goal 'g1' already exists");
  // update does not insert: an unknown id is refused, and the exists check below confirms that no
  // g2 was left behind.
  expect_refusal(store_->update(make_goal("g2")), AuthzErrorKind::EntityNotFound,
                 "Entity not found: Goal 'g2' not found");
  EXPECT_EQ(ok(store_->list()), std::vector<Goal>{original});
  EXPECT_EQ(ok(store_->list_all()), std::vector<Goal>{original});
  EXPECT_FALSE(ok(store_->exists("g2")));
}

// update neither stamps nor checks anything. The replacement keeps an updated_at of 1:00, earlier
// than its created_at of 8:00, and a count of 7 beside two actions.
TEST_P(GoalStoreTest, UpdateStoresTheGoalExactlyAsGiven) {
  ok(store_->create(make_goal("g1")));
  Goal replacement = make_goal("g1");
  replacement.action_count = 7;
  replacement.actions = {"x", "y"};
  replacement.updated_at = at(1);
  replacement.status = GoalStatus::Paused;

  EXPECT_EQ(ok(store_->update(replacement)), replacement);
  EXPECT_EQ(ok(store_->get("g1")), replacement);
  EXPECT_TRUE(ok(store_->remove("g1")));
  EXPECT_FALSE(ok(store_->remove("g1")));
}

// Each id starts with its goal's status, so the expected lists can be read off the names. Only
// active-2 belongs to the second agent.
TEST_P(GoalStoreTest, ListsSelectByStatusNameAndAgent) {
  ok(store_->create(make_goal("active-1", "agent-1", GoalStatus::Active)));
  ok(store_->create(make_goal("pending-1", "agent-1", GoalStatus::Pending)));
  ok(store_->create(make_goal("paused-1", "agent-1", GoalStatus::Paused)));
  ok(store_->create(make_goal("completed-1", "agent-1", GoalStatus::Completed)));
  ok(store_->create(make_goal("active-2", "agent-2", GoalStatus::Active)));

  struct Case {
    std::string status;
    std::vector<std::string> ids;
  };
  // Status names match exactly, so "Active" and "active " find nothing, and a name that no goal
  // holds gives an empty list instead of a refusal. Expected ids have to be written in sorted
  // order, since they are compared with sorted_ids.
  for (const Case& c : std::vector<Case>{{"active", {"active-1", "active-2"}},
                                         {"pending", {"pending-1"}},
                                         {"completed", {"completed-1"}},
                                         {"Active", {}},
                                         {"active ", {}},
                                         {"cancelled", {}},
                                         {"unknown", {}}}) {
    // The quotes make the trailing blank of "active " visible in a failure message.
    EXPECT_EQ(sorted_ids(ok(store_->list_by_status(c.status))), c.ids) << "'" << c.status << "'";
  }
  EXPECT_EQ(sorted_ids(ok(store_->list_for_agent("agent-1"))),
            (std::vector<std::string>{"active-1", "completed-1", "paused-1", "pending-1"}));
  // Both conditions apply: three goals of agent-1 drop out by status, and active-2 drops out by
  // agent.
  EXPECT_EQ(sorted_ids(ok(store_->list_active_for_agent("agent-1"))), std::vector<std::string>{"active-1"});
  EXPECT_TRUE(ok(store_->list_active_for_agent("Agent-1")).empty());
}

// record_action appends the text, adds one to the count and stamps updated_at;
// increment_action_count leaves the list alone.
TEST_P(GoalStoreTest, RecordActionAppendsCountsAndStamps) {
  ok(store_->create(make_goal("g1")));
  // Moving the clock to 13:00 keeps the expected stamp apart from the 9:00 that make_goal sets.
  clock_->set(at(13));
  for (const char* action : {"read", "write", "send"}) ok(store_->record_action("g1", action));
  ok(store_->increment_action_count("g1"));

  const Goal goal = *ok(store_->get("g1"));
  EXPECT_EQ(goal.actions, (std::vector<std::string>{"first", "read", "write", "send"}));
  // Three recorded actions and one bare increment make 4. The list also has four entries, but by
  // another route: "first" was there from the start and never counted.
  EXPECT_EQ(goal.action_count, 4u);
  EXPECT_EQ(goal.updated_at, at(13));
  EXPECT_EQ(goal.created_at, at(8));
}

// A wrap to 0 would hand a spent action budget back; the count saturates.
TEST_P(GoalStoreTest, ActionCountSaturatesInsteadOfWrapping) {
  Goal goal = make_goal("g1");
  // One below the ceiling, so the first increment reaches 4294967295 and the two calls after it
  // must stay there.
  goal.action_count = kMaxCount - 1;
  ok(store_->create(goal));

  ok(store_->increment_action_count("g1"));
  EXPECT_EQ(ok(store_->get("g1"))->action_count, kMaxCount);
  ok(store_->increment_action_count("g1"));
  // At the ceiling the call still succeeds and still appends its text; only the number stops
  // growing.
  ok(store_->record_action("g1", "one more"));

  const Goal after = *ok(store_->get("g1"));
  EXPECT_EQ(after.action_count, kMaxCount);
  EXPECT_EQ(after.actions.back(), "one more");
}

// "G1" differs from the stored id only in letter case, so it must be refused and must not count
// against g1.
TEST_P(GoalStoreTest, CountingAnAbsentGoalIsRefusedAndChangesNothing) {
  const Goal original = make_goal("g1");
  ok(store_->create(original));
  expect_refusal(store_->increment_action_count("G1"), AuthzErrorKind::EntityNotFound,
                 "Entity not found: Goal 'G1' not found");
  expect_refusal(store_->record_action("g2", "lost"), AuthzErrorKind::EntityNotFound,
                 "Entity not found: Goal 'g2' not found");
  // Comparing the whole list catches both a changed g1 and a goal created for the unknown id.
  EXPECT_EQ(ok(store_->list()), std::vector<Goal>{original});
}

// The tests name only the interface, so a further GoalStore implementation needs just its factory
// added to Values.
INSTANTIATE_TEST_SUITE_P(Implementations, GoalStoreTest,
                         testing::Values(memory_factory<GoalStore, MemoryGoalStore>()),
                         factory_name<GoalStore>);

}  // namespace
}  // namespace halvern::store_test
