// The tenant rule for stored records: absent, blank and "default" are the
// default tenant; any other text must read as a UUID, or names no tenant.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "storage/record_tenant.h"

namespace halvern {
namespace {

// Runs one table of tenant texts through resolve_record_tenant and compares each result with the
// expected optional, where the default tenant and no tenant at all (nullopt) are different
// answers. The second test pins the text form of kDefaultTenant, because rows that only name the
// constant would follow a change of its value unnoticed.
TEST(RecordTenantTest, ResolvesTheTenantText) {
  // All accepted spellings compare against this one value, so upper case, missing hyphens, braces
  // and the urn prefix may not change the Uuid.
  const Uuid tenant = *Uuid::parse("5f0c6b2e-8d4a-4c1e-9b7a-3e2d1c0b9a87");
  struct Case {
    std::string label;
    std::optional<std::string> text;
    // nullopt here means the text was refused; it must not fall back to kDefaultTenant.
    std::optional<Uuid> tenant;
  };
  const std::vector<Case> cases = {
      {"absent", std::nullopt, kDefaultTenant},
      {"empty", "", kDefaultTenant},
      {"Unicode blanks only", " \t\n\u00a0\u2003", kDefaultTenant},
      {"default", "default", kDefaultTenant},
      {"default with blanks", "  default \n", kDefaultTenant},
      {"Default capitalised", "Default", std::nullopt},
      {"DEFAULT", "DEFAULT", std::nullopt},
      {"plain word", "acme", std::nullopt},
      {"hyphenated", "5f0c6b2e-8d4a-4c1e-9b7a-3e2d1c0b9a87", tenant},
      {"hyphenated with blanks", "  5f0c6b2e-8d4a-4c1e-9b7a-3e2d1c0b9a87 ", tenant},
      {"upper case", "5F0C6B2E-8D4A-4C1E-9B7A-3E2D1C0B9A87", tenant},
      {"simple", "5f0c6b2e8d4a4c1e9b7a3e2d1c0b9a87", tenant},
      {"braced", "{5f0c6b2e-8d4a-4c1e-9b7a-3e2d1c0b9a87}", tenant},
      {"urn", "urn:uuid:5f0c6b2e-8d4a-4c1e-9b7a-3e2d1c0b9a87", tenant},
      {"the default tenant's own text", "00000000-0000-0000-0000-000000000001", kDefaultTenant},
      {"one digit short", "5f0c6b2e-8d4a-4c1e-9b7a-3e2d1c0b9a8", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(resolve_record_tenant(c.text), c.tenant) << c.label;
}

TEST(RecordTenantTest, DefaultTenantIsTheFixedUuid) {
  EXPECT_EQ(kDefaultTenant.to_string(), "00000000-0000-0000-0000-000000000001");
}

}  // namespace
}  // namespace halvern
