// The store of sub-agent run handles: live handles, what happened to the ones
// that are no longer live (invalidations, narrowed scopes, severed subtrees),
// and the registration side that fills it.
//
// Thread-safety: every member is a sharded concurrent map (platform/sharded_map.h).
// Each step of an operation locks one shard of one map and releases it
// before the next, so no operation holds two locks; operations are therefore
// not atomic as a whole (see each operation for the window it leaves).
// The flags are atomics. Share the store by std::shared_ptr; it is neither
// copyable nor movable.
//
// The spawn tree (who was spawned under which handle) is kept for every
// handle ever registered, so walks from a handle also reach the live handles
// below a descendant that was invalidated on its own. Walks use an explicit
// work list, never recursion: a chain of any depth costs heap, not stack.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

#include "attenuation/run_handle.h"
#include "platform/clock.h"
#include "platform/sharded_map.h"

namespace halvern {

using RunHandleIdSet = std::unordered_set<Uuid, UuidHash>;

// The owner of a handle that was live when it was invalidated.
struct RemovedHandleOwner {
  Uuid tenant_id;
  Uuid agent_id;

  friend bool operator==(const RemovedHandleOwner&, const RemovedHandleOwner&) = default;
};

enum class RegistrationError : std::uint8_t {
  AlreadyLive,         // a live handle has this id
  AlreadyInvalidated,  // the id was invalidated; invalidation is final
  ParentInvalidated,   // the parent run is over: nothing may be spawned under it
};

class RunHandleStore {
 public:
  // The clock stamps invalidations; it must outlive the store.
  explicit RunHandleStore(const Clock& clock = SystemClock::instance());
  RunHandleStore(const RunHandleStore&) = delete;
  RunHandleStore& operator=(const RunHandleStore&) = delete;

  // --- Registration (the spawning side) ---------------------------------------

  // Makes a spawned sub-agent's handle live under its run_handle_id and adds
  // it to its agent's handle set, so the agent is known as a sub-agent. Give
  // it a scope with a deadline: the per-call check refuses every call without
  // one. A registration that races with an invalidation of the same id (or
  // a sever of its parent) may leave a live copy behind; status lookups still
  // answer Invalidated for an invalidated id.
  [[nodiscard]] std::expected<void, RegistrationError> register_handle(RunHandle handle);
  // A root handle: the run-handle gate skips the per-call check for it while
  // it is live, held by its agent and not narrowed.
  void mark_root_handle(const Uuid& run_handle_id);
  // The store cannot vouch for this id: its status reads Unavailable.
  void mark_unavailable(const Uuid& run_handle_id);
  // An agent known as a sub-agent without a registered handle.
  void mark_known_sub_agent(const Uuid& agent_id);
  // While degraded, an id without any record reads Unavailable, not NotFound.
  void set_degraded(bool degraded) { degraded_.store(degraded); }
  // A present store that is not ready makes the governance gate deny every
  // agent request. A new store is not ready: the registering side says when.
  void set_ready(bool ready) { ready_.store(ready); }

  // --- Lookups --------------------------------------------------------------------

  [[nodiscard]] bool ready() const { return ready_.load(); }
  [[nodiscard]] bool degraded() const { return degraded_.load(); }

  // Precedence: Invalidated, then Unavailable (listed unavailable), then Live
  // (a copy made under the shard lock), then Unavailable when degraded, else
  // NotFound.
  [[nodiscard]] RunHandleStatus run_handle_status(const Uuid& run_handle_id) const;
  // As run_handle_status, except that an id that was live or invalidated at
  // the first look and reads NotFound by the second is Unavailable. Since an
  // invalidation is written before the handle leaves the live map, a
  // registered id never reads NotFound here; run_handle_status, which looks
  // at the invalidations first, may while an invalidation is under way.
  [[nodiscard]] RunHandleStatus get_run_handle(const Uuid& run_handle_id) const;
  // The agent has a non-empty handle set, or was marked a known sub-agent.
  [[nodiscard]] bool is_known_sub_agent(const Uuid& agent_id) const;
  // The id was marked a root handle.
  [[nodiscard]] bool run_handle_index_contains(const Uuid& run_handle_id) const;
  // A policy narrowed this id at least once.
  [[nodiscard]] bool run_handle_map_contains(const Uuid& run_handle_id) const;
  [[nodiscard]] std::optional<GrantedScope> narrowed_scope(const Uuid& run_handle_id) const;
  [[nodiscard]] std::optional<RemovedHandleOwner> removed_handle_owner(const Uuid& run_handle_id) const;
  [[nodiscard]] std::optional<SeverRecord> sever_record(const Uuid& root_id) const;
  // Calls visit(const RunHandle&) for every live handle, one shard read lock
  // at a time; visit must not call into the store.
  template <typename Visit>
  void for_each_live_handle(Visit&& visit) const {
    live_handles_.for_each([&](const Uuid&, const RunHandle& handle) { visit(handle); });
  }

  // --- Changes ------------------------------------------------------------------

