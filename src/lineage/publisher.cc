#include "lineage/publisher.h"

#include <string>

namespace halvern::lineage {
namespace {

// Room for a typical decision payload without regrowing.
constexpr std::size_t kInitialBufferBytes = 128;

}  // namespace

void LogPublisher::publish(const LineageEvent& event) {
  std::string buffer;
  buffer.reserve(kInitialBufferBytes);
  // The text and any rendering error are dropped: this publisher only counts.
  (void)serialize_lineage_payload(event.payload, buffer);
  published_.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace halvern::lineage
