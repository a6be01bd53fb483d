// Request reading and response writing. The usual request, an object of
// well-formed members, is read whole by the fast validating JSON parser and
// taken apart, its strings and values moved out of the tree. Every other
// text goes to the pull reader, which hands each member to its value reader
// by declaration index (record_reader.h walks the object and array forms in
// one pass) and words every error; it is also what the quick path must agree
// with. Both read each member with the same field reader over their own
// source (PullSource, TreeSource) and close the request by the same rules.
// Only context and enforcement_point are kept as JSON values. The writer
// appends to one buffer through json::ObjectWriter. Covered by
// tests/models/authorization_json_test.cc (both paths) and
// authorization_json_fuzz_test.cc.
#include "models/authorization_json.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>

#include "models/record_names.h"
#include "models/record_reader.h"
#include "platform/json_writer.h"
#include "platform/result_macros.h"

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

constexpr Field kRequiredFields[] = {Field::Principal, Field::Action, Field::Resource};

// Room for a decision's whole text at once: one with about a kilobyte of
// caller context and ten policy results writes some three kilobytes, which a
// buffer grown from a few hundred bytes would reach only after several moves.
constexpr std::size_t kResponseTextRoom = 4096;

constexpr RecordForm kForm{record_names::kAuthorizationRequest, record_names::kAuthorizationRequestElements, kKeys,
                           3};

// A member's value from the pull reader, every error worded and placed.
struct PullSource {
  using Result = json::Result<void>;

  Result text(std::string& target) { return store_field(reader.read_string(record_names::kString), target); }
  Result optional_text(std::optional<std::string>& target) {
    return store_field(read_optional_string(reader), target);
  }
  template <typename Target>
  Result value(Target& target) {
    return store_field(reader.read_value(), target);
  }
  Result time(UtcTime& target) { return store_field(read_utc_time(reader), target); }
  Result intent(std::optional<IntentDeclaration>& target) {
    return store_field(deserialize_intent_declaration(reader), target);
  }

  json::Reader& reader;
};

// A member's value taken out of the fast parser's tree: false, with nothing
// to say, for whatever the pull reader must read or word instead (a member
// of the wrong kind, a time that does not read, a declared intent).
struct TreeSource {
  using Result = bool;

  Result text(std::string& target) {
    if (!member.is_string()) return false;
    target = std::move(member).take_string();
    return true;
  }
  Result optional_text(std::optional<std::string>& target) {
    if (!member.is_null()) return text(target.emplace());
    target.reset();
    return true;
  }
  template <typename Target>
  Result value(Target& target) {
    target = std::move(member);
    return true;
  }
  Result time(UtcTime& target) {
    if (!member.is_string()) return false;
    const auto time = utc_time_from_text(member.as_string());
    if (time) target = *time;
    return time.has_value();
  }
  Result intent(std::optional<IntentDeclaration>& target) {
    if (!member.is_null()) return false;
    target.reset();
    return true;
  }

  json::Value& member;
};

// Reads one member into its field of `request`, from either source.
template <typename Source>
typename Source::Result read_field(Source source, Field field, AuthorizationRequest& request) {
  switch (field) {
    case Field::Principal: return source.text(request.principal);
    case Field::Action: return source.text(request.action);
    case Field::Resource: return source.text(request.resource);
    case Field::Context: return source.value(request.context);
    case Field::RequestId: return source.optional_text(request.request_id);
    case Field::Timestamp: return source.time(request.timestamp);
    case Field::Intent: return source.intent(request.intent);
    case Field::ExecutionId: return source.optional_text(request.execution_id);
    case Field::ParentExecutionId: return source.optional_text(request.parent_execution_id);
    case Field::SessionId: return source.optional_text(request.session_id);
    case Field::EnforcementPoint: return source.value(request.enforcement_point);
  }
  return {};
}

// The key of the first required member the text did not hold, in the order
// the errors name them.
std::optional<std::string_view> missing_required_key(const FieldsSeen& seen) {
  for (Field required : kRequiredFields) {
    const auto index = static_cast<std::size_t>(required);
    if (!seen.test(index)) return kKeys[index];
  }
  return std::nullopt;
}

// A request without a timestamp is stamped with the clock's time, read then.
void stamp_untimed(const FieldsSeen& seen, const Clock& clock, AuthorizationRequest& request) {
  if (!seen.test(static_cast<std::size_t>(Field::Timestamp))) request.timestamp = clock.now();
}

// The usual request, an object of well-formed members, read whole by the
// fast validating parser and taken apart into `request` (default-made).
// Returns false for whatever it does not settle itself (see TreeSource; a
// missing required member; any text the parser does not take); `request` is
// then left partly filled. The pull reader then reads the text again and
// gives the result or the exact error; for every text this accepts, it would
// give the same request.
bool read_usual_request(std::string_view text, const Clock& clock, AuthorizationRequest& request) {
  // A declared intent is read only by the pull reader, which refuses a key
  // repeated inside it where the tree keeps one: a text with a key "intent"
  // at any depth (a value may name it) goes there rather than be read twice.
  auto object = json::try_parse_object(text, R"("intent":)");
  if (!object) return false;
  // The object repeats no key: each member is looked up once, by the key it
  // was found under, and unknown keys are passed over as the pull reader does.
  FieldsSeen seen;
  for (const auto& [key, unused] : object->entries()) {
    const auto known = std::find(std::begin(kKeys), std::end(kKeys), key);
    if (known == std::end(kKeys)) continue;
    const auto index = static_cast<std::size_t>(known - std::begin(kKeys));
    seen.set(index);
    if (!read_field(TreeSource{*object->find(*known)}, static_cast<Field>(index), request)) return false;
  }
  if (missing_required_key(seen)) return false;
  stamp_untimed(seen, clock, request);
  return true;
}

}  // namespace

json::Result<AuthorizationRequest> parse_authorization_request(std::string_view text, const Clock& clock) {
  AuthorizationRequest request;
  if (read_usual_request(text, clock, request)) return request;
  request = AuthorizationRequest();  // the pull reader starts afresh
  json::Reader reader(text);
  HALVERN_ASSIGN_OR_RETURN(const FieldsSeen seen, read_record(reader, kForm, [&](std::size_t index) {
    return read_field(PullSource{reader}, static_cast<Field>(index), request);
  }));
  if (const auto missing = missing_required_key(seen)) return std::unexpected(reader.missing_field(*missing));
  HALVERN_RETURN_IF_ERROR(reader.finish());
  stamp_untimed(seen, clock, request);
  return request;
}

std::expected<std::string, std::string> write_authorization_response(const AuthorizationResponse& response) {
  std::string out;
  HALVERN_RETURN_IF_ERROR(write_authorization_response(response, out));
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
  HALVERN_RETURN_IF_ERROR(check_writable_time(response.timestamp));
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
