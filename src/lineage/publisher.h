// How lineage events leave the service: the LineagePublisher interface and
// the in-process LogPublisher.
//
// Publishing is best effort: no decision or effect depends on it. The service
// holds one publisher as std::shared_ptr<LineagePublisher>.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "lineage/event.h"

namespace halvern::lineage {

struct PublishError {
  std::string message;

  friend bool operator==(const PublishError&, const PublishError&) = default;
};

// Implementations must be safe to call from any number of threads at once.
// The event is read during the call only; the caller keeps ownership and no
// reference survives the call.
class LineagePublisher {
 public:
  virtual ~LineagePublisher() = default;

  // Hands the event on. Reports nothing; may throw only std::bad_alloc.
  virtual void publish(const LineageEvent& event) = 0;

  // The publisher's fixed name.
  [[nodiscard]] virtual std::string_view name() const = 0;

  // publish() once, then success. A publisher that can fail overrides this
  // and reports the failure as a PublishError; callers discard the outcome.
  [[nodiscard]] virtual std::expected<void, PublishError> try_publish(const LineageEvent& event) {
    publish(event);
    return {};
  }
};

// Renders each event's payload (the envelope is not part of the text),
// discards the text and counts the event, also when rendering failed. Writes
// to no file, stream or log and keeps nothing but the counter and each
// thread's rendering buffer (reused, so a warm thread renders without
// allocating). Lock-free.
class LogPublisher final : public LineagePublisher {
 public:
  void publish(const LineageEvent& event) override;
  [[nodiscard]] std::string_view name() const override { return "log"; }

  // Events handed to publish() so far.
  [[nodiscard]] std::uint64_t published() const { return published_.load(std::memory_order_relaxed); }

 private:
  std::atomic<std::uint64_t> published_{0};
};

}  // namespace halvern::lineage
