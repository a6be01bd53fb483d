#include "lineage/publisher.h"

#include <string>

namespace halvern::lineage {
namespace {

// A thread keeps its rendering buffer between events, so rendering a
// typical event allocates nothing; one that grew past this is let go.
constexpr std::size_t kKeptBufferBytes = 64 * 1024;

}  // namespace

void LogPublisher::publish(const LineageEvent& event) {
  thread_local std::string buffer;
  buffer.clear();
  // The text and any rendering error are dropped: this publisher only counts.
  (void)serialize_lineage_payload(event.payload, buffer);
  if (buffer.capacity() > kKeptBufferBytes) std::string().swap(buffer);
  published_.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace halvern::lineage
