// GoalCache: goals found in the goal store, by id, read through by the
// pipeline's goal lookup. A cached goal is answered from here from its
// first successful lookup on, without another store read.
//
// Bounded: at most `capacity` goals (default 4,096). A new goal beyond that
// evicts the goal that was first cached longest ago; an evicted goal is
// simply read from the store again at its next lookup.
//
// Thread-safety: one fair read-write lock (arrival order); get holds it for
// reading, insert for writing, each only for its own in-memory work.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "authz/internal/bounded_fifo_map.h"
#include "models/authz_error.h"
#include "models/goal.h"
#include "platform/fair_shared_mutex.h"
#include "platform/text_map.h"
#include "storage/goal_store.h"

namespace halvern {

class GoalCache {
 public:
  static constexpr std::size_t kDefaultCapacity = 4'096;

  explicit GoalCache(std::size_t capacity = kDefaultCapacity);
  GoalCache(const GoalCache&) = delete;
  GoalCache& operator=(const GoalCache&) = delete;

  // A copy of the cached goal, or none.
  [[nodiscard]] std::optional<Goal> get(std::string_view goal_id) const;
  // Caches the goal under `goal_id`, replacing a goal cached there.
  void insert(std::string goal_id, Goal goal);

  [[nodiscard]] std::size_t size() const;

 private:
  mutable FairSharedMutex mutex_;
  authz::internal::BoundedFifoMap<std::string, Goal, TextHash> goals_;
};

// The goal through the cache: a cached goal is answered without a store
// read; otherwise the store's goal is cached and returned. A goal the store
// does not know is none, not an error, and is asked for again next time
// (misses are not cached). A store error is returned as it is and nothing
// is cached; the pipeline leaves the goal facts out either way. No lock is
// held across the store call.
[[nodiscard]] AuthzResult<std::optional<Goal>> lookup_goal(const GoalStore& store, GoalCache& cache,
                                                          std::string_view goal_id);

}  // namespace halvern
