// The approvals map keeps its entries in a hash map by id and, beside it, a
// queue of ids in filing order. Ages only grow in filing order, so expired
// entries are always at the front and the size limits drop from the front
// too: every removal is O(1) amortised. A replaced entry leaves its old slot
// in the queue; the slot's sequence number no longer matches the entry's,
// so the slot is skipped when it reaches the front.
//
// Tests: tests/approvals/approval_map_test.cc.
#include "approvals/approval_map.h"

#include <limits>
#include <mutex>

#include "platform/json_writer.h"

namespace halvern {

namespace {

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

std::size_t optional_size(const std::optional<std::string>& text) { return text ? text->size() : 0; }

// Saturating: a lifetime too long for nanoseconds never ends; one of zero
// or less ends at once.
std::int64_t lifetime_in_nanos(std::int64_t seconds) {
  if (seconds <= 0) return 0;
  if (seconds > std::numeric_limits<std::int64_t>::max() / kNanosPerSecond) {
    return std::numeric_limits<std::int64_t>::max();
  }
  return seconds * kNanosPerSecond;
}

}  // namespace

std::size_t estimated_record_bytes(const ApprovalRequest& request) {
  return sizeof(ApprovalRequest) + request.id.size() + request.principal.size() + request.action.size() +
         request.resource.size() + request.reason.size() + request.fingerprint.size() +
         optional_size(request.requested_by) + optional_size(request.decided_by) +
         optional_size(request.decision_note) + optional_size(request.execution_id) +
         optional_size(request.session_id) + json::to_string(request.intent).size();
}

ApprovalMap::ApprovalMap(std::shared_ptr<const Clock> clock, ApprovalLimits limits)
    : clock_(std::move(clock)), limits_(limits), lifetime_nanos_(lifetime_in_nanos(limits.lifetime_seconds)) {}

bool ApprovalMap::expired(const Entry& entry, std::int64_t now_nanos) const {
  return now_nanos - entry.filed_at_nanos >= lifetime_nanos_;
}

void ApprovalMap::erase(TextMap<Entry>::iterator it) {
  bytes_ -= it->second.bytes;
  entries_.erase(it);
}

void ApprovalMap::drop_oldest(std::int64_t now_nanos, bool enforce_size) {
  while (!filing_order_.empty()) {
    const auto& [sequence, id] = filing_order_.front();
    const auto it = entries_.find(id);
    if (it != entries_.end() && it->second.sequence == sequence) {
      const bool over_limit =
          enforce_size && (entries_.size() > limits_.max_requests || bytes_ > limits_.max_bytes);
      if (!over_limit && !expired(it->second, now_nanos)) return;
      erase(it);
    }
    filing_order_.pop_front();
  }
}

void ApprovalMap::insert(ApprovalRequest request) {
  const std::size_t bytes = estimated_record_bytes(request);
  const std::int64_t now_nanos = clock_->monotonic_nanos();
  std::unique_lock lock(mutex_);
  drop_oldest(now_nanos, false);
  if (const auto old = entries_.find(request.id); old != entries_.end()) erase(old);
  const std::uint64_t sequence = next_sequence_++;
  filing_order_.emplace_back(sequence, request.id);
  std::string id = request.id;
  entries_.emplace(std::move(id), Entry{std::move(request), now_nanos, bytes, sequence});
  bytes_ += bytes;
  drop_oldest(now_nanos, true);
}

TextMap<ApprovalMap::Entry>::iterator ApprovalMap::find_live(std::string_view id, std::int64_t now_nanos) {
  drop_oldest(now_nanos, false);
  return entries_.find(id);  // every entry left is live
}

std::optional<ApprovalRequest> ApprovalMap::consume(std::string_view token, std::string_view fingerprint) {
  const std::int64_t now_nanos = clock_->monotonic_nanos();
  std::unique_lock lock(mutex_);
  const auto it = find_live(token, now_nanos);
  if (it == entries_.end()) return std::nullopt;
  ApprovalRequest& record = it->second.record;
  if (!record.approved || record.consumed || record.fingerprint != fingerprint) return std::nullopt;
  record.consumed = true;
  return record;
}

bool ApprovalMap::approve(std::string_view id, std::optional<std::string> decided_by,
                          std::optional<std::string> decision_note) {
  const UtcTime now = clock_->now();
  const std::int64_t now_nanos = clock_->monotonic_nanos();
  std::unique_lock lock(mutex_);
  const auto it = find_live(id, now_nanos);
  if (it == entries_.end()) return false;
  Entry& entry = it->second;
  if (entry.record.approved || entry.record.consumed) return false;
  entry.record.approved = true;
  entry.record.decided_at = now;
  entry.record.decided_by = std::move(decided_by);
  entry.record.decision_note = std::move(decision_note);
  const std::size_t bytes = estimated_record_bytes(entry.record);
  bytes_ = bytes_ - entry.bytes + bytes;
  entry.bytes = bytes;
  drop_oldest(now_nanos, true);
  return entries_.contains(id);
}

std::optional<ApprovalRequest> ApprovalMap::get(std::string_view id) const {
  const std::int64_t now_nanos = clock_->monotonic_nanos();
  std::shared_lock lock(mutex_);
  const auto it = entries_.find(id);
  if (it == entries_.end() || expired(it->second, now_nanos)) return std::nullopt;
  return it->second.record;
}

std::size_t ApprovalMap::size() const {
  std::shared_lock lock(mutex_);
  return entries_.size();
}

std::size_t ApprovalMap::estimated_bytes() const {
  std::shared_lock lock(mutex_);
  return bytes_;
}

}  // namespace halvern
