// SessionStore behaviour, written against the interface: its own refusal
// texts, the status, activity and recency lists, expiry, the saturating
// counter and the action log.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "storage/memory_session_store.h"
#include "store_test_support.h"

namespace halvern::store_test {
namespace {

using SessionStoreTest = StoreTest<SessionStore>;

// Builds sessions and actions with small helpers, puts them through the SessionStore interface and
// compares what comes back. The tests take their store from a factory, share a manual clock with
// it, and unwrap results with ok or check failures with expect_refusal. Listing by liveness
// depends on that clock, while expiry uses the time passed in the call. Where the order of a
// result is not part of the rule, ids are sorted before comparison.
Session make_session(std::string id, std::string agent_id = "agent-1",
                     SessionStatus status = SessionStatus::Active, UtcTime expires_at = at(18)) {
  Session session;
  session.id = std::move(id);
  session.agent_id = std::move(agent_id);
  session.goal_id = "goal-1";
  session.status = status;
  session.expires_at = expires_at;
  // Sessions share this activity time unless a test overrides it, which gives the scan-order test
  // its ties.
  session.last_activity_at = at(11);
  // The remaining fields get distinctive values so that whole-session equality notices a store
  // that drops one of them.
  session.metadata = json::Value("parent");
  session.extra_text_list = {"x"};
  session.extra_record = SessionExtraRecord{.extra_text_a = "a", .extra_text_g = "g"};
  session.extra_id = Uuid::from_u128(1, 2);
  session.extra_fixed[0] = 7;
  return session;
}

// The tag goes into extra_text_a, which action_tags reads back, so expected orders can be written
// as plain strings.
SessionAction make_action(std::string session_id, UtcTime occurred_at, std::string tag) {
  return SessionAction{.extra_text_a = std::move(tag),
                       .session_id = std::move(session_id),
                       .extra_json = json::Value(1),
                       .occurred_at = occurred_at};
}

std::vector<std::string> action_tags(const std::vector<SessionAction>& actions) {
  std::vector<std::string> tags;
  for (const SessionAction& action : actions) tags.push_back(action.extra_text_a);
  return tags;
}

TEST_P(SessionStoreTest, EmptyStoreFindsNothing) {
  EXPECT_EQ(ok(store_->get("s1")), std::nullopt);
  EXPECT_TRUE(ok(store_->list_active("agent-1")).empty());
  EXPECT_TRUE(ok(store_->list_by_status("active")).empty());
  EXPECT_TRUE(ok(store_->list_recent(std::nullopt, std::nullopt)).empty());
  // An id that is not stored is skipped and not counted, so the call succeeds with 0.
  EXPECT_EQ(ok(store_->expire_sessions({"s1"}, at(12))), 0u);
  EXPECT_TRUE(ok(store_->list_actions("s1", std::nullopt)).empty());
}

TEST_P(SessionStoreTest, RefusalsUseTheSessionTexts) {
  const Session original = make_session("s1");
  Session returned = ok(store_->create(original));
  // Changing nested data in the returned session must not reach the stored one; the following get
  // would show any sharing.
  returned.extra_record->extra_object.set("k", json::Value(1));
  EXPECT_EQ(ok(store_->get("s1")), original);

  // The duplicate carries another agent, so the later comparison with the original also proves
  // that a refused create overwrites nothing.
  expect_refusal(store_->create(make_session("s1", "agent-2")), AuthzErrorKind::EntityAlreadyExists,
                 "Entity already exists: Session s1");
  expect_refusal(store_->update(make_session("s2")), AuthzErrorKind::SessionNotFound, "Session not found: s2");
  expect_refusal(store_->increment_action_count("s2"), AuthzErrorKind::SessionNotFound,
                 "Session not found: s2");
  EXPECT_EQ(ok(store_->get("s1")), original);
  // The refused update of "s2" must not have inserted it.
  EXPECT_EQ(ok(store_->get("s2")), std::nullopt);

  // Update replaces the whole session, here both the status and the count, and accepts a terminal
  // status.
  Session ended = make_session("s1", "agent-1", SessionStatus::Terminated);
  ended.action_count = 3;
  EXPECT_EQ(ok(store_->update(ended)), ended);
  EXPECT_EQ(ok(store_->get("s1")), ended);  // get returns terminal sessions too
}

// Each session is named after its status, so the expected ids show which status matched. Text that
// names no status, including "active " with its trailing blank, gives an empty list and not a
// refusal.
TEST_P(SessionStoreTest, ListByStatusLowerCasesButDoesNotTrim) {
  ok(store_->create(make_session("active", "a", SessionStatus::Active)));
  ok(store_->create(make_session("paused", "a", SessionStatus::Paused)));
  ok(store_->create(make_session("expired", "a", SessionStatus::Expired)));

  struct Case {
    std::string status;
    std::vector<std::string> ids;
  };
  for (const Case& c : std::vector<Case>{{"active", {"active"}},
                                         {"ACTIVE", {"active"}},
                                         {"Active", {"active"}},
                                         {"Expired", {"expired"}},
                                         {"active ", {}},
                                         {"closed", {}},
                                         {"", {}}}) {
    EXPECT_EQ(sorted_ids(ok(store_->list_by_status(c.status))), c.ids) << "'" << c.status << "'";
  }
}

// A session is listed when its agent matches, its status is not terminal and its expiry lies
// strictly after the clock. Paused therefore counts as active here, although list_by_status keeps
// the two apart.
TEST_P(SessionStoreTest, ListActiveKeepsLiveNonTerminalSessionsOfTheAgent) {
  // The clock stands at noon.
  ok(store_->create(make_session("live", "agent-1", SessionStatus::Active, at(13))));
  ok(store_->create(make_session("paused", "agent-1", SessionStatus::Paused, at(13))));
  ok(store_->create(make_session("past", "agent-1", SessionStatus::Active, at(11))));
  // The boundary case: an expiry equal to the clock is already past, so this session is left out.
  ok(store_->create(make_session("now", "agent-1", SessionStatus::Active, at(12))));
  ok(store_->create(make_session("completed", "agent-1", SessionStatus::Completed, at(13))));
  ok(store_->create(make_session("other-agent", "agent-2", SessionStatus::Active, at(13))));

  EXPECT_EQ(sorted_ids(ok(store_->list_active("agent-1"))), (std::vector<std::string>{"live", "paused"}));
  // Moving the clock beyond 13 empties the list without any call to expire_sessions, so liveness
  // is judged when the list is read.
  clock_->set(at(14));
  EXPECT_TRUE(ok(store_->list_active("agent-1")).empty());
}

TEST_P(SessionStoreTest, ListRecentSortsLatestFirstAndCuts) {
  // Created out of time order, so that returning creation order would fail.
  const std::vector<std::pair<std::string, int>> sessions = {
      {"s9", 9}, {"s11", 11}, {"s10", 10}, {"s13", 13}, {"s12", 12}};
  for (const auto& [id, hour] : sessions) {
    // The newest session belongs to the other agent, which shows that the agent filter comes
    // before the cut: limit 3 for agent-1 gives s12, s11, s10, whereas cutting first would leave
    // just s12 and s11.
    Session session = make_session(id, id == "s13" ? "agent-2" : "agent-1");
    session.last_activity_at = at(hour);
    ok(store_->create(session));
  }
  struct Case {
    std::string label;
    std::optional<std::string_view> agent;
    // nullopt means no limit, while 0 is a real limit that gives an empty list.
    std::optional<std::uint64_t> limit;
    std::vector<std::string> ids;
  };
  const std::vector<Case> cases = {
      {"all", std::nullopt, std::nullopt, {"s13", "s12", "s11", "s10", "s9"}},
      {"limit 2", std::nullopt, 2, {"s13", "s12"}},
      {"limit 0", std::nullopt, 0, {}},
      {"limit above the length", std::nullopt, 99, {"s13", "s12", "s11", "s10", "s9"}},
      {"one agent", "agent-1", 3, {"s12", "s11", "s10"}},
      {"unknown agent", "nobody", std::nullopt, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ids_in_order(ok(store_->list_recent(c.agent, c.limit))), c.ids) << c.label;
  }
}

// All four sessions have the same activity time. The test asks only that repeated calls agree and
// that no session is lost; which order the ties take is left to the implementation.
TEST_P(SessionStoreTest, ListRecentKeepsScanOrderForEqualTimes) {
  for (const char* id : {"a", "b", "c", "d"}) ok(store_->create(make_session(id)));
  const std::vector<std::string> scan = ids_in_order(ok(store_->list_recent(std::nullopt, std::nullopt)));
  EXPECT_EQ(ids_in_order(ok(store_->list_recent(std::nullopt, std::nullopt))), scan);
  EXPECT_EQ(sorted_ids(ok(store_->list_recent(std::nullopt, std::nullopt))),
            (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_P(SessionStoreTest, ExpireSessionsMovesDueNonTerminalSessions) {
  const UtcTime due = at(15);
  ok(store_->create(make_session("due", "a", SessionStatus::Active, due)));
  // One nanosecond after the due time, so this session must stay active.
  ok(store_->create(make_session("later", "a", SessionStatus::Active, UtcTime{due.seconds, 1})));
  ok(store_->create(make_session("paused", "a", SessionStatus::Paused, at(14))));
  ok(store_->create(make_session("completed", "a", SessionStatus::Completed, at(14))));

  // Two sessions move, "due" and "paused". The repeated "due" counts once because it is terminal
  // by its second turn, "absent" is skipped, "later" is not yet due and "completed" is already
  // terminal.
  EXPECT_EQ(ok(store_->expire_sessions({"due", "absent", "due", "later", "paused", "completed"}, due)), 2u);

  const Session expired = *ok(store_->get("due"));
  EXPECT_EQ(expired.status, SessionStatus::Expired);
  // The end stamp is the time passed in, 15, and not the noon of the store's clock.
  EXPECT_EQ(expired.ended_at, due);
  EXPECT_EQ(ok(store_->get("paused"))->status, SessionStatus::Expired);
  EXPECT_EQ(ok(store_->get("later"))->status, SessionStatus::Active);
  EXPECT_EQ(ok(store_->get("later"))->ended_at, std::nullopt);
  EXPECT_EQ(ok(store_->get("completed"))->status, SessionStatus::Completed);
  EXPECT_EQ(ok(store_->get("completed"))->ended_at, std::nullopt);
  // An empty id list means no sessions, not all of them.
  EXPECT_EQ(ok(store_->expire_sessions({}, due)), 0u);
}

// A wrap to 0 would hand a spent action budget back; the count saturates.
TEST_P(SessionStoreTest, ActionCountSaturatesInsteadOfWrapping) {
  constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
  Session session = make_session("s1");
  // One below the maximum, so the first increment reaches the limit and the second has to stay
  // there.
  session.action_count = kMax - 1;
  ok(store_->create(session));

  EXPECT_EQ(ok(store_->increment_action_count("s1")), kMax);
  EXPECT_EQ(ok(store_->increment_action_count("s1")), kMax);
  const Session after = *ok(store_->get("s1"));
  EXPECT_EQ(after.action_count, kMax);
  EXPECT_EQ(after.last_activity_at, session.last_activity_at);  // nothing else changes
}

// Actions are sorted by time, and equal times keep the order in which they were appended. The late
// action is recorded first so that append order alone would fail.
TEST_P(SessionStoreTest, ActionLogListsOneSessionEarliestFirstInAppendOrderForTies) {
  ok(store_->record_action(make_action("s1", at(10), "late")));
  ok(store_->record_action(make_action("s1", at(9), "tie-first")));
  ok(store_->record_action(make_action("s2", at(8), "other session")));
  ok(store_->record_action(make_action("s1", at(9), "tie-second")));
  // The log accepts an action whose session was never created, and list_actions finds it by that
  // id.
  ok(store_->record_action(make_action("no-such-session", at(7), "orphan")));

  EXPECT_EQ(action_tags(ok(store_->list_actions("s1", std::nullopt))),
            (std::vector<std::string>{"tie-first", "tie-second", "late"}));
  // The limit cuts after sorting: the first two appended for s1 were "late" and "tie-first", but
  // the two earliest are the ties.
  EXPECT_EQ(action_tags(ok(store_->list_actions("s1", 2))), (std::vector<std::string>{"tie-first", "tie-second"}));
  EXPECT_TRUE(ok(store_->list_actions("s1", 0)).empty());
  EXPECT_EQ(action_tags(ok(store_->list_actions("no-such-session", std::nullopt))),
            std::vector<std::string>{"orphan"});
  EXPECT_TRUE(ok(store_->list_actions("S1", std::nullopt)).empty());
}

INSTANTIATE_TEST_SUITE_P(Implementations, SessionStoreTest,
                         testing::Values(memory_factory<SessionStore, MemorySessionStore>()),
                         factory_name<SessionStore>);

}  // namespace
}  // namespace halvern::store_test
