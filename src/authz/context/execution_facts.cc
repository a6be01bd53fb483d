// Tests: tests/authz/context_enrichment_test.cc.
#include "authz/context/execution_facts.h"

#include <algorithm>
#include <utility>


namespace halvern {

namespace {

// The parent named by the session's metadata (any JSON value) when it is an
// object holding a non-empty JSON string under "parent_session_id".
std::optional<std::string_view> parent_session_id(const Session& session) {
  const json::Value* parent = session.metadata.find("parent_session_id");
  if (parent == nullptr || !parent->is_string() || parent->as_string().empty()) return std::nullopt;
  // The view points into the session's metadata, so it holds only while that session stays where
  // it is.
  return parent->as_string();
}

bool owned_by(const Goal& goal, const PrincipalReading& principal, const std::vector<Session>& chain) {
  if (const auto& agent_id = principal.quoted_agent_id; agent_id && goal.agent_id == *agent_id) return true;
  // With an empty chain only the principal's own agent id can make the goal count.
  return !chain.empty() && goal.agent_id == chain.back().agent_id;
}

}  // namespace

std::vector<Session> collect_session_chain(const SessionStore& sessions, std::string_view session_id) {
  std::vector<Session> chain;
  std::string current(session_id);
  // When the sixteenth session still names a parent, the walk stops there and that session serves
  // as the root for goal, owner and count.
  while (chain.size() < kMaxSessionChain) {
    // Tested before the store is read: if a names b and b names a, the chain is a, b and the root
    // is b.
    if (std::ranges::any_of(chain, [&](const Session& session) { return session.id == current; })) break;
    auto found = sessions.get(current);
    if (!found || !*found) break;
    chain.push_back(std::move(**found));
    const std::optional<std::string_view> parent = parent_session_id(chain.back());
    if (!parent) break;
    // Copied into `current` before the next push_back, which may move the sessions the view points
    // into.
    current = *parent;
  }
  return chain;
}

json::Object::Entries assemble_execution_facts(const ExecutionFactsParts& parts, const AuthorizationRequest& request,
                                               const RequestFacts& request_facts, bool omit_goal_action_count) {
  json::Object::Entries facts;
  std::vector<Session> chain;
  if (request.session_id) chain = collect_session_chain(parts.sessions, *request.session_id);

  std::optional<std::string_view> goal_id;
  // The root's goal wins over the intent's, so a goal named in the intent is used only when the
  // root session names none or there is no chain.
  if (!chain.empty() && chain.back().goal_id) {
    goal_id = *chain.back().goal_id;
  } else if (request.intent && request.intent->goal_id) {
    goal_id = *request.intent->goal_id;
  } else {
    goal_id = request_facts.goal_id;
  }
  if (!goal_id) return facts;
  // A goal the store cannot give (missing, or the store failing) only leaves the facts out.
  const auto looked_up = lookup_goal(parts.goals, parts.goal_cache, *goal_id);
  // The order matters: first a failed lookup, then an unknown goal, and only then the owner, which
  // needs a goal to read.
  if (!looked_up || !*looked_up || !owned_by(**looked_up, request_facts.principal, chain)) return facts;
  const Goal& goal = **looked_up;

  json::Array categories;
  categories.reserve(goal.allowed_intent_categories.size());
  for (const IntentCategory& category : goal.allowed_intent_categories) {
    categories.emplace_back(display_intent_category(category));
  }
  facts.reserve(3);
  facts.emplace_back("allowed_intent_categories", std::move(categories));
  if (goal.max_actions) {
    facts.emplace_back("goal_max_actions", *goal.max_actions);
    // Nested under the limit, so a goal without max_actions yields no count either.
    if (!chain.empty() && !omit_goal_action_count) facts.emplace_back("goal_action_count", chain.back().action_count);
  }
  return facts;
}

}  // namespace halvern
