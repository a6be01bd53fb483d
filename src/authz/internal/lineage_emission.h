// The one way events leave the service: best effort.
#pragma once

#include "lineage/event.h"
#include "lineage/publisher.h"

namespace halvern {

// Hands the event to the publisher once (try_publish) and discards the
// outcome: a PublishError, or an exception the publisher throws, is dropped
// without a trace. A decision or an effect never depends on whether its
// event was published. Never fails; takes no lock of its own.
void emit_lineage_event(lineage::LineagePublisher& publisher, const lineage::LineageEvent& event) noexcept;

}  // namespace halvern
