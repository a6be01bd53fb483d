// Run-handle store: invalidation, subtree severing, narrowing and the walks
// over descendants.
//
// Handles form a spawn tree through parent_run_handle_id. The tree is kept in
// children_by_parent_, an index that registration fills and nothing empties:
// an invalidated handle stays a link of the tree, so a walk from a root also
// reaches the live handles below a handle that was invalidated on its own
// (by the run-handle gate, say). Only live handles are severed, narrowed or
// returned. All walks keep an explicit work list: a chain of any depth costs
// heap, not stack. Tests: tests/attenuation/run_handle_tree_test.cc.
#include <algorithm>
#include <deque>

#include "attenuation/run_handle_store.h"
#include "attenuation/scope_narrowing.h"

namespace halvern {

void RunHandleStore::invalidate_run_handle(const Uuid& run_handle_id, InvalidationReason reason) {
  (void)invalidate(run_handle_id, reason);
}

// The invalidation is written before the handle leaves the live map, so the
// id is never in neither map: get_run_handle, which looks in the live map
// first, then in the invalidations, never answers NotFound for a registered id.
// While the id is in both, its status is already Invalidated.
bool RunHandleStore::invalidate(const Uuid& run_handle_id, InvalidationReason reason) {
  invalidations_.insert_if_absent(run_handle_id, Invalidation{clock_.now(), reason});
  const std::optional<RunHandle> removed = live_handles_.take(run_handle_id);
  if (removed) record_removed_owner(*removed);
  return removed.has_value();
}

void RunHandleStore::record_removed_owner(const RunHandle& handle) {
  const std::optional<Uuid> tenant = handle.tenant_uuid ? handle.tenant_uuid : Uuid::parse(handle.tenant_id);
  if (!tenant) return;  // a tenant text that is no UUID costs only this record
  removed_handle_owners_.insert_if_absent(handle.run_handle_id, RemovedHandleOwner{*tenant, handle.agent_id});
}

SeverOutcome RunHandleStore::invalidate_subtree(const Uuid& root_id) {
  RunHandleIdSet visited;
  return invalidate_subtree(root_id, visited);
}

std::uint64_t RunHandleStore::invalidate_subtrees(std::span<const Uuid> root_ids) {
  RunHandleIdSet visited;
  std::uint64_t severed = 0;
  for (const Uuid& root_id : root_ids) {
    if (invalidate_subtree(root_id, visited).kind == SeverOutcome::Kind::Severed) ++severed;
  }
  return severed;
}

SeverOutcome RunHandleStore::invalidate_subtree(const Uuid& root_id, RunHandleIdSet& visited) {
  std::optional<std::uint64_t> completed_count;
  std::vector<Uuid> descendants;
  const bool has_record = invalidation_log_.read(root_id, [&](const SeverRecord& record) {
    if (record.complete) {
      completed_count = record.descendants.size();
    } else {
      descendants = record.descendants;
    }
  });
  if (completed_count) return {SeverOutcome::Kind::Severed, *completed_count, true};
  if (!has_record) {
    if (!live_handles_.contains(root_id) && !invalidations_.contains(root_id)) {
      return {SeverOutcome::Kind::RootNotFound, 0, false};
    }
    descendants = collect_descendants(root_id, visited);
  }
  for (const Uuid& descendant : descendants) {
    invalidate_run_handle(descendant, InvalidationReason::ParentHandleInvalidated);
  }
  invalidate_run_handle(root_id, InvalidationReason::SeverSubtree);
  const std::uint64_t count = descendants.size();
  invalidation_log_.insert_or_assign(root_id, SeverRecord{std::move(descendants), true});
  return {SeverOutcome::Kind::Severed, count, has_record};
}

void RunHandleStore::narrow_run_handle(const Uuid& run_handle_id, GrantedScope scope) {
  live_handles_.update(run_handle_id, [&](RunHandle& handle) { handle.scope = scope; });
  narrowed_scopes_.insert_or_assign(run_handle_id, std::move(scope));
}

std::vector<Uuid> RunHandleStore::spawned_children(const Uuid& parent_id, const RunHandleIdSet& visited) const {
  std::vector<Uuid> children;
  children_by_parent_.read(parent_id,
                           [&](const RunHandleIdSet& ids) { children.assign(ids.begin(), ids.end()); });
  // A handle naming itself as parent is not its own child.
  std::erase_if(children, [&](const Uuid& id) { return id == parent_id || visited.contains(id); });
  std::sort(children.begin(), children.end());
  return children;
}

std::vector<Uuid> RunHandleStore::child_handle_ids(const Uuid& parent_id, const RunHandleIdSet& visited) const {
  std::vector<Uuid> children = spawned_children(parent_id, visited);
  std::erase_if(children, [&](const Uuid& id) { return !live_handles_.contains(id); });
  return children;
}

template <typename Visit>
void RunHandleStore::for_each_spawned_below(const Uuid& root_id, RunHandleIdSet& visited, Visit&& visit) const {
  std::deque<Uuid> queue{root_id};
  while (!queue.empty()) {
    const Uuid current = queue.front();
    queue.pop_front();
    for (const Uuid& child : spawned_children(current, visited)) {
      visited.insert(child);
      queue.push_back(child);
      visit(child);
    }
  }
}

std::vector<Uuid> RunHandleStore::collect_descendants(const Uuid& root_id) const {
  RunHandleIdSet visited;
  return collect_descendants(root_id, visited);
}

std::vector<Uuid> RunHandleStore::collect_descendants(const Uuid& root_id, RunHandleIdSet& visited) const {
  std::vector<Uuid> found;
  visited.insert(root_id);
  for_each_spawned_below(root_id, visited, [&](const Uuid& id) {
    if (live_handles_.contains(id)) found.push_back(id);
  });
  return found;
}

std::uint64_t RunHandleStore::invalidate_unvisited_descendants(const Uuid& id, RunHandleIdSet& visited) {
  std::uint64_t invalidated = 0;
  for_each_spawned_below(id, visited, [&](const Uuid& descendant) {
    if (invalidate(descendant, InvalidationReason::ParentHandleInvalidated)) ++invalidated;
  });
  return invalidated;
}

std::uint64_t RunHandleStore::renarrow_descendants(const Uuid& parent_id, const GrantedScope& parent_scope,
                                                   RunHandleIdSet& visited) {
  // One level per handle whose children are being walked: the scope they are
  // cut to, and the children gathered before any of them changed.
  struct Level {
    GrantedScope parent_scope;
    std::vector<Uuid> children;
    std::size_t next = 0;
  };
  std::uint64_t affected = 0;
  std::vector<Level> levels;
  levels.push_back({parent_scope, spawned_children(parent_id, visited)});
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.children.size()) {
      levels.pop_back();
      continue;
    }
    const Uuid child = level.children[level.next++];
    visited.insert(child);
    std::optional<GrantedScope> current;
    live_handles_.read(child, [&](const RunHandle& handle) { current = handle.scope; });
    if (!current) {
      // Invalidated on its own: its live children still answer to this level's scope.
      GrantedScope same_scope = level.parent_scope;
      levels.push_back({std::move(same_scope), spawned_children(child, visited)});
      continue;
    }
    std::optional<GrantedScope> narrowed = narrow_to_parent(*current, level.parent_scope);
    if (!narrowed) {
      // Nothing of a restricted list survives: an empty list would lift the
      // restriction, so the child and everything below it lose their handles.
      if (invalidate(child, InvalidationReason::ParentHandleInvalidated)) ++affected;
      affected += invalidate_unvisited_descendants(child, visited);
      continue;
    }
    if (*narrowed != *current) {
      narrow_run_handle(child, *narrowed);
      ++affected;
    }
    std::vector<Uuid> grandchildren = spawned_children(child, visited);
    levels.push_back({std::move(*narrowed), std::move(grandchildren)});  // `level` is not used past here
  }
  return affected;
}

}  // namespace halvern
