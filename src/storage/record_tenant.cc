/*
 * Maps stored tenant text to a UUID, testing for absent, blank and "default" before parsing, since
 * those must not reach Uuid::parse.
 */
#include "storage/record_tenant.h"

#include <string_view>

#include "platform/unicode.h"

namespace halvern {

std::optional<Uuid> resolve_record_tenant(const std::optional<std::string>& tenant_id) {
  if (!tenant_id) return kDefaultTenant;
  const std::string_view trimmed = unicode::trim(*tenant_id);
  if (trimmed.empty() || trimmed == "default") return kDefaultTenant;
  return Uuid::parse(trimmed);
}

}  // namespace halvern
