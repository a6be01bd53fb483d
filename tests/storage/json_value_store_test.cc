// JsonValueStore behaviour, written against the interface.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "storage/memory_json_value_store.h"
#include "store_test_support.h"

namespace halvern::store_test {
namespace {

using JsonValueStoreTest = StoreTest<JsonValueStore>;

// An object of integer members, keys in the order given.
json::Value object_of(const std::vector<std::pair<std::string, std::int64_t>>& entries) {
  json::Object object;
  for (const auto& [key, number] : entries) object.set(key, json::Value(number));
  return json::Value(std::move(object));
}

// The second read matters: a lookup that inserts a default entry, as operator[] on a std::map
// does, would answer differently the second time.
TEST_P(JsonValueStoreTest, MissingKeyIsNoneAndStaysMissing) {
  EXPECT_EQ(ok(store_->get("k")), std::nullopt);
  EXPECT_EQ(ok(store_->get("k")), std::nullopt);
}

// nullopt means that the key is absent, while a stored JSON null is a value of its own. Callers
// must not treat the two alike.
TEST_P(JsonValueStoreTest, StoredNullIsPresent) {
  ok(store_->put("k", json::Value()));
  std::optional<json::Value> read = ok(store_->get("k"));
  // A fatal check, because the next line dereferences read.
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(read->is_null());
}

// put replaces the whole value even when both are objects, so members a and b must not survive
// beside c.
TEST_P(JsonValueStoreTest, SecondPutReplacesWholeWithoutMerging) {
  ok(store_->put("k", object_of({{"a", 1}, {"b", 2}})));
  ok(store_->put("k", object_of({{"c", 3}})));
  std::optional<json::Value> read = ok(store_->get("k"));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, object_of({{"c", 3}}));
  EXPECT_EQ(read->find("a"), nullptr);
}

// Keys are neither folded nor trimmed, and "" is a usable key. Changing a value that was read
// leaves the stored one alone.
TEST_P(JsonValueStoreTest, ReadsAreCopiesAndKeysAreExact) {
  ok(store_->put("a", json::Value(json::Array{1, 2})));
  ok(store_->put("A", json::Value("upper")));
  ok(store_->put("", json::Value(true)));

  std::optional<json::Value> read = ok(store_->get("a"));
  *read = json::Value("changed");
  EXPECT_EQ(ok(store_->get("a")), json::Value(json::Array{1, 2}));
  EXPECT_EQ(ok(store_->get("A")), json::Value("upper"));
  EXPECT_EQ(ok(store_->get("")), json::Value(true));
  // The trailing blank makes this another key, one that was never written.
  EXPECT_EQ(ok(store_->get("a ")), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Implementations, JsonValueStoreTest,
                         testing::Values(memory_factory<JsonValueStore, MemoryJsonValueStore>()),
                         factory_name<JsonValueStore>);

}  // namespace
}  // namespace halvern::store_test
