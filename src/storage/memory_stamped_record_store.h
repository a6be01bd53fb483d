// MemoryStampedRecordStore: StampedRecordStore over one hash map under one
// fair read-write lock, reading the current time from the given clock
// (non-null; the system clock by default). Never fails (allocation failure
// raises std::bad_alloc and changes nothing). Thread-safe; share it through a
// std::shared_ptr<StampedRecordStore>.
#pragma once

#include <memory>

#include "platform/clock.h"
#include "storage/internal/clock_source.h"
#include "storage/internal/record_map.h"
#include "storage/stamped_record_store.h"

namespace halvern {

class MemoryStampedRecordStore final : public StampedRecordStore {
 public:
  explicit MemoryStampedRecordStore(
      std::shared_ptr<const Clock> clock = storage::internal::system_clock_source());
  MemoryStampedRecordStore(const MemoryStampedRecordStore&) = delete;
  MemoryStampedRecordStore& operator=(const MemoryStampedRecordStore&) = delete;

  [[nodiscard]] AuthzResult<StampedRecord> upsert(StampedRecord record) override;
  [[nodiscard]] AuthzResult<std::vector<StampedRecord>> list_active_for_subject(
      std::string_view subject_key) const override;
  [[nodiscard]] AuthzResult<std::vector<StampedRecord>> list_all() const override;
  [[nodiscard]] AuthzResult<std::vector<StampedRecord>> list_active() const override;
  [[nodiscard]] AuthzResult<std::optional<StampedRecord>> find_by_lookup_key(
      std::string_view lookup_key) const override;
  [[nodiscard]] AuthzResult<bool> unmark(std::string_view id, std::string_view text) override;
  [[nodiscard]] AuthzResult<void> touch(std::string_view id) override;

 private:
  [[nodiscard]] bool is_listed_active(const StampedRecord& record) const;

  std::shared_ptr<const Clock> clock_;
  storage::internal::RecordMap<StampedRecord> records_;
};

}  // namespace halvern
