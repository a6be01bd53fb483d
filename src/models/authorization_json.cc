// Request reading and response writing. The usual request, an object of
// well-formed members, is read whole by the fast validating JSON parser and
// taken apart, its strings and values moved out of the tree. Every other
// text goes to the pull reader, which hands each member to its value reader
// by declaration index (record_reader.h walks the object and array forms in
// one pass) and words every error; it is also what the quick path must agree
// with. Only context and enforcement_point are kept as JSON values. The
// writer appends to one buffer through json::ObjectWriter. Covered by tests/models/authorization_json_test.cc
// (both paths) and authorization_json_fuzz_test.cc.
#include "models/authorization_json.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>

#include "models/record_names.h"
#include "models/record_reader.h"
#include "platform/json_writer.h"

namespace halvern {

using namespace json::literals;

namespace {

enum class Field : std::uint8_t {
  Principal, Action, Resource, Context, RequestId, Timestamp, Intent, ExecutionId, ParentExecutionId, SessionId,
  EnforcementPoint,
};

constexpr std::string_view kKeys[] = {
    "principal", "action", "resource", "context", "request_id", "timestamp", "intent", "execution_id",
    "parent_execution_id", "session_id", "enforcement_point",
};
static_assert(std::size(kKeys) == static_cast<std::size_t>(Field::EnforcementPoint) + 1);

// Room for a decision's whole text at once: one with about a kilobyte of
// caller context and ten policy results writes some three kilobytes, which a
// buffer grown from a few hundred bytes would reach only after several moves.
constexpr std::size_t kResponseTextRoom = 4096;

constexpr RecordForm kForm{record_names::kAuthorizationRequest, record_names::kAuthorizationRequestElements, kKeys,
                           3};

json::Result<void> read_field(json::Reader& reader, Field field, AuthorizationRequest& request) {
  switch (field) {
    case Field::Principal: return store_field(reader.read_string(record_names::kString), request.principal);
    case Field::Action: return store_field(reader.read_string(record_names::kString), request.action);
    case Field::Resource: return store_field(reader.read_string(record_names::kString), request.resource);
    case Field::Context: return store_field(reader.read_value(), request.context);
    case Field::RequestId: return store_field(read_optional_string(reader), request.request_id);
    case Field::Timestamp: return store_field(read_utc_time(reader), request.timestamp);
    case Field::Intent: return store_field(deserialize_intent_declaration(reader), request.intent);
    case Field::ExecutionId: return store_field(read_optional_string(reader), request.execution_id);
    case Field::ParentExecutionId: return store_field(read_optional_string(reader), request.parent_execution_id);
    case Field::SessionId: return store_field(read_optional_string(reader), request.session_id);
    case Field::EnforcementPoint: return store_field(reader.read_value(), request.enforcement_point);
  }
  return {};
}

// The usual request, an object of well-formed members, read whole by the
// fast validating parser and taken apart into `request` (default-made).
// Returns false for whatever it does not settle itself: an intent (read
// only by its own pull reader), a member of the wrong kind, a missing
// required field, a timestamp that does not read, or any text the parser
// does not take; `request` is then left partly filled. The pull reader then
// reads the text again and gives the result or the exact error; for every
// text this accepts, it would give the same request.
bool read_usual_request(std::string_view text, const Clock& clock, AuthorizationRequest& request) {
  // A text naming an intent goes to the pull reader straight away.
  auto object = json::try_parse_object(text, R"("intent")");
  if (!object) return false;
  const auto take_text = [](json::Value& value, std::string& target) {
    if (!value.is_string()) return false;
    target = std::move(value).take_string();
    return true;
  };
  const auto take_optional_text = [&](json::Value& value, std::optional<std::string>& target) {
    if (value.is_null()) return true;  // already none
    return take_text(value, target.emplace());
  };
  // The object repeats no key: each member is looked up once, by the key it
  // was found under, and unknown keys are passed over as the pull reader does.
  FieldsSeen seen;
  for (const auto& [key, unused] : object->entries()) {
    const auto known = std::find(std::begin(kKeys), std::end(kKeys), key);
    if (known == std::end(kKeys)) continue;
    const auto index = static_cast<std::size_t>(known - std::begin(kKeys));
    seen.set(index);
    json::Value& value = *object->find(*known);
    bool taken = true;
    switch (static_cast<Field>(index)) {
      case Field::Principal: taken = take_text(value, request.principal); break;
      case Field::Action: taken = take_text(value, request.action); break;
      case Field::Resource: taken = take_text(value, request.resource); break;
      case Field::Context: request.context = std::move(value); break;
      case Field::RequestId: taken = take_optional_text(value, request.request_id); break;
      case Field::Timestamp: {
        if (!value.is_string()) return false;
        const auto time = parse_rfc3339(value.as_string());
        if (!time || !has_four_digit_utc_year(*time)) return false;
        request.timestamp = *time;
        break;
      }
      case Field::Intent: return false;
      case Field::ExecutionId: taken = take_optional_text(value, request.execution_id); break;
      case Field::ParentExecutionId: taken = take_optional_text(value, request.parent_execution_id); break;
      case Field::SessionId: taken = take_optional_text(value, request.session_id); break;
      case Field::EnforcementPoint: request.enforcement_point = std::move(value); break;
    }
    if (!taken) return false;
  }
  for (Field required : {Field::Principal, Field::Action, Field::Resource}) {
    if (!seen.test(static_cast<std::size_t>(required))) return false;
  }
  if (!seen.test(static_cast<std::size_t>(Field::Timestamp))) request.timestamp = clock.now();
  return true;
}

}  // namespace

json::Result<AuthorizationRequest> parse_authorization_request(std::string_view text, const Clock& clock) {
  AuthorizationRequest request;
  if (read_usual_request(text, clock, request)) return request;
  request = AuthorizationRequest();  // the pull reader starts afresh
  json::Reader reader(text);
  auto seen = read_record(reader, kForm, [&](std::size_t index) {
    return read_field(reader, static_cast<Field>(index), request);
  });
  if (!seen) return std::unexpected(std::move(seen.error()));
  for (Field required : {Field::Principal, Field::Action, Field::Resource}) {
    const auto index = static_cast<std::size_t>(required);
    if (!seen->test(index)) return std::unexpected(reader.missing_field(kKeys[index]));
  }
  if (auto end = reader.finish(); !end) return std::unexpected(std::move(end.error()));
  if (!seen->test(static_cast<std::size_t>(Field::Timestamp))) request.timestamp = clock.now();
  return request;
}

std::expected<std::string, std::string> write_authorization_response(const AuthorizationResponse& response) {
  std::string out;
  if (auto written = write_authorization_response(response, out); !written) {
    return std::unexpected(std::move(written.error()));
  }
  return out;
}

std::expected<void, std::string> write_authorization_response(const AuthorizationResponse& response,
                                                              std::string& out) {
  auto begun = begin_authorization_response(response, out);
  if (!begun) return begun;
  json::append_value(out, response.details);
  finish_authorization_response(out, response);
  return {};
}

std::expected<void, std::string> begin_authorization_response(const AuthorizationResponse& response,
                                                              std::string& out) {
  out.clear();
  if (auto writable = check_writable_time(response.timestamp); !writable) {
    return std::unexpected(std::move(writable.error()));
  }
  out.reserve(kResponseTextRoom + response.reason.size());
  json::ObjectWriter(out)
      .member("decision"_name, response.decision)
      .member("reason"_name, response.reason)
      .member("request_id"_name, response.request_id)
      .member("timestamp"_name, format_rfc3339_z_text(response.timestamp).view())
      .start_member("details"_name);
  return {};
}

void finish_authorization_response(std::string& out, const AuthorizationResponse& response) {
  json::ObjectWriter rest = json::ObjectWriter::after_members(out);
  if (response.error) {
    rest.member("error"_name, *response.error);
  } else {
    rest.member("error"_name, nullptr);
  }
  if (response.intent_validation) {
    append_intent_validation(rest.start_member("intent_validation"_name), *response.intent_validation);
  }
  if (response.execution_id) rest.member("execution_id"_name, *response.execution_id);
  rest.close();
}

void append_intent_validation(std::string& out, const IntentValidation& validation) {
  json::ObjectWriter object(out);
  object.member("valid"_name, validation.valid)
      .member("action_aligned"_name, validation.action_aligned)
      .member("resource_aligned"_name, validation.resource_aligned)
      .member("capability_matched"_name, validation.capability_matched)
      .member("expired"_name, validation.expired)
      .member("requires_approval"_name, validation.requires_approval)
      .texts("errors"_name, validation.errors)
      .texts("warnings"_name, validation.warnings);
  object.close();
}

}  // namespace halvern
