// StampedRecordStore: StampedRecords, one per id, found by lookup key and
// listed newest first. MemoryStampedRecordStore is the in-memory
// implementation. The interface has no lookup by id and no delete.
//
// Contract for every implementation:
// - Records cross by value. Nothing is refused: upsert replaces whole, a miss
//   is nullopt / false / an empty list.
// - Listed as active: `active` set and unexpired at the current time (an
//   expires_at equal to now is still unexpired). list_all and
//   find_by_lookup_key return every record.
// - unmark clears active and sets unmarked_at (now) and unmark_text in one
//   exclusive step; touch stamps touched_at. Only upsert sets active again.
// - Keys are compared byte for byte. Thread-safe.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "models/authz_error.h"
#include "models/stamped_record.h"

namespace halvern {

class StampedRecordStore {
 public:
  virtual ~StampedRecordStore() = default;

  [[nodiscard]] virtual AuthzResult<StampedRecord> upsert(StampedRecord record) = 0;
  [[nodiscard]] virtual AuthzResult<std::vector<StampedRecord>> list_active_for_subject(
      std::string_view subject_key) const = 0;
  // Every record, latest sort_time first; equal times in unspecified order.
  [[nodiscard]] virtual AuthzResult<std::vector<StampedRecord>> list_all() const = 0;
  [[nodiscard]] virtual AuthzResult<std::vector<StampedRecord>> list_active() const = 0;
  // Some record with that lookup key (which one, when several share it, is
  // unspecified), active or not.
  [[nodiscard]] virtual AuthzResult<std::optional<StampedRecord>> find_by_lookup_key(
      std::string_view lookup_key) const = 0;
  // Whether a record was unmarked (false: no record has that id).
  [[nodiscard]] virtual AuthzResult<bool> unmark(std::string_view id, std::string_view text) = 0;
  [[nodiscard]] virtual AuthzResult<void> touch(std::string_view id) = 0;
};

}  // namespace halvern
