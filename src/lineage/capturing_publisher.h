// A publisher for tests that keeps copies of every event it is given, so a
// test can assert which events a request emitted and with what payload.
//
// Thread-safe: publish, try_publish and the readers may run concurrently.
// Events are kept in the order their publish calls took the lock.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lineage/publisher.h"

namespace halvern::lineage {

class CapturingPublisher final : public LineagePublisher {
 public:
  void publish(const LineageEvent& event) override;
  [[nodiscard]] std::string_view name() const override { return "capturing"; }

  // Keeps the event like publish(); then fails with `failure` when one is set,
  // so callers can prove that a publishing failure changes nothing.
  [[nodiscard]] std::expected<void, PublishError> try_publish(const LineageEvent& event) override;
  void fail_try_publish_with(std::optional<std::string> failure);

  // Copies of the kept events, oldest first.
  [[nodiscard]] std::vector<LineageEvent> events() const;
  // The types of the kept events, oldest first.
  [[nodiscard]] std::vector<LineageEventType> event_types() const;
  [[nodiscard]] std::size_t size() const;
  // Hands over the kept events and forgets them.
  [[nodiscard]] std::vector<LineageEvent> take();

 private:
  mutable std::mutex mutex_;
  std::vector<LineageEvent> events_;
  std::optional<std::string> failure_;
};

}  // namespace halvern::lineage
