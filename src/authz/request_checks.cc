#include "authz/request_checks.h"

#include <array>
#include <cstddef>
#include <memory_resource>
#include <string>
#include <utility>
#include <vector>

#include "authz/request_guards.h"

namespace halvern {

namespace {

AuthzError invalid(std::string text) { return AuthzError(AuthzErrorKind::InvalidRequest, std::move(text)); }

// Room for the containers a typical request context holds.
constexpr std::size_t kTypicalPendingContainers = 16;

}  // namespace

bool nests_deeper_than(const json::Value& value, std::size_t limit) {
  // The list of containers still to visit starts in a buffer on the stack,
  // so checking a typical context allocates nothing; a wider one goes on
  // in memory from the heap, released when the walk ends.
  using Pending = std::pair<const json::Value*, std::size_t>;
  alignas(Pending) std::array<std::byte, kTypicalPendingContainers * sizeof(Pending)> buffer;
  std::pmr::monotonic_buffer_resource arena(buffer.data(), buffer.size());
  std::pmr::vector<Pending> pending(&arena);
  pending.reserve(kTypicalPendingContainers);
  pending.emplace_back(&value, 1);
  while (!pending.empty()) {
    const auto [current, level] = pending.back();
    pending.pop_back();
    if (!current->is_array() && !current->is_object()) continue;
    if (level > limit) return true;
    if (current->is_array()) {
      for (const json::Value& element : current->as_array()) {
        if (element.is_array() || element.is_object()) pending.emplace_back(&element, level + 1);
      }
    } else {
      for (const auto& [key, member] : current->as_object()) {
        if (member.is_array() || member.is_object()) pending.emplace_back(&member, level + 1);
      }
    }
  }
  return false;
}

AuthzResult<void> check_request(const AuthorizationRequest& request, const MetricsSink& metrics) {
  if (request.principal.empty()) return std::unexpected(invalid("Principal cannot be empty"));
  if (request.action.empty()) return std::unexpected(invalid("Action cannot be empty"));
  if (request.resource.empty()) return std::unexpected(invalid("Resource cannot be empty"));
  if (const json::Value* chain = request.context.find("delegation_chain"); chain && !chain->is_null()) {
    return std::unexpected(
        invalid("context.delegation_chain is not accepted: delegation is derived by the server"));
  }
  if (auto refused = refuse_caller_enforcement_point(request, metrics); !refused) return refused;
  if (nests_deeper_than(request.context, kMaxContextDepth)) {
    return std::unexpected(invalid("context nests deeper than " + std::to_string(kMaxContextDepth) + " levels"));
  }
  return {};
}

}  // namespace halvern
