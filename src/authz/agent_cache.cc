/*
 * Keeps two maps in step under one lock: a bounded one from agent id to lookup name, and its
 * reverse from lookup name to the ids that carry it. Remembering an agent updates both, and an id
 * leaves the reverse map when its agent is renamed or evicted. A name shared by two ids resolves
 * to neither until one of them goes.
 */
#include "authz/agent_cache.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>

namespace halvern {

AgentCache::AgentCache(std::size_t capacity) : lookup_names_(capacity) {}

void AgentCache::unindex(const std::string& id, const std::string& lookup_name) {
  const auto it = ids_by_lookup_name_.find(lookup_name);
  if (it == ids_by_lookup_name_.end()) return;
  std::erase(it->second, id);
  if (it->second.empty()) ids_by_lookup_name_.erase(it);
}

void AgentCache::remember(const Agent& agent) {
  {
    // Every request finds its agent again: a shared look spares them the
    // exclusive lock while nothing changes.
    std::shared_lock lock(mutex_);
    const std::string* known = lookup_names_.find(agent.id);
    if (known != nullptr && *known == agent.lookup_name) return;
  }
  // Another thread may have stored this agent between the two locks, so the lookup is repeated;
  // otherwise its id could be listed twice and its name would stop resolving.
  std::unique_lock lock(mutex_);
  if (const std::string* known = lookup_names_.find(agent.id)) {
    if (*known == agent.lookup_name) return;
    unindex(agent.id, *known);
  }
  ids_by_lookup_name_[agent.lookup_name].push_back(agent.id);
  lookup_names_.insert_or_assign(agent.id, agent.lookup_name,
                                 [this](const std::string& id, const std::string& name) { unindex(id, name); });
}

std::optional<std::string> AgentCache::id_for_lookup_name(std::string_view name) const {
  std::shared_lock lock(mutex_);
  const auto it = ids_by_lookup_name_.find(name);
  if (it == ids_by_lookup_name_.end() || it->second.size() != 1) return std::nullopt;
  return it->second.front();
}

bool AgentCache::contains(std::string_view id) const {
  std::shared_lock lock(mutex_);
  return lookup_names_.find(id) != nullptr;
}

std::size_t AgentCache::size() const {
  std::shared_lock lock(mutex_);
  return lookup_names_.size();
}

}  // namespace halvern
