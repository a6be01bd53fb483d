// The tenant a stored record belongs to, read from its tenant text.
//
// Rule (agent and user stores): an absent text, a text that is blank after
// trimming Unicode white space, or exactly "default" after trimming (lower
// case only) is the default tenant; any other trimmed text is parsed as a
// UUID in one of the standard forms (simple, hyphenated, braced, urn:uuid:),
// and a text that does not parse belongs to no tenant.
//
// This differs on purpose from how a request's tenant is read: there an empty
// text means "no tenant"; for a stored record it means the default tenant.
#pragma once

#include <optional>
#include <string>

#include "platform/uuid.h"

namespace halvern {

// 00000000-0000-0000-0000-000000000001, the tenant that "default" stands for.
inline constexpr Uuid kDefaultTenant = Uuid::from_u128(0, 1);

// The record's tenant UUID, or nullopt when its text names no tenant. Pure.
[[nodiscard]] std::optional<Uuid> resolve_record_tenant(const std::optional<std::string>& tenant_id);

}  // namespace halvern
