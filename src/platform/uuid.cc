// UUID generation from getrandom(2) and the text forms. UUIDs take their
// random bytes from a per-thread block that one getrandom call fills for 64
// UUIDs (1 KiB): a call per UUID cost more than all the rest of making one,
// and each call still costs about a microsecond before its first byte. A fork
// empties the forking thread's block (the only one the child has), so parent
// and child never hand out the same bytes. Parsing picks the
// form by length (32 simple, 36 hyphenated, 38 braced, 45 "urn:uuid:"), then
// reads the hyphenated body strictly: hyphens only at 8, 13, 18 and 23, hex
// digits everywhere else. Covered by tests/platform/uuid_test.cc.
#include "platform/uuid.h"

#include <pthread.h>
#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/hex.h"
#include "platform/internal/simd.h"
#include "platform/thread_kept.h"

namespace halvern {
namespace {

constexpr std::string_view kUrnPrefix = "urn:uuid:";
constexpr std::size_t kSimpleLength = 32;
constexpr std::size_t kHyphenatedLength = 36;
// Every fault of the random source reads this way, whatever asked for the bytes.
constexpr std::string_view kRandomFault = "could not retrieve random bytes for uuid: ";

bool is_hyphen_position(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

// 32 hex digits, or 36 characters with hyphens exactly at the standard places.
std::optional<Uuid> parse_body(std::string_view body) {
  const bool hyphenated = body.size() == kHyphenatedLength;
  if (!hyphenated && body.size() != kSimpleLength) return std::nullopt;
  Uuid uuid;
  std::size_t nibble = 0;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (hyphenated && is_hyphen_position(i)) {
      if (body[i] != '-') return std::nullopt;
      continue;
    }
    const int value = hex::digit_value(body[i]);
    if (value < 0) return std::nullopt;
    uuid.bytes[nibble / 2] = static_cast<std::uint8_t>(uuid.bytes[nibble / 2] | (value << (nibble % 2 == 0 ? 4 : 0)));
    ++nibble;
  }
  return uuid;
}

// The 32 lower-case hex digits of the bytes, high nibble first, all in two
// vector stores: each nibble becomes '0' + n, plus the gap from '9' + 1 up
// to 'a' when it is above 9.
void write_hex_digits(const std::array<std::uint8_t, 16>& bytes, char* to) {
  const simd::Block raw = simd::load(bytes.data());
  const simd::Block high = simd::high_nibbles(raw);
  const simd::Block low = simd::low_nibbles(raw);
  const auto digits = [](simd::Block n) {
    const simd::Block letter_gap = simd::both(simd::less_signed(simd::splat(9), n), simd::splat('a' - '9' - 1));
    return simd::add(simd::add(n, simd::splat('0')), letter_gap);
  };
  simd::store(to, digits(simd::interleave_first_half(high, low)));
  simd::store(to + 16, digits(simd::interleave_second_half(high, low)));
}

// Random bytes for UUIDs, drawn from the system a block at a time.
class UuidRandomPool {
 public:
  static constexpr std::size_t kUuidsPerBlock = 64;

  // The next 16 bytes; throws InternalFault when a refill fails (and the
  // block stays empty).
  void take(std::array<std::uint8_t, 16>& out) {
    if (next_ == block_.size()) {
      fill_random(block_.data(), block_.size());
      next_ = 0;
    }
    std::memcpy(out.data(), block_.data() + next_, out.size());
    next_ += out.size();
  }

  void empty() { next_ = block_.size(); }

 private:
  std::array<std::uint8_t, 16 * kUuidsPerBlock> block_{};
  std::size_t next_ = block_.size();
};

thread_local ThreadKept<UuidRandomPool> uuid_random_pool;

void empty_pool_in_forked_child() { uuid_random_pool.get().empty(); }

UuidRandomPool& thread_uuid_random_pool() {
  [[maybe_unused]] static const int registered = pthread_atfork(nullptr, nullptr, empty_pool_in_forked_child);
  return uuid_random_pool.get();
}

}  // namespace

void fill_random(void* buffer, std::size_t size) {
  auto* out = static_cast<unsigned char*>(buffer);
  std::size_t filled = 0;
  while (filled < size) {
    const ssize_t n = getrandom(out + filled, size - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw InternalFault(std::string(kRandomFault) + std::strerror(errno));
    }
    if (n == 0) throw InternalFault(std::string(kRandomFault) + "no bytes returned");
    filled += static_cast<std::size_t>(n);
  }
}

Uuid Uuid::new_v4() {
  Uuid uuid;
  thread_uuid_random_pool().take(uuid.bytes);
  uuid.bytes[6] = static_cast<std::uint8_t>((uuid.bytes[6] & 0x0F) | 0x40);  // version 4
  uuid.bytes[8] = static_cast<std::uint8_t>((uuid.bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return uuid;
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
  if (text.starts_with(kUrnPrefix)) {
    text.remove_prefix(kUrnPrefix.size());
    return text.size() == kHyphenatedLength ? parse_body(text) : std::nullopt;
  }
  if (text.starts_with('{')) {
    if (text.size() != kHyphenatedLength + 2 || !text.ends_with('}')) return std::nullopt;
    return parse_body(text.substr(1, kHyphenatedLength));
  }
  return parse_body(text);
}

std::string Uuid::to_string(std::string_view prefix) const {
  // Ids are made on every request: the digits are made sixteen at a time
  // and the text is written straight into the result, which is allocated
  // once and never copied.
  char digits[2 * 16];
  write_hex_digits(bytes, digits);
  const std::size_t size = prefix.size() + kHyphenatedLength;
  std::string out;
  out.resize_and_overwrite(size, [&](char* buffer, std::size_t) {
    char* text = buffer + prefix.copy(buffer, prefix.size());
    // Groups of 8, 4, 4, 4 and 12 digits.
    std::memcpy(text, digits, 8);
    text[8] = '-';
    std::memcpy(text + 9, digits + 8, 4);
    text[13] = '-';
    std::memcpy(text + 14, digits + 12, 4);
    text[18] = '-';
    std::memcpy(text + 19, digits + 16, 4);
    text[23] = '-';
    std::memcpy(text + 24, digits + 20, 12);
    return size;
  });
  return out;
}

bool Uuid::is_nil() const {
  for (std::uint8_t b : bytes) {
    if (b != 0) return false;
  }
  return true;
}

}  // namespace halvern
