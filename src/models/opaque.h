// Plain fixed-width values that stored records carry for other
// implementations and hand back bit for bit; no operation reads them.
#pragma once

#include <array>
#include <cstdint>

namespace halvern {

using OpaqueBlock = std::array<std::uint8_t, 16>;

}  // namespace halvern
