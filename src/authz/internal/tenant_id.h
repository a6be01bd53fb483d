// Tenant ids from request texts.
#pragma once

#include <optional>
#include <string_view>

#include "platform/uuid.h"
#include "storage/record_tenant.h"

namespace halvern {

// The tenant a request text names: trimmed of Unicode white space; a UUID
// in any standard form (simple, hyphenated, braced, "urn:uuid:"; either
// case of hex digits) is itself; exactly "default" (case-sensitive) is
// kDefaultTenant; anything else, the empty text included, is none. Pure.
//
// Unlike a stored record's tenant (resolve_record_tenant), an empty text
// names no tenant here.
[[nodiscard]] std::optional<Uuid> parse_tenant_id(std::string_view text);

}  // namespace halvern
