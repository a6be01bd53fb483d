#include "authz/internal/lineage_emission.h"

namespace halvern {

void emit_lineage_event(lineage::LineagePublisher& publisher, const lineage::LineageEvent& event) noexcept {
  try {
    (void)publisher.try_publish(event);
  } catch (...) {
    // Best effort: a publisher that throws (out of memory, say) loses the event.
  }
}

}  // namespace halvern
