// The two forms of a block, the SSE2 one this build uses on x86-64 and the
// portable one any other build uses, agree on every operation, over blocks
// that hold every byte value at every position; and the word loads read the
// byte orders they promise.
#include "platform/internal/simd.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace halvern::simd {
namespace {

using Bytes = std::array<unsigned char, 16>;

// Blocks of every byte value: sixteen rotations of each run of sixteen
// values, so that each value stands at each position.
std::vector<Bytes> sample_blocks() {
  std::vector<Bytes> blocks;
  for (unsigned start = 0; start < 256; start += 16) {
    for (unsigned shift = 0; shift < 16; ++shift) {
      Bytes bytes;
      for (unsigned i = 0; i < 16; ++i) bytes[i] = static_cast<unsigned char>(start + (i + shift) % 16);
      // The modulo turns the run without leaving it: start 0x20 with shift 3 begins with 0x23 and
      // has 0x20 at position 13. The first byte, start + shift, is also the block's index in the
      // result, here 35.
      blocks.push_back(bytes);
    }
  }
  return blocks;
}

#if defined(__SSE2__)
// Both forms are compared as plain arrays: this overload stores the SSE2 block to memory, and the
// portable one returns the array it already holds.
Bytes bytes_of(sse2::Block block) {
  Bytes bytes;
  sse2::store(bytes.data(), block);
  return bytes;
}

Bytes bytes_of(portable::Block block) { return block.bytes; }

TEST(Simd, PortableBlocksAgreeWithSse2) {
  const std::vector<Bytes> blocks = sample_blocks();
  for (const Bytes& a : blocks) {
    const auto fast = sse2::load(a.data());
    const auto slow = portable::load(a.data());
    EXPECT_EQ(sse2::mask(fast), portable::mask(slow));
    EXPECT_EQ(bytes_of(sse2::high_nibbles(fast)), bytes_of(portable::high_nibbles(slow)));
    EXPECT_EQ(bytes_of(sse2::low_nibbles(fast)), bytes_of(portable::low_nibbles(slow)));
    // These include the values where signed and unsigned order part: 0x7f is the greatest signed
    // byte, while 0x80 and 0xff are 128 and 255 unsigned but -128 and -1 signed. A comparison with
    // the wrong signedness gives another result for them.
    for (const char c : {'\0', ' ', '"', '\\', '\x1f', '\x7f', '\x80', '\xff'}) {
      const auto fast_c = sse2::splat(c);
      const auto slow_c = portable::splat(c);
      EXPECT_EQ(bytes_of(sse2::equal(fast, fast_c)), bytes_of(portable::equal(slow, slow_c)));
      EXPECT_EQ(bytes_of(sse2::at_most_unsigned(fast, fast_c)), bytes_of(portable::at_most_unsigned(slow, slow_c)));
      EXPECT_EQ(bytes_of(sse2::less_signed(fast, fast_c)), bytes_of(portable::less_signed(slow, slow_c)));
      // A strict order is not symmetric, so the constant is tried on the left as well.
      EXPECT_EQ(bytes_of(sse2::less_signed(fast_c, fast)), bytes_of(portable::less_signed(slow_c, slow)));
    }
    // a[0] is the index of a, so this picks block 7i + 3 modulo 256: block 0 pairs with 3, block
    // 16 with 115. As 7 is odd, each block serves once as b, and as 6i + 3 is odd, no block is
    // paired with itself.
    const Bytes& b = blocks[(a[0] * 7 + 3) % blocks.size()];
    const auto fast_b = sse2::load(b.data());
    const auto slow_b = portable::load(b.data());
    EXPECT_EQ(bytes_of(sse2::either(fast, fast_b)), bytes_of(portable::either(slow, slow_b)));
    EXPECT_EQ(bytes_of(sse2::both(fast, fast_b)), bytes_of(portable::both(slow, slow_b)));
    EXPECT_EQ(bytes_of(sse2::add(fast, fast_b)), bytes_of(portable::add(slow, slow_b)));
    EXPECT_EQ(bytes_of(sse2::interleave_first_half(fast, fast_b)),
              bytes_of(portable::interleave_first_half(slow, slow_b)));
    EXPECT_EQ(bytes_of(sse2::interleave_second_half(fast, fast_b)),
              bytes_of(portable::interleave_second_half(slow, slow_b)));
    const auto first = load_word<std::uint64_t>(a.data());
    const auto second = load_word<std::uint64_t>(b.data());
    EXPECT_EQ(bytes_of(sse2::from_words(first, second)), bytes_of(portable::from_words(first, second)));
    EXPECT_EQ(bytes_of(sse2::from_words_twice(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(second))),
              bytes_of(portable::from_words_twice(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(second))));
  }
}
#endif

// load and store are unqualified here, so this runs on the form the build has chosen, also where
// the SSE2 comparison above is compiled out.
TEST(Simd, StoreGivesBackWhatWasLoaded) {
  for (const Bytes& bytes : sample_blocks()) {
    Bytes stored{};
    store(stored.data(), load(bytes.data()));
    EXPECT_EQ(stored, bytes);
  }
}

TEST(Simd, WordsReadTheirByteOrders) {
  const unsigned char bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
  EXPECT_EQ(load_little_endian<std::uint64_t>(bytes), 0x0807060504030201ULL);
  EXPECT_EQ(load_big_endian<std::uint64_t>(bytes), 0x0102030405060708ULL);
  // A 32-bit read takes just the first four bytes, so 0x05 to 0x08 must not appear in either
  // result.
  EXPECT_EQ(load_little_endian<std::uint32_t>(bytes), 0x04030201U);
  EXPECT_EQ(load_big_endian<std::uint32_t>(bytes), 0x01020304U);
}

}  // namespace
}  // namespace halvern::simd
