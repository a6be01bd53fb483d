#include "platform/sha256.h"

#include <openssl/evp.h>

#include "platform/hex.h"
#include "platform/uuid.h"  // InternalFault

namespace halvern {

namespace {

// Fetched once: looking the algorithm up on every call costs more than
// hashing a short text. The fetched object is immutable and shared safely.
const EVP_MD* sha256_algorithm() {
  static EVP_MD* const algorithm = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  return algorithm != nullptr ? algorithm : EVP_sha256();
}

}  // namespace

std::string sha256_hex(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(data.data(), data.size(), digest, &length, sha256_algorithm(), nullptr) != 1) {
    throw InternalFault("SHA-256 digest failed");
  }
  std::string out;
  out.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) hex::append_byte(out, digest[i]);
  return out;
}

}  // namespace halvern
