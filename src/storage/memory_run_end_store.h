// MemoryRunEndStore: RunEndStore over two hash maps (ends by run key, ends by
// secondary key), each under its own std::mutex, held only for one insertion
// or one pass over a key list and never both at once. Tables only grow.
// record fails (Server) only when memory for a new key cannot be obtained.
// Thread-safe; share it through a std::shared_ptr<RunEndStore>.
#pragma once

#include <mutex>
#include <span>
#include <string>

#include "storage/internal/record_map.h"
#include "storage/run_end_store.h"

namespace halvern {

class MemoryRunEndStore final : public RunEndStore {
 public:
  MemoryRunEndStore() = default;
  MemoryRunEndStore(const MemoryRunEndStore&) = delete;
  MemoryRunEndStore& operator=(const MemoryRunEndStore&) = delete;

  [[nodiscard]] AuthzResult<void> record(const RunEndRecord& end) override;
  [[nodiscard]] AuthzResult<std::optional<UtcTime>> earliest_end(const RunEndQuery& query) const override;
  [[nodiscard]] bool flag_one() const override { return true; }
  [[nodiscard]] bool flag_two() const override { return false; }
  [[nodiscard]] bool is_ended(std::string_view run_key) const override;

 private:
  class EndTable {
   public:
    // Keeps the earlier of the stored and the given time; an empty key is
    // ignored. Fails only when the new entry cannot be allocated.
    [[nodiscard]] AuthzResult<void> record_earliest(std::string_view key, UtcTime ended_at);
    [[nodiscard]] std::optional<UtcTime> earliest_of(std::span<const std::string> keys) const;
    [[nodiscard]] bool contains(std::string_view key) const;

   private:
    mutable std::mutex mutex_;
    TextMap<UtcTime> ends_;
  };

  EndTable ends_by_key_;
  EndTable ends_by_secondary_key_;
};

}  // namespace halvern
