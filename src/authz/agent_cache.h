// AgentCache: the lookup names of the agents found so far, so that a later
// request may name an agent instead of giving its id. It never answers for
// an agent's record: callers fetch the record from the agent store by the
// id the cache gives them.
//
// What it keeps of an agent is its id and lookup_name (the record itself is
// always read fresh from the store). Bounded: at most `capacity` agents
// (default 16,384); when a new agent would exceed that, the agent
// remembered first is forgotten. Forgetting only means that a later request
// naming that agent without its id resolves to nothing until the agent is
// found by id again, as before it was first found.
//
// Thread-safety: one fair read-write lock (arrival order); a name lookup
// holds it for reading, remember for writing, each for its own in-memory
// work only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "authz/internal/bounded_fifo_map.h"
#include "models/agent.h"
#include "platform/fair_shared_mutex.h"
#include "platform/text_map.h"

namespace halvern {

class AgentCache {
 public:
  static constexpr std::size_t kDefaultCapacity = 16'384;

  explicit AgentCache(std::size_t capacity = kDefaultCapacity);
  AgentCache(const AgentCache&) = delete;
  AgentCache& operator=(const AgentCache&) = delete;

  // Remembers the agent under its id, replacing what was kept for that id.
  void remember(const Agent& agent);

  // The id of the one remembered agent whose lookup_name equals `name` byte
  // for byte; none when no agent or more than one has that name.
  [[nodiscard]] std::optional<std::string> id_for_lookup_name(std::string_view name) const;

  [[nodiscard]] bool contains(std::string_view id) const;
  [[nodiscard]] std::size_t size() const;

 private:
  void unindex(const std::string& id, const std::string& lookup_name);

  mutable FairSharedMutex mutex_;
  authz_internal::BoundedFifoMap<std::string, std::string, TextHash> lookup_names_;  // id -> lookup_name
  TextMap<std::vector<std::string>> ids_by_lookup_name_;
};

}  // namespace halvern
