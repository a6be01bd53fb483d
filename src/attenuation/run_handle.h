// Run handles: one record per sub-agent run, and the answers the run-handle
// store gives about them. Plain values; copies are deep.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "attenuation/scope.h"
#include "platform/time.h"
#include "platform/uuid.h"

namespace halvern {

// One sub-agent run. Every member has a default, so a designated initializer
// may name only the members it sets.
struct RunHandle {
  std::string tenant_id{};              // the tenant as text; used where tenant_uuid is absent
  GrantedScope scope{};                 // the run's authority; replaced when the run is narrowed
  std::optional<std::string> label{};   // carried, never read
  Uuid run_handle_id{};                 // the handle's own id, its key in the store
  Uuid agent_id{};                      // the sub-agent that runs under the handle
  Uuid parent_agent_id{};               // the agent that spawned it
  Uuid parent_run_handle_id{};          // the parent run's handle; a root may name itself
  UtcTime stamped_at{};                 // carried, never read
  std::optional<Uuid> tenant_uuid{};    // the tenant as an id; preferred over tenant_id

  friend bool operator==(const RunHandle&, const RunHandle&) = default;
};

enum class InvalidationReason : std::uint8_t {
  ScopeAttenuationViolation = 0,
  OutOfScopeToolCall = 1,       // a per-call violation that is not only a time-budget one
  TimeBudgetExceeded = 2,       // a per-call violation whose every kind is TimeBudget
  ParentHandleInvalidated = 3,  // a descendant of a severed root, or of a handle narrowed to nothing
  CrossTenantSpawnForbidden = 4,
  OperatorKill = 5,
  SeverSubtree = 6,             // the root of a severed subtree
};

// "scope_attenuation_violation", "out_of_scope_tool_call", ...
[[nodiscard]] std::string_view invalidation_reason_name(InvalidationReason reason);

// The lasting record that a handle was invalidated; the first one of an id
// is never replaced.
struct Invalidation {
  UtcTime invalidated_at;
  InvalidationReason reason;

  friend bool operator==(const Invalidation&, const Invalidation&) = default;
};

// The answer of a status lookup.
class RunHandleStatus {
 public:
  enum class Kind : std::uint8_t { Live = 0, Invalidated = 1, Unavailable = 2, NotFound = 3 };

  [[nodiscard]] static RunHandleStatus live(RunHandle handle) { return RunHandleStatus(std::move(handle)); }
  [[nodiscard]] static RunHandleStatus invalidated(Invalidation record) { return RunHandleStatus(record); }
  [[nodiscard]] static RunHandleStatus unavailable() { return RunHandleStatus(Unavailable{}); }
  [[nodiscard]] static RunHandleStatus not_found() { return RunHandleStatus(NotFound{}); }

  [[nodiscard]] Kind kind() const { return static_cast<Kind>(state_.index()); }
  // The caller's own copy of a live handle; null unless kind() is Live.
  [[nodiscard]] const RunHandle* handle() const { return std::get_if<RunHandle>(&state_); }
  // Null unless kind() is Invalidated.
  [[nodiscard]] const Invalidation* invalidation() const { return std::get_if<Invalidation>(&state_); }

 private:
  struct Unavailable {};
  struct NotFound {};
  using State = std::variant<RunHandle, Invalidation, Unavailable, NotFound>;  // in Kind order
  template <Kind kind, typename T>
  static constexpr bool kHeldFor = std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(kind), State>, T>;
  static_assert(std::variant_size_v<State> == 4 && kHeldFor<Kind::Live, RunHandle> &&
                    kHeldFor<Kind::Invalidated, Invalidation> && kHeldFor<Kind::Unavailable, Unavailable> &&
                    kHeldFor<Kind::NotFound, NotFound>,
                "kind() is the alternative's index");
  explicit RunHandleStatus(State state) : state_(std::move(state)) {}
  State state_;
};

// What a completed sever wrote under its root.
struct SeverRecord {
  std::vector<Uuid> descendants;  // in the order they were invalidated
  bool complete = false;          // every listed descendant and the root are invalidated

  friend bool operator==(const SeverRecord&, const SeverRecord&) = default;
};

// The result of invalidate_subtree.
struct SeverOutcome {
  enum class Kind : std::uint8_t {
    Severed = 0,
    RootNotFound = 1,    // the store knows nothing of the root; nothing changed
    LogWriteFailed = 2,  // the sever record could not be written (never, for this in-memory store)
  };
  Kind kind = Kind::RootNotFound;
  std::uint64_t descendants_severed = 0;  // the root not counted
  bool replayed = false;                  // the descendants came from an existing sever record

  friend bool operator==(const SeverOutcome&, const SeverOutcome&) = default;
};

}  // namespace halvern
