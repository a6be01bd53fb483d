// ExpiringRecordStore: records the store creates itself, each with a fresh
// id, a creation time and an expiry, indexed by subject id and target id.
// MemoryExpiringRecordStore is the in-memory implementation.
//
// Contract for every implementation:
// - Records cross by value; a miss is nullopt / false / 0 / an empty list.
// - Live: expires_at strictly later than now. Active: live and not marked.
//   get and list apply no time or mark test.
// - create refuses, before storing anything, a time to live outside
//   +-kMaxRecordTtlSecs (InvalidRequest), an expiry the time type cannot
//   hold (InvalidRequest), and a failed random source (Internal). Zero and
//   negative times to live are accepted: such a record is created expired.
// - mark is one-way and records no time.
// - The subject and target lists keep creation order.
// - Thread-safe. Operations that touch several maps are not atomic across
//   them: a reader may see a new record before it is indexed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/authz_error.h"
#include "models/expiring_record.h"

namespace halvern {

// The time to live create uses when none is given: 8 hours.
inline constexpr std::int64_t kDefaultRecordTtlSecs = 28'800;
// The largest time to live (either sign) whose count of milliseconds still
// fits a signed 64-bit integer.
inline constexpr std::int64_t kMaxRecordTtlSecs = 9'223'372'036'854'775;

// What create is given; the store adds the id, the times and the mark.
struct NewExpiringRecord {
  RecordSubject subject{};
  std::string target_id{};
  std::string label{};
  RecordTerms terms{};
  std::optional<std::int64_t> ttl_secs{};  // the store's default when absent
  std::optional<std::string> tag{};
  std::optional<std::string> detail{};
};

class ExpiringRecordStore {
 public:
  virtual ~ExpiringRecordStore() = default;

  [[nodiscard]] virtual AuthzResult<std::optional<ExpiringRecord>> get(std::string_view id) const = 0;
  [[nodiscard]] virtual AuthzResult<std::vector<ExpiringRecord>> list() const = 0;
  [[nodiscard]] virtual AuthzResult<ExpiringRecord> create(NewExpiringRecord request) = 0;
  // Whether a record was removed. The indexes keep the id (readers skip it).
  [[nodiscard]] virtual AuthzResult<bool> remove(std::string_view id) = 0;
  // The subject's live records, marked ones included, in creation order.
  [[nodiscard]] virtual AuthzResult<std::vector<ExpiringRecord>> list_live_for_subject(
      std::string_view subject_id) const = 0;
  // The target's active records, in creation order.
  [[nodiscard]] virtual AuthzResult<std::vector<ExpiringRecord>> list_active_for_target(
      std::string_view target_id) const = 0;
  // Live records whose tag is present and equal to `tag`, marked ones included.
  [[nodiscard]] virtual AuthzResult<std::vector<ExpiringRecord>> list_live_by_tag(
      std::string_view tag) const = 0;
  // Whether a record has that id (expired or already marked alike).
  [[nodiscard]] virtual AuthzResult<bool> mark(std::string_view id) = 0;
  // How many of the subject's (target's) records were removed.
  [[nodiscard]] virtual AuthzResult<std::uint64_t> delete_for_subject(std::string_view subject_id) = 0;
  [[nodiscard]] virtual AuthzResult<std::uint64_t> delete_for_target(std::string_view target_id) = 0;
  // Removes every record expired at the time of the call, and its index
  // entries; how many it removed. Index keys stay, possibly with empty lists.
  [[nodiscard]] virtual AuthzResult<std::uint64_t> purge_expired() = 0;
  [[nodiscard]] virtual AuthzResult<ExpiringRecordStats> stats() const = 0;
};

}  // namespace halvern
