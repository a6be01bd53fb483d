// SHA-256 through OpenSSL's libcrypto.
#pragma once

#include <string>
#include <string_view>

namespace halvern {

// Lower-case hexadecimal digest (64 characters).
[[nodiscard]] std::string sha256_hex(std::string_view data);

}  // namespace halvern
