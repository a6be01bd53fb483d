// MarkableRecordStore: MarkableRecords, one per id, grouped by group_key and
// naming a subject. MemoryMarkableRecordStore is the in-memory implementation.
//
// Contract for every implementation:
// - Records cross by value. Nothing is refused: upsert replaces whole, a miss
//   is nullopt / false / 0 / an empty list.
// - Active: not marked and unexpired at the current time (an expires_at equal
//   to now is still unexpired). The "active" lists leave other records out;
//   get and list_for_group return every record.
// - mark sets marked, marked_at (now) and mark_text in one exclusive step;
//   touch stamps touched_at. Only upsert clears a mark.
// - Keys are compared byte for byte. Thread-safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "models/authz_error.h"
#include "models/markable_record.h"

namespace halvern {

class MarkableRecordStore {
 public:
  virtual ~MarkableRecordStore() = default;

  [[nodiscard]] virtual AuthzResult<std::optional<MarkableRecord>> get(std::string_view id) const = 0;
  [[nodiscard]] virtual AuthzResult<std::vector<MarkableRecord>> list_active_for_subject(
      std::string_view subject_key) const = 0;
  [[nodiscard]] virtual AuthzResult<std::vector<MarkableRecord>> list_for_group(
      std::string_view group_key) const = 0;
  [[nodiscard]] virtual AuthzResult<std::vector<MarkableRecord>> list_active_for_group(
      std::string_view group_key) const = 0;
  [[nodiscard]] virtual AuthzResult<MarkableRecord> upsert(MarkableRecord record) = 0;
  // Whether a record was marked (false: no record has that id).
  [[nodiscard]] virtual AuthzResult<bool> mark(std::string_view id, std::string_view text) = 0;
  [[nodiscard]] virtual AuthzResult<void> touch(std::string_view id) = 0;
  // Removes every record of the group, marked or expired alike; how many.
  [[nodiscard]] virtual AuthzResult<std::uint64_t> delete_for_group(std::string_view group_key) = 0;
  [[nodiscard]] virtual AuthzResult<std::vector<MarkableRecord>> list_active() const = 0;
};

}  // namespace halvern
