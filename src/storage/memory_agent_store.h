// MemoryAgentStore: AgentStore over one hash map under one fair read-write
// lock. Its operations never fail (allocation failure raises std::bad_alloc
// and changes nothing). Thread-safe; share it through a
// std::shared_ptr<AgentStore>.
//
// Each agent is kept read-only behind a shared pointer, so get_shared hands
// out the stored record itself: every authorization of an agent principal
// reads its agent, a large record, without copying it. An update stores a
// new record and leaves one handed out unchanged.
#pragma once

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

 private:
  storage_internal::RecordMap<Agent, storage_internal::RecordHolding::Shared> agents_;
};

}  // namespace halvern
