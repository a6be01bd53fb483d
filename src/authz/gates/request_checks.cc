#include "authz/gates/request_checks.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "authz/internal/server_context_keys.h"
#include "authz/internal/key_table.h"
#include "authz/internal/principal_text.h"
#include "platform/result_macros.h"

namespace halvern {

namespace {

AuthzError invalid(std::string text) { return AuthzError(AuthzErrorKind::InvalidRequest, std::move(text)); }

// Room for the containers a typical request context holds.
constexpr std::size_t kTypicalPendingContainers = 16;

// The walk of nests_deeper_than: the containers still to visit, each with
// its level. The list starts in a buffer on the stack, so checking a
// typical context allocates nothing; a wider one goes on in memory from the
// heap, released when the walk ends.
class DepthWalk {
 public:
  DepthWalk() : arena_(buffer_.data(), buffer_.size()), pending_(&arena_) {
    pending_.reserve(kTypicalPendingContainers);
  }
  DepthWalk(const DepthWalk&) = delete;
  DepthWalk& operator=(const DepthWalk&) = delete;

  // `value` at `level`, to be visited when it is a container.
  void add(const json::Value& value, std::size_t level) {
    if (value.is_array() || value.is_object()) pending_.emplace_back(&value, level);
  }

  // Whether a container added, or one inside it, lies beyond `limit`.
  [[nodiscard]] bool deeper_than(std::size_t limit) {
    while (!pending_.empty()) {
      const auto [current, level] = pending_.back();
      pending_.pop_back();
      if (level > limit) return true;
      if (current->is_array()) {
        for (const json::Value& element : current->as_array()) add(element, level + 1);
      } else {
        for (const auto& [key, member] : current->as_object()) add(member, level + 1);
      }
    }
    return false;
  }

