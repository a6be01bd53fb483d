// Shared pieces of the store tests: a fixture that builds the store under
// test from a factory (so another implementation can run the same tests by
// adding its factory), a manual clock, fixed instants, and result checks.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "models/authz_error.h"
#include "platform/clock.h"
#include "platform/time.h"

namespace halvern::store_test {

// 2024-05-01T00:00:00Z; the tests' "today".
inline constexpr std::int64_t kDayStart = 1'714'521'600;

// An instant of that day.
[[nodiscard]] inline UtcTime at(int hour, int minute = 0, int second = 0, std::uint32_t nanos = 0) {
  return UtcTime{kDayStart + hour * 3600 + minute * 60 + second, nanos};
}

// Builds one implementation of a store interface, reading time from the clock.
template <typename Store>
struct StoreFactory {
  std::string name;
  std::function<std::shared_ptr<Store>(std::shared_ptr<const Clock>)> make;
};

// The factory of an in-memory implementation; it hands the clock to the
// stores that read one.
template <typename Store, typename Implementation>
StoreFactory<Store> memory_factory() {
  return {"Memory", [](std::shared_ptr<const Clock> clock) -> std::shared_ptr<Store> {
            if constexpr (std::is_constructible_v<Implementation, std::shared_ptr<const Clock>>) {
              return std::make_shared<Implementation>(std::move(clock));
            } else {
              return std::make_shared<Implementation>();
            }
          }};
}

template <typename Store>
std::string factory_name(const testing::TestParamInfo<StoreFactory<Store>>& info) {
  return info.param.name;
}

// The fixture of every store test: a fresh store per test, with the manual
// clock standing at noon of the test day.
template <typename Store>
class StoreTest : public testing::TestWithParam<StoreFactory<Store>> {
 protected:
  std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>(at(12));
  std::shared_ptr<Store> store_ = this->GetParam().make(clock_);
};

// The value of a result the test expects to succeed. A failure is reported
// with the error's message and ends the test.
template <typename T>
T ok(AuthzResult<T> result) {
  if (!result) {
    ADD_FAILURE() << "unexpected error: " << result.error().message();
    throw std::runtime_error("store operation failed");
  }
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// Checks that a result is the given refusal, rendered as `message`.
template <typename T>
void expect_refusal(const AuthzResult<T>& result, AuthzErrorKind kind, std::string_view message) {
  ASSERT_FALSE(result.has_value()) << "expected: " << message;
  EXPECT_EQ(result.error().kind(), kind);
  EXPECT_EQ(result.error().message(), message);
}

// The ids of a list of records, sorted (map order is unspecified).
template <typename Record>
[[nodiscard]] std::vector<std::string> sorted_ids(const std::vector<Record>& records) {
  std::vector<std::string> ids;
  for (const Record& record : records) ids.push_back(record.id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The ids of a list of records, in list order.
template <typename Record>
[[nodiscard]] std::vector<std::string> ids_in_order(const std::vector<Record>& records) {
  std::vector<std::string> ids;
  for (const Record& record : records) ids.push_back(record.id);
  return ids;
}

}  // namespace halvern::store_test
