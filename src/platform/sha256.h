// SHA-256 through OpenSSL's libcrypto.
#pragma once

#include <string>
#include <string_view>

namespace halvern {

// Lower-case hexadecimal digest (64 characters). Thread-safe. Throws
// InternalFault (platform/uuid.h) only if libcrypto itself fails, which it
// does not short of running out of memory.
[[nodiscard]] std::string sha256_hex(std::string_view data);

}  // namespace halvern
