/*
 * Keeps markable records in one map and filters them by subject or group on each listing. Marking
 * keeps the record and only hides it from the active listings; delete_for_group is what removes
 * records.
 */
#include "storage/memory_markable_record_store.h"

#include <string>
#include <utility>

#include "storage/internal/record_rules.h"

namespace halvern {

MemoryMarkableRecordStore::MemoryMarkableRecordStore(std::shared_ptr<const Clock> clock)
    : clock_(std::move(clock)) {}

// Active means unmarked and unexpired. The clock is passed in for each record rather than read
// once per listing, so records in one listing may be judged at slightly different moments.
bool MemoryMarkableRecordStore::is_active(const MarkableRecord& record) const {
  return !record.marked && storage::internal::unexpired(record.expires_at, *clock_);
}

AuthzResult<std::optional<MarkableRecord>> MemoryMarkableRecordStore::get(std::string_view id) const {
  return records_.get(id);
}

AuthzResult<std::vector<MarkableRecord>> MemoryMarkableRecordStore::list_active_for_subject(
    std::string_view subject_key) const {
  return records_.copy_if([&](const MarkableRecord& record) {
    return record.subject_key == subject_key && is_active(record);
  });
}

AuthzResult<std::vector<MarkableRecord>> MemoryMarkableRecordStore::list_for_group(
    std::string_view group_key) const {
  return records_.copy_if([&](const MarkableRecord& record) { return record.group_key == group_key; });
}

AuthzResult<std::vector<MarkableRecord>> MemoryMarkableRecordStore::list_active_for_group(
    std::string_view group_key) const {
  return records_.copy_if([&](const MarkableRecord& record) {
    return record.group_key == group_key && is_active(record);
  });
}

AuthzResult<MarkableRecord> MemoryMarkableRecordStore::upsert(MarkableRecord record) {
  records_.upsert(record);
  return record;
}

// Returns whether the id was found. Marking a marked record again replaces its time and text and
// still returns true.
AuthzResult<bool> MemoryMarkableRecordStore::mark(std::string_view id, std::string_view text) {
  // The text is copied before the lock so the in-place change cannot fail halfway.
  std::string mark_text(text);
  return records_
      .modify(id,
              [&](MarkableRecord& record) {
                record.marked = true;
                record.marked_at = clock_->now();
                record.mark_text = std::move(mark_text);
                // This value only makes the result of modify non-empty; has_value below tests
                // that, not the bool itself.
                return true;
              })
      .has_value();
}

// An unknown id is ignored and still counts as success, whereas mark returns false for it. Marked
// and expired records are touched too.
AuthzResult<void> MemoryMarkableRecordStore::touch(std::string_view id) {
  (void)records_.modify(id, [&](MarkableRecord& record) {
    record.touched_at = clock_->now();
    return true;
  });
  return {};
}

// Removes the whole group in one write, marked and expired records included, and returns how many
// went; an unknown group gives 0.
AuthzResult<std::uint64_t> MemoryMarkableRecordStore::delete_for_group(std::string_view group_key) {
  return records_.write([group_key](auto& records) {
    return static_cast<std::uint64_t>(
        std::erase_if(records, [group_key](const auto& entry) { return entry.second.group_key == group_key; }));
  });
}

AuthzResult<std::vector<MarkableRecord>> MemoryMarkableRecordStore::list_active() const {
  return records_.copy_if([this](const MarkableRecord& record) { return is_active(record); });
}

}  // namespace halvern
