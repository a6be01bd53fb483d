/*
 * Keeps stamped records in one map, with an active flag and an optional-looking end of life judged
 * together by is_listed_active for the active listings. Unmarking clears the flag but keeps the
 * record, so list_all and find_by_lookup_key can still return it.
 */
#include "storage/memory_stamped_record_store.h"

#include <algorithm>
#include <string>
#include <utility>

#include "storage/internal/record_rules.h"

namespace halvern {

MemoryStampedRecordStore::MemoryStampedRecordStore(std::shared_ptr<const Clock> clock)
    : clock_(std::move(clock)) {}

// Both conditions must hold: a record with its flag still set drops out of the active listings
// once it expires, without any write to it.
bool MemoryStampedRecordStore::is_listed_active(const StampedRecord& record) const {
  return record.active && storage::internal::unexpired(record.expires_at, *clock_);
}

AuthzResult<StampedRecord> MemoryStampedRecordStore::upsert(StampedRecord record) {
  records_.upsert(record);
  return record;
}

AuthzResult<std::vector<StampedRecord>> MemoryStampedRecordStore::list_active_for_subject(
    std::string_view subject_key) const {
  return records_.copy_if([&](const StampedRecord& record) {
    return record.subject_key == subject_key && is_listed_active(record);
  });
}

AuthzResult<std::vector<StampedRecord>> MemoryStampedRecordStore::list_all() const {
  std::vector<StampedRecord> all = records_.copy_all();
  // Latest sort_time first; records with equal times keep the order in which copy_all gave them.
  std::stable_sort(all.begin(), all.end(), [](const StampedRecord& a, const StampedRecord& b) {
    return a.sort_time > b.sort_time;
  });
  return all;
}

AuthzResult<std::vector<StampedRecord>> MemoryStampedRecordStore::list_active() const {
  return records_.copy_if([this](const StampedRecord& record) { return is_listed_active(record); });
}

// Neither the active flag nor the expiry is checked, so a caller that needs a usable record has to
// test both itself.
AuthzResult<std::optional<StampedRecord>> MemoryStampedRecordStore::find_by_lookup_key(
    std::string_view lookup_key) const {
  return records_.find_first([lookup_key](const StampedRecord& record) { return record.lookup_key == lookup_key; });
}

// Returns whether the id was found, not whether the flag changed: unmarking twice returns true
// both times, and the second call replaces the time and text.
AuthzResult<bool> MemoryStampedRecordStore::unmark(std::string_view id, std::string_view text) {
  // The text is copied before the lock so the in-place change cannot fail halfway.
  std::string unmark_text(text);
  return records_
      .modify(id,
              [&](StampedRecord& record) {
                record.active = false;
                record.unmarked_at = clock_->now();
                record.unmark_text = std::move(unmark_text);
                return true;
              })
      .has_value();
}

// Succeeds for an unknown id as well, without creating a record, and leaves the active flag and
// expiry alone.
AuthzResult<void> MemoryStampedRecordStore::touch(std::string_view id) {
  (void)records_.modify(id, [&](StampedRecord& record) {
    record.touched_at = clock_->now();
    return true;
  });
  return {};
}

}  // namespace halvern
