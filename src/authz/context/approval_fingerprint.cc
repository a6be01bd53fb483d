// The approval fingerprint (approval_fingerprint.h).
//
// Every field carries a tag, and every text its length, so that an absent
// field and an empty one differ, and no bytes can move from one field into
// the next. The context is written canonically (members in key order): two
// clients that write the same context with their keys in another order ask
// for the same thing, while any change of a value, an added key, or 50
// written as 50.0 (which the engine treats differently) is another request.
// The keys the server writes into the evaluation context are left out:
// a caller's own value under one of them never reaches the policies (the
// enrichment strips the server's keys, and the request checks refuse a
// caller's "enforcement_point"), and in the evaluation context they hold the
// server's facts. So the caller's context and the evaluation context made of
// it give the same fingerprint: an approval filed after the evaluation (a
// require_approval gate) matches the request presenting it at the intent
// stage.
//
// Tests: tests/authz/context_approval_fingerprint_test.cc (the bytes and a
// worked example), tests/authz/intent_stage_authorize_test.cc (approvals
// through the pipeline).
#include "authz/context/approval_fingerprint.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "authz/context/context_enrichment.h"
#include "authz/context/context_values.h"
#include "platform/json_canonical.h"
#include "platform/sha256.h"

namespace halvern {

namespace {

constexpr char kAbsent = '\x00';
constexpr char kText = '\x01';
constexpr char kTexts = '\x02';

// The intent's fields in the fingerprint, all absent without an intent.
constexpr int kIntentFields = 7;

// The fingerprint's bytes, written field by field.
class FingerprintInput {
 public:
  explicit FingerprintInput(std::size_t expected_size) { bytes_.reserve(expected_size); }

  void absent() { bytes_ += kAbsent; }

  void text(std::string_view value) {
    bytes_ += kText;
    length(value.size());
    bytes_ += value;
  }

  void optional_text(const std::optional<std::string_view>& value) {
    if (value) {
      text(*value);
    } else {
      absent();
    }
  }

  void texts(const std::vector<std::string>& values) {
    bytes_ += kTexts;
    length(values.size());
    for (const std::string& value : values) {
      length(value.size());
      bytes_ += value;
    }
  }

  // The canonical text written in place, its length filled in after.
  void json(const json::Value& value, json::OmitKey omit_top_level = nullptr) {
    bytes_ += kText;
    const std::size_t length_at = bytes_.size();
    length(0);
    json::append_canonical(bytes_, value, omit_top_level);
    write_length(length_at, bytes_.size() - length_at - sizeof(std::uint64_t));
  }

  [[nodiscard]] std::string take() && { return std::move(bytes_); }

 private:
  void length(std::uint64_t count) {
    bytes_.append(sizeof count, '\0');
    write_length(bytes_.size() - sizeof count, count);
  }

  // Unsigned 64-bit little-endian, over the eight bytes from `at`.
  void write_length(std::size_t at, std::uint64_t count) {
    for (std::size_t i = 0; i < sizeof count; ++i) {
      bytes_[at + i] = static_cast<char>(count & 0xFF);
      count >>= 8;
    }
  }

  std::string bytes_;
};

std::optional<std::string_view> view_of(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return *text;
}

void add_intent(FingerprintInput& input, const std::optional<IntentDeclaration>& intent) {
  if (!intent) {
    for (int i = 0; i < kIntentFields; ++i) input.absent();
    return;
  }
  input.text(intent->objective);
  // One-to-one: only a custom category's form starts with "custom:".
  input.text(display_intent_category(intent->category));
  input.text(risk_level_name(intent->risk_level));
  input.optional_text(view_of(intent->justification));
  input.optional_text(view_of(intent->goal_id));
  input.texts(intent->expected_actions);
  input.texts(intent->expected_resources);
}

}  // namespace

std::string approval_fingerprint_input(const AuthorizationRequest& request, const json::Value& context) {
  // Room for the usual request in one allocation: its texts, their tags and
  // lengths, and a short context and intent.
  FingerprintInput input(request.principal.size() + request.action.size() + request.resource.size() + 512);
  input.text(request.principal);
  input.text(request.action);
  input.text(request.resource);
  input.optional_text(view_of(request.request_tenant));
  if (const std::optional<json::Value> subject = subject_value(request.subject)) {
    input.json(*subject);
  } else {
    input.absent();
  }
  input.optional_text(enforcement_point_name(request.server_enforcement_point));
  input.optional_text(view_of(request.session_id));
  input.optional_text(view_of(request.parent_execution_id));
  input.json(context, is_server_fact_key);
  add_intent(input, request.intent);
  return std::move(input).take();
}

std::string approval_fingerprint(const AuthorizationRequest& request, const json::Value& context) {
  return sha256_hex(approval_fingerprint_input(request, context));
}

}  // namespace halvern
