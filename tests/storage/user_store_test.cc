// UserStore behaviour, written against the interface: the keyed-store
// refusals, the text and UUID tenant rules and the sorted, paged listing.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "storage/memory_user_store.h"
#include "storage/record_tenant.h"
#include "store_test_support.h"
#include "platform/str_cat.h"

namespace halvern::store_test {
namespace {

using UserStoreTest = StoreTest<UserStore>;

// The same tenant in its two forms: records carry this text, while the UUID lookups take the value
// parsed from it.
constexpr const char* kTenantText = "5f0c6b2e-8d4a-4c1e-9b7a-3e2d1c0b9a87";
// The parse result is dereferenced unchecked during static initialisation, so the text has to stay
// a valid UUID.
const Uuid kTenant = *Uuid::parse(kTenantText);
const Uuid kOtherTenant = *Uuid::parse("11111111-2222-4333-8444-555555555555");

// Every field gets a non-empty value and the two timestamps differ, so the whole-record
// comparisons below notice a store that drops or swaps a field. The opaque value is above 2^53 and
// odd, so it would not survive a detour through a double.
User make_user(std::string id, std::optional<std::string> tenant_id, std::string name = "user") {
  return User{
      .id = std::move(id),
      .name = std::move(name),
      .email = "someone@example.com",
      .department = "research",
      .roles = {"reader"},
      .tenant_id = std::move(tenant_id),
      .metadata = json::Value(true),
      .opaque_value = 0x0123456789abcdefULL,
      .created_at = at(8),
      .updated_at = at(9),
      .active = true,
  };
}

// Absence is a normal answer here, not a refusal: ok() ends the test on an error, so each line
// also checks that the call itself succeeds.
TEST_P(UserStoreTest, EmptyStoreFindsNothing) {
  EXPECT_EQ(ok(store_->get("u1")), std::nullopt);
  EXPECT_TRUE(ok(store_->list()).empty());
  EXPECT_FALSE(ok(store_->exists("u1")));
  EXPECT_FALSE(ok(store_->remove("u1")));
  EXPECT_EQ(ok(store_->page_in_tenant_uuid(kDefaultTenant, 10, 0)), UserPage{});
}

TEST_P(UserStoreTest, KeepsIndependentCopiesAndRefusesWithoutChange) {
  const User original = make_user("u1", "t1");
  // Both the record returned by create and the one returned by get are changed, and the next read
  // must still equal the original. A store that handed out shared state would fail here.
  User returned = ok(store_->create(original));
  returned.email = "changed@example.com";
  ok(store_->get("u1"))->roles.push_back("admin");
  EXPECT_EQ(ok(store_->get("u1")), original);

  // The refused record names another tenant, so a store that wrote before checking for the
  // duplicate would be caught by the comparison with the original below. It also shows that an id
  // is unique across tenants.
  expect_refusal(store_->create(make_user("u1", "t2")), AuthzErrorKind::EntityAlreadyExists,
                 "Entity already exists: User 'u1' already exists");
  expect_refusal(store_->update(make_user("u2", "t1")), AuthzErrorKind::EntityNotFound,
                 "Entity not found: User 'u2' not found");
  EXPECT_EQ(ok(store_->get("u1")), original);
  EXPECT_FALSE(ok(store_->exists("u2")));

  // Update replaces the record under its id; the listing must then hold the new version alone, not
  // both.
  User renamed = make_user("u1", "t1", "renamed");
  EXPECT_EQ(ok(store_->update(renamed)), renamed);
  EXPECT_EQ(ok(store_->list()), std::vector<User>{renamed});
  // Remove tells whether there was a record to remove, so repeating it gives false rather than an
  // error.
  EXPECT_TRUE(ok(store_->remove("u1")));
  EXPECT_FALSE(ok(store_->remove("u1")));
}

// The text tenant rule: present and byte-equal, nothing else.
TEST_P(UserStoreTest, TextTenantLookupsCompareExactly) {
  // The three states a tenant can have: set, absent, and present but empty.
  ok(store_->create(make_user("u1", "t1")));
  ok(store_->create(make_user("u2", std::nullopt)));
  ok(store_->create(make_user("u3", "")));

  struct Case {
    std::string label;
    std::string id;
    std::string tenant;
    bool found;
  };
  // The empty tenant must find u3 but not u2, so an implementation may not store an absent tenant
  // as empty text. "default" has no special meaning in these lookups, unlike in the UUID ones.
  const std::vector<Case> cases = {
      {"same text", "u1", "t1", true},
      {"other case", "u1", "T1", false},
      {"leading blank", "u1", " t1", false},
      {"absent tenant never matches", "u2", "", false},
      {"absent tenant, default", "u2", "default", false},
      {"present empty tenant matches empty", "u3", "", true},
      {"unknown id", "u9", "t1", false},
  };
  for (const Case& c : cases) {
    std::optional<User> found = ok(store_->get_in_tenant(c.id, c.tenant));
    EXPECT_EQ(found.has_value(), c.found) << c.label;
    if (found) {
      EXPECT_EQ(found->id, c.id) << c.label;
    }
  }

  // The listings follow the same rule as the single lookups: the empty tenant lists u3 and leaves
  // out u2.
  EXPECT_EQ(sorted_ids(ok(store_->list_in_tenant("t1"))), std::vector<std::string>{"u1"});
  EXPECT_EQ(sorted_ids(ok(store_->list_in_tenant(""))), std::vector<std::string>{"u3"});
  EXPECT_TRUE(ok(store_->list_in_tenant("default")).empty());
}

// The UUID lookups resolve the tenant text (the rule itself is covered in
// record_tenant_test.cc); a few texts show that the store applies it.
TEST_P(UserStoreTest, UuidTenantLookupsResolveTheTenantText) {
  struct Case {
    std::string id;
    std::optional<std::string> tenant_id;
    std::optional<Uuid> resolves_to;
  };
  // An empty resolves_to means the user is found under none of the tenants tried. "Default" is
  // such a case: the name is matched with its case, and the text is no UUID either. Blanks around
  // "default" or around a UUID do not count.
  const std::vector<Case> cases = {
      {"absent", std::nullopt, kDefaultTenant},
      {"blank", "  ", kDefaultTenant},
      {"default", " default ", kDefaultTenant},
      {"capitalised", "Default", std::nullopt},
      {"uuid", std::string("  ") + kTenantText + " ", kTenant},
  };
  for (const Case& c : cases) ok(store_->create(make_user(c.id, c.tenant_id)));
  for (const Case& c : cases) {
    for (const Uuid& tenant : {kDefaultTenant, kTenant, kOtherTenant}) {
      std::optional<ScopedUser> found = ok(store_->get_in_tenant_uuid(c.id, tenant));
      // Comparing the optional with a tenant is false when it is empty, so "capitalised" must be
      // missing under all three tenants. No case resolves to kOtherTenant, which shows that a
      // lookup does not simply ignore the tenant.
      ASSERT_EQ(found.has_value(), c.resolves_to == tenant) << c.id << " in " << tenant.to_string();
      if (found) {
        EXPECT_EQ(found->user, *ok(store_->get(c.id)));
        EXPECT_EQ(found->companion, std::nullopt);
      }
    }
  }
  // A user of another tenant is still found by plain get.
  EXPECT_TRUE(ok(store_->get("uuid")).has_value());
}

TEST_P(UserStoreTest, PageSortsByLowerCasedNameThenId) {
  // "Alice" and "alice" are equal once lower-cased, so the id decides and gives a, z, b. Plain
  // byte order would give z, a, b, and insertion order b, z, a.
  ok(store_->create(make_user("b", kTenantText, "bob")));
  ok(store_->create(make_user("z", kTenantText, "Alice")));
  ok(store_->create(make_user("a", kTenantText, "alice")));
  ok(store_->create(make_user("x", std::nullopt, "aaron")));  // default tenant: not listed

  UserPage page = ok(store_->page_in_tenant_uuid(kTenant, 10, 0));
  // The total counts the tenant's users, so x is missing from it as well as from the list.
  EXPECT_EQ(page.total, 3u);
  std::vector<std::string> ids;
  for (const ScopedUser& entry : page.users) {
    ids.push_back(entry.user.id);
    EXPECT_EQ(entry.companion, std::nullopt);
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "z", "b"}));
}

