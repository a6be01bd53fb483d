// MemoryMarkableRecordStore: MarkableRecordStore over one hash map under one
// fair read-write lock, reading the current time from the given clock
// (non-null; the system clock by default). Never fails (allocation failure
// raises std::bad_alloc and changes nothing). Thread-safe; share it through a
// std::shared_ptr<MarkableRecordStore>.
#pragma once

#include <memory>

#include "platform/clock.h"
#include "storage/internal/clock_source.h"
#include "storage/internal/record_map.h"
#include "storage/markable_record_store.h"

namespace halvern {

class MemoryMarkableRecordStore final : public MarkableRecordStore {
 public:
  explicit MemoryMarkableRecordStore(
      std::shared_ptr<const Clock> clock = storage::internal::system_clock_source());
  MemoryMarkableRecordStore(const MemoryMarkableRecordStore&) = delete;
  MemoryMarkableRecordStore& operator=(const MemoryMarkableRecordStore&) = delete;

  [[nodiscard]] AuthzResult<std::optional<MarkableRecord>> get(std::string_view id) const override;
  [[nodiscard]] AuthzResult<std::vector<MarkableRecord>> list_active_for_subject(
      std::string_view subject_key) const override;
  [[nodiscard]] AuthzResult<std::vector<MarkableRecord>> list_for_group(
      std::string_view group_key) const override;
  [[nodiscard]] AuthzResult<std::vector<MarkableRecord>> list_active_for_group(
      std::string_view group_key) const override;
  [[nodiscard]] AuthzResult<MarkableRecord> upsert(MarkableRecord record) override;
  [[nodiscard]] AuthzResult<bool> mark(std::string_view id, std::string_view text) override;
  [[nodiscard]] AuthzResult<void> touch(std::string_view id) override;
  [[nodiscard]] AuthzResult<std::uint64_t> delete_for_group(std::string_view group_key) override;
  [[nodiscard]] AuthzResult<std::vector<MarkableRecord>> list_active() const override;

 private:
  [[nodiscard]] bool is_active(const MarkableRecord& record) const;

  std::shared_ptr<const Clock> clock_;
  storage::internal::RecordMap<MarkableRecord> records_;
};

}  // namespace halvern
