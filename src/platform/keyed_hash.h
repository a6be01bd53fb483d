// Keyed hashing for hash tables whose keys callers choose: each table hashes
// with its own secret 128-bit key, so nobody can work out in advance a set of
// keys that fall into one bucket, and iteration order differs from table to
// table and from run to run. Nothing may rely on that order.
//
// The hash is SipHash (a 64-bit add-rotate-xor function keyed by 128 bits)
// with one compression round per 8-byte block and three finalization rounds,
// strong enough against flooding and cheap on the short keys tables hold.
//
// Thread-safety: HashKey::fresh may be called from any thread; a HashKey and
// the hashers holding one are plain values.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/internal/simd.h"

namespace halvern {

// Hashers keyed by a HashKey declare `using keyed_hash_tag = void;`.
struct HashKey {
  std::uint64_t k0 = 0;
  std::uint64_t k1 = 0;

  // A key no other call returns (within 2^64 calls) and no caller can
  // predict: derived from a process-wide random base, drawn from the
  // operating system once, and a counter. Never fails: tables are built in
  // places that cannot report an error, so should the operating system's
  // source fail, the base comes from the clocks and the process's addresses.
  [[nodiscard]] static HashKey fresh() noexcept;
  // One key for the whole process, drawn by fresh() on first use: for
  // tables that look up the same texts, so that a text hashed once serves
  // them all. Random per process, so it guards them as a key of their own.
  [[nodiscard]] static const HashKey& process() noexcept;
};

namespace platform::internal {

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void round() noexcept {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }
};

}  // namespace platform::internal

// SipHash-C-D of `size` bytes under `key`. The bytes are read as
// little-endian 64-bit words; the last word carries the remaining bytes and,
// in its top byte, the length modulo 256.
template <int kCompressionRounds, int kFinalizationRounds>
[[nodiscard]] std::uint64_t sip_hash(const HashKey& key, const void* data, std::size_t size) noexcept {
  platform::internal::SipState s{key.k0 ^ 0x736f6d6570736575ull, key.k1 ^ 0x646f72616e646f6dull,
                                  key.k0 ^ 0x6c7967656e657261ull, key.k1 ^ 0x7465646279746573ull};
  const auto* bytes = static_cast<const unsigned char*>(data);
  const auto absorb = [&s](std::uint64_t word) {
    s.v3 ^= word;
    for (int i = 0; i < kCompressionRounds; ++i) s.round();
    s.v0 ^= word;
  };
  const std::size_t whole = size & ~std::size_t{7};
  for (std::size_t at = 0; at < whole; at += 8) absorb(simd::load_little_endian<std::uint64_t>(bytes + at));
  std::uint64_t last = static_cast<std::uint64_t>(size) << 56;
  for (std::size_t i = 0; i < (size & 7); ++i) last |= static_cast<std::uint64_t>(bytes[whole + i]) << (8 * i);
  absorb(last);
  s.v2 ^= 0xff;
  for (int i = 0; i < kFinalizationRounds; ++i) s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

// The hash tables use SipHash-1-3.
[[nodiscard]] inline std::uint64_t keyed_hash(const HashKey& key, std::string_view text) noexcept {
  return sip_hash<1, 3>(key, text.data(), text.size());
}

// Combines two keyed hashes of a key's parts (order matters).
[[nodiscard]] inline std::uint64_t combine_hashes(std::uint64_t first, std::uint64_t second) noexcept {
  return first ^ (second * 0x9E3779B97F4A7C15ull + (first << 6) + (first >> 2));
}

}  // namespace halvern

#if defined(__GLIBCXX__)
// A keyed hash costs more than a few loads: let libstdc++ keep each key's
// hash in its node, as it does for std::hash<std::string>, so rehashing and
// walking a bucket do not hash the keys again.
template <typename Hash>
  requires requires { typename Hash::keyed_hash_tag; }
struct std::__is_fast_hash<Hash> : std::false_type {};
#endif
