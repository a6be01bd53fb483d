/*
 * Reduces a request to one digest: approval_fingerprint picks five texts and sha256_fields_hex
 * frames and hashes them, so reordering the list changes the fingerprints.
 */
#include "authz/approval_fingerprint.h"

#include <cstdint>

#include "authz/request_context.h"
#include "platform/sha256.h"

namespace halvern {

std::string sha256_fields_hex(const std::array<std::optional<std::string_view>, 5>& fields) {
  std::string input;
  for (const auto& field : fields) {
    const std::string_view text = field.value_or(std::string_view{});
    // Without the length, "ab","c" and "a","bc" would hash alike. A length of 300 goes in as 2C 01
    // and six zero bytes.
    std::uint64_t length = text.size();
    for (int i = 0; i < 8; ++i) {
      input += static_cast<char>(length & 0xFF);
      length >>= 8;
    }
    input += text;
  }
  return sha256_hex(input);
}

std::string approval_fingerprint(const AuthorizationRequest& request) {
  std::optional<std::string_view> tenant;
  if (const auto text = context_string(request.context, "tenant_id")) tenant = text;
  std::optional<std::string_view> objective;
  if (request.intent) objective = request.intent->objective;
  return sha256_fields_hex({request.principal, request.action, request.resource, objective, tenant});
}

}  // namespace halvern
