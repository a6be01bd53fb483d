// AgentStore: the registered agents, one Agent per id. MemoryAgentStore is
// the in-memory implementation.
//
// Contract for every implementation:
// - Records cross by value; a lookup that finds nothing is nullopt / empty.
// - Refusals: create of a stored id -> EntityAlreadyExists "Agent '{id}'
//   already exists"; update of an absent id -> EntityNotFound "Agent '{id}'
//   not found". A refusal changes nothing.
// - find_in_tenant matches an agent by `lookup_name` (never by `name`), byte
//   for byte, and by its tenant resolved with resolve_record_tenant
//   (storage/record_tenant.h). An agent whose tenant text is unreadable is
//   skipped, never reported. When several agents match, which one is
//   returned is unspecified.
// - find_by_lookup_name matches as find_in_tenant does, but any tenant's
//   agent when no tenant is given, and returns at most `limit` of the
//   agents that match (which ones, when more match, is unspecified): a
//   caller that must tell one agent from several asks for two.
// - The filtered lists compare an optional field as text, byte for byte; an
//   agent whose field is absent never matches, not even the empty text.
// - get_shared is get for a caller that only reads the record and may keep
//   it a while: the record comes shared and read-only. A store that keeps its
//   records so can hand out its own; the default wraps a copy from get().
// - Thread-safe. The default operations (exists, get_shared,
//   find_by_lookup_name) are written once here.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "models/agent.h"
#include "models/authz_error.h"
#include "platform/uuid.h"

namespace halvern {

class AgentStore {
 public:
  virtual ~AgentStore() = default;

  [[nodiscard]] virtual AuthzResult<std::optional<Agent>> get(std::string_view id) const = 0;
  [[nodiscard]] virtual AuthzResult<std::optional<Agent>> find_in_tenant(std::string_view lookup_name,
                                                                         const Uuid& tenant) const = 0;
  [[nodiscard]] virtual AuthzResult<std::vector<Agent>> list() const = 0;
  [[nodiscard]] virtual AuthzResult<Agent> create(Agent agent) = 0;
  [[nodiscard]] virtual AuthzResult<Agent> update(Agent agent) = 0;
  [[nodiscard]] virtual AuthzResult<bool> remove(std::string_view id) = 0;
  [[nodiscard]] virtual AuthzResult<std::vector<Agent>> list_by_owner(std::string_view owner) const = 0;
  // Compares tenant_id as text: "default" matches only the text "default".
  [[nodiscard]] virtual AuthzResult<std::vector<Agent>> list_by_tenant(std::string_view tenant) const = 0;
  // Default: whether get() finds the id.
  [[nodiscard]] virtual AuthzResult<bool> exists(std::string_view id) const;
  // The agent get() finds, shared; null when it finds none. Default: a copy
  // of get()'s record.
  [[nodiscard]] virtual AuthzResult<std::shared_ptr<const Agent>> get_shared(std::string_view id) const;
  // Default: the first `limit` matches of list(), in its order.
  [[nodiscard]] virtual AuthzResult<std::vector<std::shared_ptr<const Agent>>> find_by_lookup_name(
      std::string_view lookup_name, const std::optional<Uuid>& tenant, std::size_t limit) const;
};

// Whether `agent` has that lookup name and, when `tenant` is given, belongs
// to it (resolve_record_tenant): the match of find_in_tenant and
// find_by_lookup_name.
[[nodiscard]] bool named_in_tenant(const Agent& agent, std::string_view lookup_name,
                                   const std::optional<Uuid>& tenant);

// The agent of a by-value answer (get, find_in_tenant), moved into a shared
// record; null when the answer holds none. An error passes unchanged.
[[nodiscard]] AuthzResult<std::shared_ptr<const Agent>> share_agent(AuthzResult<std::optional<Agent>> found);

}  // namespace halvern
