// Per-table hash keys. One 128-bit base comes from the operating system's
// random source, once per process; each key is the base and a counter value
// put through the splitmix64 finalizer twice per half. The finalizer is a
// bijection, so distinct counter values give distinct keys, and without the
// base the keys cannot be predicted; a table costs an atomic increment, never
// a system call. Covered by tests/platform/keyed_hash_test.cc.
#include "platform/keyed_hash.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/keyed_hash_testing.h"

#include "platform/uuid.h"

namespace halvern {
namespace {

std::atomic<std::uint64_t> keys_handed_out{0};
// Set only by keyed_hash_testing::fix_hash_keys.
std::atomic<bool> keys_fixed{false};
HashKey fixed_key;

std::uint64_t mix(std::uint64_t x) noexcept {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 31;
  return x;
}

// Weaker than the random source, but unknown to a remote caller, and a
// failed draw must not bring down the process that builds a table.
HashKey fallback_base(const void* address) noexcept {
  const auto wall = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  const auto steady = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return HashKey{mix(wall ^ reinterpret_cast<std::uintptr_t>(address)),
                 mix(steady ^ reinterpret_cast<std::uintptr_t>(&keys_handed_out))};
}

HashKey draw_base() noexcept {
  HashKey base;
  try {
    fill_random(&base, sizeof base);
  } catch (...) {
    base = fallback_base(&base);
  }
  return base;
}

}  // namespace

HashKey HashKey::fresh() noexcept {
  if (keys_fixed.load(std::memory_order_acquire)) [[unlikely]] return fixed_key;
  static const HashKey base = draw_base();
  const std::uint64_t n = keys_handed_out.fetch_add(1, std::memory_order_relaxed);
  const std::uint64_t step = n * 0x9E3779B97F4A7C15ull;
  return HashKey{mix(mix(base.k0 + step)), mix(mix(base.k1 ^ step))};
}

const HashKey& HashKey::process() noexcept {
  static const HashKey key = fresh();
  return key;
}

namespace keyed_hash_testing {

void fix_hash_keys(std::optional<HashKey> key) noexcept {
  if (key) fixed_key = *key;
  keys_fixed.store(key.has_value(), std::memory_order_release);
}

std::vector<std::string> colliding_texts(std::string_view prefix, std::size_t count, int bits,
                                         const std::function<std::uint64_t(std::string_view)>& hash) {
  const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
  std::vector<std::string> texts;
  texts.reserve(count);
  // Each try writes its number in place after the prefix: crafting thousands
  // of texts takes tens of millions of tries.
  std::string buffer(prefix);
  buffer.resize(prefix.size() + 20);  // room for any 64-bit number
  char* const number_at = buffer.data() + prefix.size();
  for (std::uint64_t n = 0; texts.size() < count; ++n) {
    const char* const end = std::to_chars(number_at, buffer.data() + buffer.size(), n).ptr;
    const std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    if ((hash(text) & mask) == 0) texts.emplace_back(text);
  }
  return texts;
}

std::vector<std::string> colliding_texts(std::string_view prefix, std::size_t count, int bits, const HashKey& key) {
  return colliding_texts(prefix, count, bits, [&key](std::string_view text) { return keyed_hash(key, text); });
}

}  // namespace keyed_hash_testing

}  // namespace halvern
