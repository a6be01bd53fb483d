// The in-memory expiring record store. create validates everything that can
// fail (time to live, expiry range, random source) before it takes the first
// lock, so a refused create stores nothing anywhere.
#include "storage/memory_expiring_record_store.h"

#include <string>
#include <utility>

#include "platform/result_macros.h"
#include "platform/text_map.h"
#include "platform/uuid.h"

namespace halvern {

namespace {

// The bound is strict: a record whose expires_at equals now has expired, so a time to live of 0
// gives a record that is not live even at its creation time.
bool is_live(const ExpiringRecord& record, UtcTime now) { return record.expires_at > now; }

bool is_active(const ExpiringRecord& record, UtcTime now) { return is_live(record, now) && !record.marked; }

// created_at plus the time to live, refused when out of range.
AuthzResult<UtcTime> expiry_after(UtcTime created_at, std::int64_t ttl_secs) {
  // Negative values down to the same bound are accepted and give a record that is already expired
  // when stored.
  if (ttl_secs > kMaxRecordTtlSecs || ttl_secs < -kMaxRecordTtlSecs) {
    return std::unexpected(AuthzError(AuthzErrorKind::InvalidRequest,
                                      "record time to live out of range: " + std::to_string(ttl_secs) +
                                          " seconds"));
  }
  std::optional<UtcTime> expires_at = add_seconds(created_at, ttl_secs);
  if (!expires_at) {
    return std::unexpected(AuthzError(AuthzErrorKind::InvalidRequest,
                                      "record expiry out of range: " + std::to_string(ttl_secs) +
                                          " seconds after " + format_rfc3339_z(created_at)));
  }
  return *expires_at;
}

// Turns an InternalFault from id generation into an error result that create can return; other
// exceptions pass through.
AuthzResult<std::string> fresh_record_id() {
  try {
    return Uuid::new_v4().to_string();
  } catch (const InternalFault& fault) {
    return std::unexpected(AuthzError(AuthzErrorKind::Internal, fault.what()));
  }
}

}  // namespace

// The default is not checked here; expiry_after tests it on each create that gives no ttl_secs.
MemoryExpiringRecordStore::MemoryExpiringRecordStore(std::shared_ptr<const Clock> clock,
                                                     std::int64_t default_ttl_secs)
    : clock_(std::move(clock)), default_ttl_secs_(default_ttl_secs) {}

AuthzResult<std::optional<ExpiringRecord>> MemoryExpiringRecordStore::get(std::string_view id) const {
  return records_.get(id);
}

AuthzResult<std::vector<ExpiringRecord>> MemoryExpiringRecordStore::list() const {
  return records_.copy_all();
}

AuthzResult<ExpiringRecord> MemoryExpiringRecordStore::create(NewExpiringRecord request) {
  HALVERN_ASSIGN_OR_RETURN(std::string id, fresh_record_id());
  // Read once, so created_at and the base of expires_at are the same instant.
  const UtcTime now = clock_->now();
  HALVERN_ASSIGN_OR_RETURN(const UtcTime expires_at, expiry_after(now, request.ttl_secs.value_or(default_ttl_secs_)));

  ExpiringRecord record{
      .id = std::move(id),
      .subject = std::move(request.subject),
      .label = std::move(request.label),
      .target_id = std::move(request.target_id),
      .note = std::nullopt,
      .terms = std::move(request.terms),
      .tag = std::move(request.tag),
      .detail = std::move(request.detail),
      .created_at = now,
      .expires_at = expires_at,
      .marked = false,
  };
  // Each of these three calls takes and releases its own lock, so get can find the record shortly
  // before the subject and target lists do.
  records_.upsert(record);
  subject_index_.append(record.subject.id, record.id);
  target_index_.append(record.target_id, record.id);
  return record;
}

AuthzResult<bool> MemoryExpiringRecordStore::remove(std::string_view id) { return records_.erase(id); }

// Holds the index's shared lock while taking the records' shared lock. Code that nests the two
// must keep this order, index first, or it can deadlock. Ids without a record are skipped, because
// remove and delete_indexed erase from records_ and leave the indexes alone. One clock reading
// judges all ids, and results follow the order in which the ids were appended.
template <typename Keep>
std::vector<ExpiringRecord> MemoryExpiringRecordStore::indexed_records(const storage::internal::IdIndex& index,
                                                                       std::string_view key, Keep keep) const {
  return index.visit_ids(key, [&](const std::vector<std::string>& ids) {
    return records_.read([&](const auto& records) {
      const UtcTime now = clock_->now();
      std::vector<ExpiringRecord> kept;
      for (const std::string& id : ids) {
        auto found = records.find(std::string_view(id));
        if (found != records.end() && keep(found->second, now)) kept.push_back(found->second);
      }
      return kept;
    });
  });
}

AuthzResult<std::vector<ExpiringRecord>> MemoryExpiringRecordStore::list_live_for_subject(
    std::string_view subject_id) const {
  return indexed_records(subject_index_, subject_id, is_live);
}

AuthzResult<std::vector<ExpiringRecord>> MemoryExpiringRecordStore::list_active_for_target(
    std::string_view target_id) const {
  return indexed_records(target_index_, target_id, is_active);
}

// No index covers tags, so this scans every record and returns matches in map order. Marked
// records are included while they are live.
AuthzResult<std::vector<ExpiringRecord>> MemoryExpiringRecordStore::list_live_by_tag(std::string_view tag) const {
  return records_.read([&](const auto& records) {
    const UtcTime now = clock_->now();
    std::vector<ExpiringRecord> tagged;
    for (const auto& [id, record] : records) {
      if (record.tag == tag && is_live(record, now)) tagged.push_back(record);
    }
    return tagged;
  });
}

// Neither expiry nor an earlier mark is tested, so marking again also answers true. The lambda
// returns a value only because modify requires one; false comes from modify's nullopt for an
// absent id.
AuthzResult<bool> MemoryExpiringRecordStore::mark(std::string_view id) {
  return records_
      .modify(id,
              [](ExpiringRecord& record) {
                record.marked = true;
                return true;
              })
      .has_value();
}

std::uint64_t MemoryExpiringRecordStore::delete_indexed(const storage::internal::IdIndex& index,
                                                        std::string_view key) {
  // Works on a copy, so the index lock is released before the exclusive records lock is taken. A
  // record indexed after this copy survives the call.
  const std::vector<std::string> ids = index.ids(key);
  return records_.write([&ids](auto& records) {
    std::uint64_t removed = 0;
    // erase yields 1 or 0, so ids whose record is already gone add nothing: three ids with one
    // removed earlier give 2.
    for (const std::string& id : ids) removed += records.erase(id);
    return removed;
  });
}

AuthzResult<std::uint64_t> MemoryExpiringRecordStore::delete_for_subject(std::string_view subject_id) {
  return delete_indexed(subject_index_, subject_id);
}

AuthzResult<std::uint64_t> MemoryExpiringRecordStore::delete_for_target(std::string_view target_id) {
  return delete_indexed(target_index_, target_id);
}

// Scans under the shared lock so that readers can go on, then takes the exclusive lock just for
// the erasures. Expiry needs no second test in between, since no method here changes a stored
// expires_at.
AuthzResult<std::uint64_t> MemoryExpiringRecordStore::purge_expired() {
  const UtcTime now = clock_->now();
  TextSet<> expired = records_.read([now](const auto& records) {
    TextSet<> ids;
    for (const auto& [id, record] : records) {
      if (!is_live(record, now)) ids.insert(id);
    }
    return ids;
  });
  if (expired.empty()) return 0;

  // Counts what this call removed: a record deleted by another caller
  // between the two steps is not counted twice.
  const std::uint64_t removed = records_.write([&expired](auto& records) {
    std::uint64_t count = 0;
    for (const std::string& id : expired) count += records.erase(id);
    return count;
  });
  // The records are gone by now, so a list call that still meets these ids in an index skips them.
  // remove_ids walks every list of the index, which is why the ids are handed over as one set.
  subject_index_.remove_ids(expired);
  target_index_.remove_ids(expired);
  return removed;
}

// One lock and one clock reading make the counts describe a single moment. Marked and expired
// overlap: with one active record, one live but marked, one expired and one both marked and
// expired, total is 4, active 1, marked 2 and expired 2, so the last three need not add up to the
// total.
AuthzResult<ExpiringRecordStats> MemoryExpiringRecordStore::stats() const {
  return records_.read([this](const auto& records) {
    const UtcTime now = clock_->now();
    ExpiringRecordStats stats;
    for (const auto& [id, record] : records) {
      ++stats.total_count;
      if (is_active(record, now)) ++stats.active_count;
      if (record.marked) ++stats.marked_count;
      if (!is_live(record, now)) ++stats.expired_count;
    }
    return stats;
  });
}

}  // namespace halvern
