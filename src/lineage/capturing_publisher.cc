/*
 * Keeps published events in a vector behind one mutex and gives them back as copies or by emptying
 * the vector. The same mutex guards the configured failure. It is not recursive, so a method must
 * not call another locking method while it holds the lock.
 */
#include "lineage/capturing_publisher.h"

#include <utility>

namespace halvern::lineage {

void CapturingPublisher::publish(const LineageEvent& event) {
  LineageEvent copy = event;  // copy outside the lock
  std::lock_guard lock(mutex_);
  events_.push_back(std::move(copy));
}

std::expected<void, PublishError> CapturingPublisher::try_publish(const LineageEvent& event) {
  // Runs before the lock below because publish() takes the same mutex. The event is therefore
  // already kept when the failure is returned.
  publish(event);
  std::lock_guard lock(mutex_);
  if (failure_) return std::unexpected(PublishError{*failure_});
  return {};
}

void CapturingPublisher::fail_try_publish_with(std::optional<std::string> failure) {
  std::lock_guard lock(mutex_);
  failure_ = std::move(failure);
}

std::vector<LineageEvent> CapturingPublisher::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::vector<LineageEventType> CapturingPublisher::event_types() const {
  std::lock_guard lock(mutex_);
  std::vector<LineageEventType> types;
  types.reserve(events_.size());
  for (const LineageEvent& event : events_) types.push_back(event.event_type());
  return types;
}

std::size_t CapturingPublisher::size() const {
  std::lock_guard lock(mutex_);
  return events_.size();
}

std::vector<LineageEvent> CapturingPublisher::take() {
  std::lock_guard lock(mutex_);
  // Exchanging under one lock means an event published concurrently lands either in the returned
  // list or in the next one, never in both.
  return std::exchange(events_, {});
}

}  // namespace halvern::lineage
