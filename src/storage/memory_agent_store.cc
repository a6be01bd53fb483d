/*
 * Keeps agents in one map of immutable shared records beside a second map from lookup name to ids,
 * both guarded by the record map's lock. Writes run inside agents_.write, so both maps change in
 * one exclusive step; name lookups run inside agents_.read and go from name to ids to records.
 * Touching the name map outside those callbacks would race. Owner and tenant lists have no index
 * and scan every record.
 */
#include "storage/memory_agent_store.h"

#include <memory>
#include <utility>

#include "storage/store_errors.h"

namespace halvern {

namespace {

constexpr std::string_view kKind = "Agent";

}  // namespace

template <typename Visit>
void MemoryAgentStore::visit_named(const Records::Map& records, std::string_view lookup_name, Visit visit) const {
  const auto named = ids_by_lookup_name_.find(lookup_name);
  if (named == ids_by_lookup_name_.end()) return;
  for (const std::string& id : named->second) {
    const auto record = records.find(std::string_view(id));
    if (record != records.end() && visit(record->second)) return;
  }
}

// When the insert throws, only a name added by this very call is taken out again; a name already
// present keeps its other ids.
void MemoryAgentStore::index_id(const std::string& lookup_name, const std::string& id) {
  const auto [named, added] = ids_by_lookup_name_.try_emplace(lookup_name);
  try {
    named->second.insert(id);
  } catch (...) {
    if (added) ids_by_lookup_name_.erase(named);
    throw;
  }
}

// An unknown name or id is ignored. A name leaves with its last id, so no empty sets build up.
void MemoryAgentStore::unindex_id(std::string_view lookup_name, std::string_view id) noexcept {
  const auto named = ids_by_lookup_name_.find(lookup_name);
  if (named == ids_by_lookup_name_.end()) return;
  if (const auto entry = named->second.find(id); entry != named->second.end()) named->second.erase(entry);
  if (named->second.empty()) ids_by_lookup_name_.erase(named);
}

AuthzResult<std::optional<Agent>> MemoryAgentStore::get(std::string_view id) const {
  return agents_.get(id);
}

AuthzResult<std::shared_ptr<const Agent>> MemoryAgentStore::get_shared(std::string_view id) const {
  return agents_.get_shared(id);
}

AuthzResult<std::optional<Agent>> MemoryAgentStore::find_in_tenant(std::string_view lookup_name,
                                                                   const Uuid& tenant) const {
  return agents_.read([&](const Records::Map& records) {
    std::optional<Agent> found;
    visit_named(records, lookup_name, [&](const std::shared_ptr<const Agent>& agent) {
      if (!named_in_tenant(*agent, lookup_name, tenant)) return false;
      found = *agent;
      return true;
    });
    return found;
  });
}

AuthzResult<std::vector<std::shared_ptr<const Agent>>> MemoryAgentStore::find_by_lookup_name(
    std::string_view lookup_name, const std::optional<Uuid>& tenant, std::size_t limit) const {
  return agents_.read([&](const Records::Map& records) {
    std::vector<std::shared_ptr<const Agent>> named;
    // The size is tested only after a push, so a limit of 0 would never match and every fitting
    // agent would come back. With limit 2 the walk stops at the second match.
    if (limit == 0) return named;
    visit_named(records, lookup_name, [&](const std::shared_ptr<const Agent>& agent) {
      if (!named_in_tenant(*agent, lookup_name, tenant)) return false;
      named.push_back(agent);
      return named.size() == limit;
    });
    return named;
  });
}

AuthzResult<std::vector<Agent>> MemoryAgentStore::list() const { return agents_.copy_all(); }

AuthzResult<Agent> MemoryAgentStore::create(Agent agent) {
  auto held = std::make_shared<const Agent>(agent);
  std::string key = agent.id;
  const bool created = agents_.write([&](Records::Map& records) {
    if (records.contains(std::string_view(key))) return false;
    // The name goes in first because unindex_id cannot throw, so a failing emplace can be undone.
    index_id(held->lookup_name, key);
    try {
      records.emplace(std::move(key), std::move(held));
    } catch (...) {
      // Reads agent rather than key and held, which may already have been moved from.
      unindex_id(agent.lookup_name, agent.id);
      throw;
    }
    return true;
  });
  if (!created) return std::unexpected(already_exists_error(kKind, agent.id));
  return agent;
}

AuthzResult<Agent> MemoryAgentStore::update(Agent agent) {
  auto held = std::make_shared<const Agent>(agent);
  const bool updated = agents_.write([&](Records::Map& records) {
    const auto found = records.find(std::string_view(agent.id));
    if (found == records.end()) return false;
    // The new name is entered before the old one leaves, because index_id can throw and nothing
    // has changed by then. The old name is read from the stored record, so both calls precede its
    // replacement. An unchanged name must skip them: unindex_id would take out the id just
    // entered.
    if (found->second->lookup_name != agent.lookup_name) {
      index_id(agent.lookup_name, agent.id);
      unindex_id(found->second->lookup_name, agent.id);
    }
    found->second = std::move(held);
    return true;
  });
  if (!updated) return std::unexpected(not_found_error(kKind, agent.id));
  return agent;
}

AuthzResult<bool> MemoryAgentStore::remove(std::string_view id) {
  return agents_.write([&](Records::Map& records) {
    const auto found = records.find(id);
    if (found == records.end()) return false;
    // Needs the stored record's name, so it comes before the erase.
    unindex_id(found->second->lookup_name, id);
    records.erase(found);
    return true;
  });
}

AuthzResult<std::vector<Agent>> MemoryAgentStore::list_by_owner(std::string_view owner) const {
  return agents_.copy_if([owner](const Agent& agent) { return agent.owner == owner; });
}

AuthzResult<std::vector<Agent>> MemoryAgentStore::list_by_tenant(std::string_view tenant) const {
  return agents_.copy_if([tenant](const Agent& agent) { return agent.tenant_id == tenant; });
}

}  // namespace halvern
