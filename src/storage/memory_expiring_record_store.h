// MemoryExpiringRecordStore: ExpiringRecordStore over three maps, each under
// its own fair read-write lock: the records by id, and the subject and target
// indexes of ids in creation order. Reads the current time from the given
// clock (non-null; the system clock by default).
//
// Lock order: an index lock may be held while the record lock is taken (the
// two indexed listings); never the reverse, and writers hold one lock at a
// time, so no two operations can wait on each other in a cycle.
//
// create's refusals are those of ExpiringRecordStore; every other operation
// never fails (allocation failure raises std::bad_alloc). Thread-safe; share
// it through a std::shared_ptr<ExpiringRecordStore>.
#pragma once

#include <memory>

#include "platform/clock.h"
#include "storage/expiring_record_store.h"
#include "storage/internal/clock_source.h"
#include "storage/internal/id_index.h"
#include "storage/internal/record_map.h"

namespace halvern {

class MemoryExpiringRecordStore final : public ExpiringRecordStore {
 public:
  explicit MemoryExpiringRecordStore(
      std::shared_ptr<const Clock> clock = storage::internal::system_clock_source(),
      std::int64_t default_ttl_secs = kDefaultRecordTtlSecs);
  MemoryExpiringRecordStore(const MemoryExpiringRecordStore&) = delete;
  MemoryExpiringRecordStore& operator=(const MemoryExpiringRecordStore&) = delete;

  [[nodiscard]] AuthzResult<std::optional<ExpiringRecord>> get(std::string_view id) const override;
  [[nodiscard]] AuthzResult<std::vector<ExpiringRecord>> list() const override;
  [[nodiscard]] AuthzResult<ExpiringRecord> create(NewExpiringRecord request) override;
  [[nodiscard]] AuthzResult<bool> remove(std::string_view id) override;
  [[nodiscard]] AuthzResult<std::vector<ExpiringRecord>> list_live_for_subject(
      std::string_view subject_id) const override;
  [[nodiscard]] AuthzResult<std::vector<ExpiringRecord>> list_active_for_target(
      std::string_view target_id) const override;
  [[nodiscard]] AuthzResult<std::vector<ExpiringRecord>> list_live_by_tag(std::string_view tag) const override;
  [[nodiscard]] AuthzResult<bool> mark(std::string_view id) override;
  [[nodiscard]] AuthzResult<std::uint64_t> delete_for_subject(std::string_view subject_id) override;
  [[nodiscard]] AuthzResult<std::uint64_t> delete_for_target(std::string_view target_id) override;
  [[nodiscard]] AuthzResult<std::uint64_t> purge_expired() override;
  [[nodiscard]] AuthzResult<ExpiringRecordStats> stats() const override;

 private:
  // Copies of the records listed under `key` in `index` that pass `keep`.
  template <typename Keep>
  [[nodiscard]] std::vector<ExpiringRecord> indexed_records(const storage::internal::IdIndex& index,
                                                            std::string_view key, Keep keep) const;
  [[nodiscard]] std::uint64_t delete_indexed(const storage::internal::IdIndex& index, std::string_view key);

  std::shared_ptr<const Clock> clock_;
  std::int64_t default_ttl_secs_;
  storage::internal::RecordMap<ExpiringRecord> records_;
  storage::internal::IdIndex subject_index_;
  storage::internal::IdIndex target_index_;
};

}  // namespace halvern