 private:
  using Pending = std::pair<const json::Value*, std::size_t>;
  alignas(Pending) std::array<std::byte, kTypicalPendingContainers * sizeof(Pending)> buffer_;
  std::pmr::monotonic_buffer_resource arena_;
  std::pmr::vector<Pending> pending_;
};

// The context members the checks read, in the order of MemberRead, then
// the server keys (kServerContextKeys), whose presence they note.
enum MemberRead : std::size_t {
  kDelegationChain,
  kEnforcementPoint,
  kRunHandleId,
  kTenantId,
  kRootExecutionId,
  kDelegationChainId,
  kGoalId,
  kFirstServerKey,
};
constexpr auto kMembersReadKeys = [] {
  std::array<std::string_view, kFirstServerKey + kServerContextKeys.size()> keys{
      "delegation_chain", kEnforcementPointKey, "run_handle_id", "tenant_id", "root_execution_id",
      "delegation_chain_id", "goal_id"};
  std::ranges::copy(kServerContextKeys, keys.begin() + kFirstServerKey);
  return keys;
}();
constexpr authz::internal::KeyTable kMembersRead(kMembersReadKeys);
static_assert(kMembersRead.keys()[kDelegationChain] == "delegation_chain" &&
              kMembersRead.keys()[kEnforcementPoint] == kEnforcementPointKey &&
              kMembersRead.keys()[kRunHandleId] == "run_handle_id" && kMembersRead.keys()[kTenantId] == "tenant_id" &&
              kMembersRead.keys()[kRootExecutionId] == "root_execution_id" &&
              kMembersRead.keys()[kDelegationChainId] == "delegation_chain_id" &&
              kMembersRead.keys()[kGoalId] == "goal_id");

// What the checks read of an object context, found in one pass over its
// members instead of a lookup per key and a walk of its own: the
// "delegation_chain" member, whether "enforcement_point" is set, the facts,
// and (into `depth`) the members that nest, a level below the context.
struct ContextMembers {
  RequestFacts& facts;  // filled in place: four texts, not to be moved on
  const json::Value* delegation_chain = nullptr;
  bool sets_enforcement_point = false;
};

void take_text(const json::Value& member, std::optional<std::string>& to) {
  if (member.is_string()) to.emplace(member.as_string());
}

// Notes the member at `read` in kMembersRead in `found`. Kept out of line,
// and note_member inlined into the loops over a context's members, where
// most members are none of these: the loops stay small, and a member no
// check reads costs one table lookup.
[[gnu::noinline]] void read_member(std::size_t read, const json::Value& member, ContextMembers& found) {
  switch (read) {
    case kDelegationChain: found.delegation_chain = &member; break;
    case kEnforcementPoint: found.sets_enforcement_point = true; break;
    case kRunHandleId:
      if (member.is_string()) found.facts.run_handle_id = Uuid::parse(member.as_string());
      break;
    case kTenantId: take_text(member, found.facts.tenant_id); break;
    case kRootExecutionId: take_text(member, found.facts.root_execution_id); break;
    case kDelegationChainId: take_text(member, found.facts.delegation_chain_id); break;
    case kGoalId:
      if (member.is_string() && !member.as_string().empty() && member.as_string().size() <= kMaxGoalIdBytes) {
        found.facts.goal_id.emplace(member.as_string());
      }
      break;
    default: found.facts.holds_server_keys = true; break;  // a server key: the enrichment removes it
  }
}

[[gnu::always_inline]] inline void note_member(std::string_view key, const json::Value& member,
                                               ContextMembers& found) {
  const std::size_t read = kMembersRead.find(key);
  if (read != kMembersRead.kNotListed) read_member(read, member, found);
}

void read_members(const json::Object& context, DepthWalk& depth, ContextMembers& found) {
  for (const auto& [key, member] : context) {
    note_member(key, member, found);
    depth.add(member, 2);
  }
}

}  // namespace

AuthzResult<void> refuse_caller_enforcement_point(const AuthorizationRequest& request, const MetricsSink& metrics) {
  return refuse_caller_enforcement_point(request, request.context.find(kEnforcementPointKey) != nullptr, metrics);
}

AuthzResult<void> refuse_caller_enforcement_point(const AuthorizationRequest& request, bool context_sets_it,
                                                  const MetricsSink& metrics) {
  std::string_view field;
  if (request.enforcement_point) {
    field = "body";
  } else if (context_sets_it) {
    field = "context";
  } else {
    return {};
  }
  metrics.increment(kEnforcementPointRefusedCounter, {{"field", std::string(field)}}, 1, kAuthzMetricsTarget);
  return std::unexpected(AuthzError(AuthzErrorKind::Forbidden, "enforcement_point_not_caller_settable"));
}

RequestFacts read_request_facts(const json::Value& context) {
  RequestFacts facts;
  if (!context.is_object()) return facts;
  ContextMembers found{.facts = facts};
  for (const auto& [key, member] : context.as_object()) note_member(key, member, found);
  return facts;
}

bool nests_deeper_than(const json::Value& value, std::size_t limit) {
  DepthWalk walk;
  walk.add(value, 1);
  return walk.deeper_than(limit);
}

AuthzResult<void> check_request(const AuthorizationRequest& request, const MetricsSink& metrics,
                                RequestFacts& facts) {
  if (request.principal.empty()) return std::unexpected(invalid("Principal cannot be empty"));
  if (request.action.empty()) return std::unexpected(invalid("Action cannot be empty"));
  if (request.resource.empty()) return std::unexpected(invalid("Resource cannot be empty"));
  // Only an object context has members; any other is checked for depth alone.
  DepthWalk depth;
  ContextMembers members{.facts = facts};
  if (request.context.is_object()) {
    read_members(request.context.as_object(), depth, members);
  } else {
    depth.add(request.context, 1);
  }
  if (members.delegation_chain != nullptr && !members.delegation_chain->is_null()) {
    return std::unexpected(
        invalid("context.delegation_chain is not accepted: delegation is derived by the server"));
  }
  HALVERN_RETURN_IF_ERROR(refuse_caller_enforcement_point(request, members.sets_enforcement_point, metrics));
  // An object context is itself the first level, which the limit admits.
  static_assert(kMaxContextDepth >= 1);
  if (depth.deeper_than(kMaxContextDepth)) {
    return std::unexpected(invalid("context nests deeper than " + std::to_string(kMaxContextDepth) + " levels"));
  }
  facts.principal = read_principal(request.principal);
  return {};
}

}  // namespace halvern