  // Records the Invalidation {now, reason} unless the id has one (the first
  // invalidation of an id wins), then removes the handle from the live map,
  // recording its owner when its tenant is a UUID. Works for any id,
  // registered or not. The id reads Invalidated from the first step on, and
  // is at no moment in neither map (see get_run_handle).
  void invalidate_run_handle(const Uuid& run_handle_id, InvalidationReason reason);

  // Invalidates the live descendants of `root` (ParentHandleInvalidated, in
  // breadth-first order, including those below an already invalidated
  // descendant), then the root (SeverSubtree; an earlier invalidation of the
  // root stands), and records the sever. A root with a complete sever record
  // is a replay: Severed with the recorded count, nothing changed.
  // RootNotFound when the root is neither live, invalidated nor severed
  // before. Never LogWriteFailed.
  SeverOutcome invalidate_subtree(const Uuid& root_id);
  // invalidate_subtree for each root in the order given, walking each handle
  // of the spawn tree at most once over the whole sweep: nothing below a root
  // severed earlier in it is live any more. Returns how many were Severed.
  std::uint64_t invalidate_subtrees(std::span<const Uuid> root_ids);

  // Replaces a live handle's scope, then records the scope as the id's
  // narrowed scope (also when the id is not live).
  void narrow_run_handle(const Uuid& run_handle_id, GrantedScope scope);

  // Walks the live descendants of `parent_id` depth first, children of one
  // parent gathered before any of them is changed, and cuts each child's
  // scope to its parent's (narrow_to_parent):
  //  - a child whose scope changes is narrowed and counted; an unchanged one
  //    is not counted, but its own children are still walked;
  //  - below a handle that is no longer live the walk goes on, cutting its
  //    children to the last live ancestor's scope;
  //  - a child whose resource or intent restriction would be cut to nothing
  //    cannot be narrowed (an empty list would lift the restriction): it and
  //    every live handle below it are invalidated (ParentHandleInvalidated)
  //    and counted.
  // `visited` is the caller's: seed it with parent_id; ids in it are skipped
  // and every child reached is added. Returns the number of descendants
  // narrowed or invalidated.
  std::uint64_t renarrow_descendants(const Uuid& parent_id, const GrantedScope& parent_scope,
                                     RunHandleIdSet& visited);

  // The live handles whose parent is `parent_id` and that are not in
  // `visited`; a handle naming itself as parent is not its own child. Sorted
  // by id, so one generation comes out in a stable order.
  [[nodiscard]] std::vector<Uuid> child_handle_ids(const Uuid& parent_id, const RunHandleIdSet& visited) const;

  // Every live descendant of `root_id`, breadth first (nearer generations
  // first), each once, also below descendants no longer live; the root is
  // never included, even when parent links loop back through it.
  [[nodiscard]] std::vector<Uuid> collect_descendants(const Uuid& root_id) const;

 private:
  // invalidate_subtree, not walking below handles in `visited`.
  SeverOutcome invalidate_subtree(const Uuid& root_id, RunHandleIdSet& visited);
  // collect_descendants, not walking below handles in `visited`; adds the
  // root and every handle walked to it.
  [[nodiscard]] std::vector<Uuid> collect_descendants(const Uuid& root_id, RunHandleIdSet& visited) const;
  // Removes the handle from the live map and records the invalidation;
  // returns whether a live handle was removed.
  bool invalidate(const Uuid& run_handle_id, InvalidationReason reason);
  void record_removed_owner(const RunHandle& handle);
  // Every handle ever registered under `parent_id`, live or not, that is not
  // in `visited`, sorted by id; never the parent itself.
  [[nodiscard]] std::vector<Uuid> spawned_children(const Uuid& parent_id, const RunHandleIdSet& visited) const;
  // Calls visit(const Uuid&) for every handle ever registered below
  // `root_id`, live or not, breadth first, that is not in `visited`, adding
  // each to `visited` before it is visited and walked further.
  template <typename Visit>
  void for_each_spawned_below(const Uuid& root_id, RunHandleIdSet& visited, Visit&& visit) const;
  // Invalidates every live handle below `id` (not `id` itself) that is not
  // yet visited, marking each visited; returns how many it invalidated.
  std::uint64_t invalidate_unvisited_descendants(const Uuid& id, RunHandleIdSet& visited);

  const Clock& clock_;
  ShardedMap<Uuid, RunHandle, UuidHash> live_handles_;
  ShardedMap<Uuid, RunHandleIdSet, UuidHash> children_by_parent_;  // the spawn tree, by parent id
  ShardedMap<Uuid, RunHandleIdSet, UuidHash> agent_handles_;
  ShardedMap<Uuid, Invalidation, UuidHash> invalidations_;
  ShardedMap<Uuid, RemovedHandleOwner, UuidHash> removed_handle_owners_;
  ShardedMap<Uuid, GrantedScope, UuidHash> narrowed_scopes_;
  ShardedSet<Uuid, UuidHash> root_handles_;
  ShardedMap<Uuid, SeverRecord, UuidHash> invalidation_log_;
  ShardedSet<Uuid, UuidHash> unavailable_handles_;
  ShardedSet<Uuid, UuidHash> known_sub_agents_;
  std::atomic<bool> degraded_{false};
  std::atomic<bool> ready_{false};
};

}  // namespace halvern

