// ApprovalMap: the service's pending approval requests by id, and the one
// operation through which the pipeline honours an approval.
//
// Bounded. Every request that needs approval files a new entry, so a stream
// of such requests must not grow memory without limit. The map keeps
// entries in the order they were filed and drops them oldest first:
//  - an entry that has lived `lifetime` (default 24 hours, measured on the
//    monotonic clock) is gone: it is neither returned, approved nor
//    consumed, and it is removed at the next change of the map;
//  - when an insertion leaves more than `max_requests` entries (default
//    10,000) or more than `max_bytes` of estimated record size (default
//    64 MiB), the oldest entries are removed until both limits hold again.
// Dropping fails closed: a request whose approval was dropped is refused
// and files a new approval request. A day is long enough for a human to
// answer; 10,000 pending requests are far more than any review queue holds;
// the byte limit keeps a burst of requests with large intents from holding
// gigabytes.
//
// Thread-safety: one fair read-write lock (arrival order) guards the map.
// consume and every change take it for writing, get and size for reading; it
// is never held while anything else is awaited. Share the map by
// std::shared_ptr; it is neither copyable nor movable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>

#include "approvals/approval_request.h"
#include "platform/clock.h"
#include "platform/fair_shared_mutex.h"
#include "platform/text_map.h"

namespace halvern {

struct ApprovalLimits {
  std::int64_t lifetime_seconds = 24 * 60 * 60;
  std::size_t max_requests = 10'000;
  std::size_t max_bytes = std::size_t{64} << 20;
};

class ApprovalMap {
 public:
  // `clock` (non-null) stamps created_at and decided_at and measures ages.
  explicit ApprovalMap(std::shared_ptr<const Clock> clock, ApprovalLimits limits = {});
  ApprovalMap(const ApprovalMap&) = delete;
  ApprovalMap& operator=(const ApprovalMap&) = delete;

  // Stores the record under its id, replacing an entry with the same id,
  // then applies the limits (which may drop this record too when it alone
  // exceeds max_bytes).
  void insert(ApprovalRequest request);

  // The intent gate's lookup: when `token` names a live entry that is
  // approved, not yet consumed and filed for `fingerprint` (byte for byte),
  // marks it consumed and returns a copy of it. Otherwise changes nothing
  // and returns none. One approval admits one request.
  [[nodiscard]] std::optional<ApprovalRequest> consume(std::string_view token, std::string_view fingerprint);

  // The operator's decision: a live, pending, unconsumed entry becomes
  // approved, with decided_at = now and the given decider and note.
  // Returns whether it did.
  bool approve(std::string_view id, std::optional<std::string> decided_by = std::nullopt,
               std::optional<std::string> decision_note = std::nullopt);

  // A copy of the live entry, or none.
  [[nodiscard]] std::optional<ApprovalRequest> get(std::string_view id) const;
  // Entries held, counting any that expired since the last change.
  [[nodiscard]] std::size_t size() const;
  [[nodiscard]] std::size_t estimated_bytes() const;

  [[nodiscard]] const Clock& clock() const { return *clock_; }
  [[nodiscard]] const ApprovalLimits& limits() const { return limits_; }

 private:
  struct Entry {
    ApprovalRequest record;
    std::int64_t filed_at_nanos;  // monotonic
    std::size_t bytes;
    std::uint64_t sequence;       // tells a live queue slot from one left by a replaced entry
  };

  [[nodiscard]] bool expired(const Entry& entry, std::int64_t now_nanos) const;
  // Removes the oldest entries while the front has expired or, when
  // `enforce_size` holds, while a size limit is exceeded.
  void drop_oldest(std::int64_t now_nanos, bool enforce_size);
  void erase(TextMap<Entry>::iterator it);
  // A live entry by id, or end().
  [[nodiscard]] TextMap<Entry>::iterator find_live(std::string_view id,
                                                                          std::int64_t now_nanos);

  const std::shared_ptr<const Clock> clock_;
  const ApprovalLimits limits_;
  const std::int64_t lifetime_nanos_;
  mutable FairSharedMutex mutex_;
  TextMap<Entry> entries_;
  std::deque<std::pair<std::uint64_t, std::string>> filing_order_;  // (sequence, id), oldest first
  std::size_t bytes_ = 0;
  std::uint64_t next_sequence_ = 0;
};

// A rough size of what the record holds: its fixed part, its texts and the
// compact JSON text of its intent.
[[nodiscard]] std::size_t estimated_record_bytes(const ApprovalRequest& request);

}  // namespace halvern
