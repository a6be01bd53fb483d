#include "authz/internal/tenant_id.h"

#include "platform/unicode.h"

namespace halvern {

std::optional<Uuid> parse_tenant_id(std::string_view text) {
  const std::string_view trimmed = unicode::trim(text);
  if (trimmed.empty()) return std::nullopt;
  if (auto uuid = Uuid::parse(trimmed)) return uuid;
  if (trimmed == "default") return kDefaultTenant;
  return std::nullopt;
}

}  // namespace halvern
