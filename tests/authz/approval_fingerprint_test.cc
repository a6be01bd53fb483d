// The approval fingerprint: length-prefixed fields under SHA-256.
#include <string>

#include <gtest/gtest.h>

#include "authz/approval_fingerprint.h"
#include "platform/json_reader.h"
#include "platform/sha256.h"

namespace halvern {
namespace {

using Fields = std::array<std::optional<std::string_view>, 5>;

// Pins down the approval fingerprint from the bytes upwards: a fixed digest for the field
// encoding, then the properties that keep fields apart, then how a request fills the five fields.
// The order is principal, action, resource, intent objective and the context's tenant_id. Changing
// the order or the encoding changes every fingerprint.
TEST(ApprovalFingerprint, MatchesTheWorkedExample) {
  EXPECT_EQ(sha256_fields_hex(Fields{"abc", "", "", "", ""}),
            "56b00feca5a327122e267d14b4032de77c76fd277dec9480e1d947703fa56120");
  // Five absent fields still contribute their length prefixes, 5 times 8 zero bytes, which is the
  // 40 bytes hashed here.
  EXPECT_EQ(sha256_fields_hex(Fields{}), sha256_hex(std::string(40, '\0')));
}

TEST(ApprovalFingerprint, FieldBoundariesMatterAbsentEqualsEmpty) {
  EXPECT_EQ(sha256_fields_hex(Fields{"p", std::nullopt, "r", std::nullopt, std::nullopt}),
            sha256_fields_hex(Fields{"p", "", "r", "", ""}));
  // Plain concatenation would give "abc" for both sides; the length prefixes make them differ.
  EXPECT_NE(sha256_fields_hex(Fields{"ab", "c", "", "", ""}), sha256_fields_hex(Fields{"a", "bc", "", "", ""}));
  const std::string digest = sha256_fields_hex(Fields{"\xF0\x9F\x98\x80", "a", "b", "c", "d"});
  EXPECT_EQ(digest.size(), 64u);
  EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(ApprovalFingerprint, OfARequest) {
  AuthorizationRequest request{.principal = R"(Agent::"a1")", .action = R"(Action::"pay")",
                               .resource = R"(API::"bank")", .context = json::parse(R"({"tenant_id":"t1"})").value()};
  request.intent.emplace().objective = "pay the invoice";
  EXPECT_EQ(approval_fingerprint(request),
            sha256_fields_hex(Fields{request.principal, request.action, request.resource, "pay the invoice", "t1"}));

  // A tenant_id that is not a string counts as none, as does a missing one.
  request.context = json::parse(R"({"tenant_id":5})").value();
  // Kept aside because the context is replaced before the comparison.
  const std::string numeric = approval_fingerprint(request);
  request.context = json::parse("{}").value();
  EXPECT_EQ(numeric, approval_fingerprint(request));
  // A missing intent hashes like an empty objective.
  request.intent.reset();
  EXPECT_EQ(approval_fingerprint(request),
            sha256_fields_hex(Fields{request.principal, request.action, request.resource, "", ""}));
}

}  // namespace
}  // namespace halvern
