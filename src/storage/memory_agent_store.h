// MemoryAgentStore: AgentStore over one hash map under one fair read-write
// lock. Its operations never fail (allocation failure raises std::bad_alloc
// and changes nothing). Thread-safe; share it through a
// std::shared_ptr<AgentStore>.
//
// Each agent is kept read-only behind a shared pointer, so get_shared hands
// out the stored record itself: every authorization of an agent principal
// reads its agent, a large record, without copying it. An update stores a
// new record and leaves one handed out unchanged.
//
// The ids are also kept under their agents' lookup names, so that
// find_in_tenant and find_by_lookup_name visit only the agents of that name,
// not every agent: a request may name its agent by lookup name.
#pragma once

#include <string>
#include <string_view>

#include "platform/text_map.h"
#include "storage/agent_store.h"
#include "storage/internal/record_map.h"

namespace halvern {

class MemoryAgentStore final : public AgentStore {
 public:
  MemoryAgentStore() = default;
  MemoryAgentStore(const MemoryAgentStore&) = delete;
  MemoryAgentStore& operator=(const MemoryAgentStore&) = delete;

  [[nodiscard]] AuthzResult<std::optional<Agent>> get(std::string_view id) const override;
  [[nodiscard]] AuthzResult<std::optional<Agent>> find_in_tenant(std::string_view lookup_name,
                                                                 const Uuid& tenant) const override;
  [[nodiscard]] AuthzResult<std::vector<Agent>> list() const override;
  [[nodiscard]] AuthzResult<Agent> create(Agent agent) override;
  [[nodiscard]] AuthzResult<Agent> update(Agent agent) override;
  [[nodiscard]] AuthzResult<bool> remove(std::string_view id) override;
  [[nodiscard]] AuthzResult<std::vector<Agent>> list_by_owner(std::string_view owner) const override;
  [[nodiscard]] AuthzResult<std::vector<Agent>> list_by_tenant(std::string_view tenant) const override;
  [[nodiscard]] AuthzResult<std::shared_ptr<const Agent>> get_shared(std::string_view id) const override;
  [[nodiscard]] AuthzResult<std::vector<std::shared_ptr<const Agent>>> find_by_lookup_name(
      std::string_view lookup_name, const std::optional<Uuid>& tenant, std::size_t limit) const override;

 private:
  using Records = storage::internal::RecordMap<Agent, storage::internal::RecordHolding::Shared>;

  // Runs visit(agent) on each agent named `lookup_name` until it returns
  // true. Under the records' lock.
  template <typename Visit>
  void visit_named(const Records::Map& records, std::string_view lookup_name, Visit visit) const;
  // Enters or takes out one id under a lookup name. Under the records'
  // exclusive lock; index_id changes nothing when it throws.
  void index_id(const std::string& lookup_name, const std::string& id);
  void unindex_id(std::string_view lookup_name, std::string_view id) noexcept;

  Records agents_;
  // lookup_name -> the ids of the agents that have it. Read and written
  // only under agents_' lock, so it changes in step with the records.
  TextMap<TextSet<>> ids_by_lookup_name_;
};

}  // namespace halvern