TEST_P(UserStoreTest, PageHonoursLimitOffsetAndTheCap) {
  // Fifty more than the cap of 200, so the cap shows and the second page is a partial one.
  constexpr std::uint32_t kUsers = 250;
  for (std::uint32_t i = 0; i < kUsers; ++i) {
    char name[8];
    // The padding makes text order equal number order: n002 sorts before n010, where n2 would sort
    // after n10. Four characters and the terminator fit the buffer.
    std::snprintf(name, sizeof name, "n%03u", i);
    ok(store_->create(make_user(str_cat("u", i), "default", name)));
  }
  struct Case {
    std::string label;
    std::uint32_t limit;
    std::uint32_t offset;
    std::size_t size;
    std::string first_name;
  };
  // The total stays 250 whatever the window is. At offset 200 a limit of 200 leaves 250 - 200 = 50
  // users. The last offset does not fit a signed 32-bit integer, so narrowing it would turn it
  // negative.
  const std::vector<Case> cases = {
      {"limit 0 gives an empty page", 0, 0, 0, ""},
      {"limit above the cap gives 200", 1000, 0, kMaxUserPageSize, "n000"},
      {"a window", 5, 10, 5, "n010"},
      {"the last partial page", 200, 200, 50, "n200"},
      {"offset equal to total", 10, kUsers, 0, ""},
      {"offset beyond total", 10, 4'000'000'000u, 0, ""},
  };
  for (const Case& c : cases) {
    UserPage page = ok(store_->page_in_tenant_uuid(kDefaultTenant, c.limit, c.offset));
    EXPECT_EQ(page.total, kUsers) << c.label;
    ASSERT_EQ(page.users.size(), c.size) << c.label;
    if (!page.users.empty()) {
      EXPECT_EQ(page.users.front().user.name, c.first_name) << c.label;
    }
  }
}

// The factory's name ends each test's name, as in
// Implementations/UserStoreTest.EmptyStoreFindsNothing/Memory. Another implementation joins as a
// further value, with a name of its own made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Implementations, UserStoreTest,
                         testing::Values(memory_factory<UserStore, MemoryUserStore>()),
                         factory_name<UserStore>);

}  // namespace
}  // namespace halvern::store_test
