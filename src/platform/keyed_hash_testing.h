// For tests and the growth harness only, never the library: fixing the keys
// that tables draw, and crafting texts that collide under a known key, so
// that a test can show what chosen keys would cost an unkeyed table and that
// the keyed tables spread them.
//
// Thread-safety: fix_hash_keys must not run while another thread builds a
// table; crafting is a pure function.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyed_hash.h"

namespace halvern::keyed_hash_testing {

// Until called again with std::nullopt, every HashKey::fresh() returns `key`.
void fix_hash_keys(std::optional<HashKey> key) noexcept;

// `count` distinct texts, prefix followed by a number, whose hash under
// `hash` has its low `bits` bits zero: they share one home slot in any
// power-of-two table of up to 2^bits slots. Costs about count * 2^bits hashes.
[[nodiscard]] std::vector<std::string> colliding_texts(std::string_view prefix, std::size_t count, int bits,
                                                       const std::function<std::uint64_t(std::string_view)>& hash);

// The same under keyed_hash with `key` (what TextHash{key} gives).
[[nodiscard]] std::vector<std::string> colliding_texts(std::string_view prefix, std::size_t count, int bits,
                                                       const HashKey& key);

// A fixed key for crafting: known to every test, so never a table's in use.
inline constexpr HashKey kTestingKey{0x243F6A8885A308D3ull, 0x13198A2E03707344ull};

}  // namespace halvern::keyed_hash_testing
