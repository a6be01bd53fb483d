// UUIDs: version 4 generation from the operating system's random source, the
// lower-case hyphenated text form, and parsing of the standard text forms
// (simple 32 hex digits, hyphenated, braced "{...}" and "urn:uuid:...";
// hex digits in either case).
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace halvern {

// Raised only when the operating system's random source fails: an internal
// fault, never a silent fallback, whose text is "could not retrieve random
// bytes for uuid: " and the system's reason. The Python binding maps it to
// EngineFault.
class InternalFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Uuid {
  std::array<std::uint8_t, 16> bytes{};

  // Takes its bytes from the calling thread's block of system randomness,
  // refilled every 64 UUIDs (and emptied by a fork). Throws InternalFault
  // when the random source fails a refill.
  [[nodiscard]] static Uuid new_v4();
  [[nodiscard]] static std::optional<Uuid> parse(std::string_view text);
  [[nodiscard]] static constexpr Uuid from_u128(std::uint64_t high, std::uint64_t low) {
    Uuid u;
    for (int i = 0; i < 8; ++i) {
      u.bytes[i] = static_cast<std::uint8_t>(high >> (56 - 8 * i));
      u.bytes[8 + i] = static_cast<std::uint8_t>(low >> (56 - 8 * i));
    }
    return u;
  }

  // Lower-case hyphenated, after `prefix` ("exec_" gives "exec_<uuid>"),
  // written into one string sized for both.
  [[nodiscard]] std::string to_string(std::string_view prefix = {}) const;
  [[nodiscard]] bool is_nil() const;

  friend auto operator<=>(const Uuid&, const Uuid&) = default;
};

// Fills the buffer from the OS random source; throws InternalFault on failure.
void fill_random(void* buffer, std::size_t size);

}  // namespace halvern
