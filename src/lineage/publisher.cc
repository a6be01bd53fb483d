#include "lineage/publisher.h"

#include <string>

#include "platform/thread_kept.h"

namespace halvern::lineage {
namespace {

// A thread keeps its rendering buffer between events, so rendering a
// typical event allocates nothing; one that grew past this is let go.
constexpr std::size_t kKeptBufferBytes = 64 * 1024;

}  // namespace

void LogPublisher::publish(const LineageEvent& event) {
  thread_local ThreadKept<std::string> kept_buffer(kKeptBufferBytes);
  std::string& buffer = kept_buffer.get();
  buffer.clear();
  // The text and any rendering error are dropped: this publisher only counts.
  (void)serialize_lineage_payload(event.payload, buffer);
  kept_buffer.trim();
  published_.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace halvern::lineage
