/*
 * Turns one parsed case into a list of results, in the order of its requests, or into a single
 * parse check when the case has a `parses` member. run_case reads policies, schema and entities
 * once and shares them among the requests. run_request then decides each request on the whole
 * context and on a cut one, which must agree, and after that compares the answer with the expected
 * one. Failures on the way become Disagreed results with a text, not exceptions or an early end of
 * the case.
 */
#include "case_runner.h"

#include <algorithm>
#include <optional>
#include <set>

#include "cedar/authorizer.h"
#include "cedar/context_reads.h"
#include "cedar/entities.h"
#include "cedar/policy_set.h"
#include "cedar/schema.h"
#include "cedar/schema_data.h"

namespace halvern::conformance {

namespace {

using cedar::EntityUid;

// A missing member and one that is not a string both give empty text, so a caller cannot tell them
// from a member that is present but empty.
std::string string_member(const json::Value& object, std::string_view key) {
  const json::Value* value = object.find(key);
  return value != nullptr && value->is_string() ? std::string(value->as_string()) : std::string();
}

// A missing list gives the empty set, so a case without "reason" or "errors" expects none. Items
// that are not strings are passed over, and repeated ids collapse into one.
std::set<std::string> id_set(const json::Value* list) {
  std::set<std::string> ids;
  if (list == nullptr || !list->is_array()) return ids;
  for (const json::Value& id : list->as_array()) {
    if (id.is_string()) ids.emplace(id.as_string());
  }
  return ids;
}

// The set keeps the ids sorted, so equal sets give equal text: b and a become "[a, b]", and no ids
// become "[]".
std::string join(const std::set<std::string>& ids) {
  std::string out = "[";
  for (const std::string& id : ids) {
    // A size above one means that something already follows the opening bracket.
    if (out.size() > 1) out += ", ";
    out += id;
  }
  return out + "]";
}

// A uid is read from its "type" and "id" members. If either is missing, EntityUid::make gets empty
// text for it and decides whether that is acceptable; its error is passed on as text.
std::expected<EntityUid, std::string> request_uid(const json::Value& request, std::string_view key) {
  const json::Value* uid = request.find(key);
  if (uid == nullptr) return std::unexpected("missing " + std::string(key));
  auto made = EntityUid::make(string_member(*uid, "type"), string_member(*uid, "id"));
  if (!made) return std::unexpected(made.error().to_string());
  return std::move(*made);
}

// The case's entities, read against its schema when it has one (which also
// adds the schema's action entities).
std::expected<cedar::Entities, cedar::Error> build_entities(const json::Value& entities_json,
                                                            const cedar::Schema* schema) {
  if (schema == nullptr) return cedar::entities_from_json(entities_json);
  return cedar::entities_from_json(entities_json, *schema);
}

// What any policy of the set reads of the context.
cedar::ContextReads set_reads(const cedar::PolicySet& policies) {
  // A set, so an attribute read by several policies is listed once.
  std::set<std::string> names;
  for (const cedar::Policy& policy : policies.policies()) {
    cedar::ContextReads reads = cedar::context_reads(policy);
    // One policy that reads the whole record settles the answer, since then nothing may be cut
    // away.
    if (reads.whole_record) return reads;
    names.insert(reads.attributes.begin(), reads.attributes.end());
  }
  return cedar::ContextReads{.whole_record = false, .attributes = {names.begin(), names.end()}};
}

// Flattens an answer or a failure into one text, so that a single comparison covers all of it.
// Reasons and errors keep the engine's order: "allow p1 p2" differs from "allow p2 p1", which is
// stricter than the comparison of sets in run_request.
std::string response_text(const std::expected<cedar::Response, cedar::Error>& response) {
  if (!response) return "error: " + response.error().to_string();
  std::string text = response->decision == cedar::Decision::Allow ? "allow" : "deny";
  for (const std::string& reason : response->reasons) text += " " + reason;
  for (const cedar::PolicyError& error : response->errors) text += "\n" + error.policy_id + ": " + error.message;
  return text;
}

// The request decided on its context cut down to what the policies read must
// come out exactly as on the whole context, messages included (both read
// without the schema, as a caller without one reads them).
std::optional<std::string> cut_context_difference(const json::Value& context_json, const EntityUid& principal,
                                                  const EntityUid& action, const EntityUid& resource,
                                                  const cedar::PolicySet& policies, const cedar::Entities& entities) {
  // Errors from reading the context or making the request come back as the result instead of
  // ending the check, so a failure with the same text on both sides counts as no difference.
  const auto decide = [&](std::expected<cedar::Value, cedar::Error> context)
      -> std::expected<cedar::Response, cedar::Error> {
    if (!context) return std::unexpected(context.error());
    auto request = cedar::Request::make(principal, action, resource, std::move(*context));
    if (!request) return std::unexpected(request.error());
    return cedar::is_authorized(*request, policies, entities);
  };
  // The two calls differ in their context alone. If the policies read just `level` of a context
  // {"level": 3, "team": "x"}, the second decision is made without `team` and must still give the
  // same text.
  const std::string whole = response_text(decide(cedar::context_from_json(context_json)));
  const std::string cut = response_text(decide(cedar::context_from_json(context_json, set_reads(policies))));
  if (whole == cut) return std::nullopt;
  return "on the whole context: " + whole + "; on the context cut to what the policies read: " + cut;
}

RequestResult run_request(const json::Value& request, const cedar::PolicySet& policies,
                          const std::expected<cedar::Entities, cedar::Error>& entities, const cedar::Schema* schema) {
  // A result starts out as Agreed, so each failing step has to set Disagreed before it returns.
  // The description is filled in first so that every outcome carries it.
  RequestResult result;
  result.description = string_member(request, "description");
  auto principal = request_uid(request, "principal");
  auto action = request_uid(request, "action");
  auto resource = request_uid(request, "resource");
  if (!principal || !action || !resource) {
    result.outcome = Outcome::Disagreed;
    result.detail = "cannot read the request's entities";
    return result;
  }
  const json::Value* validate = request.find("validateRequest");
  // Validation needs a schema and an explicit true; a missing member or one that is not a boolean
  // turns it off. The test for the schema is also what allows it to be dereferenced in the
  // validation step below.
  bool validate_request = schema != nullptr && validate != nullptr && validate->is_bool() && validate->as_bool();
  const json::Value* context_json = request.find("context");
  // Declared at function level because context_json may point to it for the rest of the function.
  // A missing context and a null one both count as the empty record.
  json::Value empty_context = json::Object{};
  if (context_json == nullptr || context_json->is_null()) context_json = &empty_context;

  std::string expected_decision = string_member(request, "decision");
  std::set<std::string> expected_reasons = id_set(request.find("reason"));
  std::set<std::string> expected_errors = id_set(request.find("errors"));
  // Put together before the engine runs, so that each later failure can show what was expected
  // beside what came instead.
  std::string expected = "decision " + expected_decision + ", reasons " + join(expected_reasons) + ", errors " +
                         join(expected_errors);

  // The entities were built once for the whole case, so a failure there is reported again for each
  // of its requests, each time with that request's own expectation.
  if (!entities) {
    result.outcome = Outcome::Disagreed;
    result.detail = "expected " + expected + "; got entity error: " + entities.error().to_string();
    return result;
  }
  {
    // This comes before the comparison with the expected answer: a request whose two decisions
    // differ disagrees even if the decision on the whole context is the expected one.
    if (auto difference = cut_context_difference(*context_json, *principal, *action, *resource, policies, *entities)) {
      result.outcome = Outcome::Disagreed;
      result.detail = std::move(*difference);
      return result;
    }
  }
  // The action goes in along with the schema because Cedar declares the type of the context per
  // action.
  auto context = schema != nullptr ? cedar::context_from_json(*context_json, *schema, *action)
                                   : cedar::context_from_json(*context_json);
  if (!context) {
    result.outcome = Outcome::Disagreed;
    result.detail = "expected " + expected + "; got context error: " + context.error().to_string();
    return result;
  }
  auto cedar_request = cedar::Request::make(*principal, *action, *resource, std::move(*context));
  if (!cedar_request) {
    result.outcome = Outcome::Disagreed;
    result.detail = "expected " + expected + "; got request error: " + cedar_request.error().to_string();
    return result;
  }
  if (validate_request) {
    // A request that fails validation disagrees, whatever decision the case expects.
    if (auto valid = cedar::validate_request(*cedar_request, *schema); !valid) {
      result.outcome = Outcome::Disagreed;
      result.detail = "expected " + expected + "; got request validation error: " + valid.error().to_string();
      return result;
    }
  }
  cedar::Response response = cedar::is_authorized(*cedar_request, policies, *entities);
  std::string decision = response.decision == cedar::Decision::Allow ? "allow" : "deny";
  // As sets, the ids compare without regard to order or repetition. Two errors of one policy give
  // one id here but two lines in the messages.
  std::set<std::string> reasons(response.reasons.begin(), response.reasons.end());
  std::set<std::string> errors;
  std::string messages;
  for (const cedar::PolicyError& error : response.errors) {
    errors.insert(error.policy_id);
    messages += "\n      " + error.policy_id + ": " + error.message;
  }
  // The messages are not compared, just added to the detail. A case without a decision has the
  // empty text as its expectation, which matches neither "allow" nor "deny".
  if (decision == expected_decision && reasons == expected_reasons && errors == expected_errors) return result;
  result.outcome = Outcome::Disagreed;
  result.detail = "expected " + expected + "; got decision " + decision + ", reasons " + join(reasons) +
                  ", errors " + join(errors) + messages;
  return result;
}

// A line of `cedar-oracle parse` output: our parser must accept the text
// exactly when the official engine does.
RequestResult check_parse(const json::Value& test) {
  // Dereferenced below without a null check, so the caller must have made sure that the member
  // exists, as run_case does.
  const json::Value* official = test.find("parses");
  if (!official->is_bool()) return {Outcome::Skipped, "parse", "\"parses\" is not a boolean"};
  auto ours = cedar::PolicySet::parse(string_member(test, "text"));
  // Two refusals agree even when their messages differ; the messages appear just in the text of a
  // disagreement.
  if (ours.has_value() == official->as_bool()) return {Outcome::Agreed, "parse", ""};
  std::string theirs = official->as_bool() ? "parses" : "refused: " + string_member(test, "error");
  return {Outcome::Disagreed, "parse",
          "official engine: " + theirs + "; ours: " + (ours ? "parses" : "refused: " + ours.error().to_string())};
}

}  // namespace

std::vector<RequestResult> run_case(const json::Value& test) {
  // The presence of the member decides, whatever its value, so a value that is not a boolean ends
  // as a skipped check.
  if (test.find("parses") != nullptr) return {check_parse(test)};
  std::vector<RequestResult> results;
  const json::Value* requests = test.find("requests");
  // Without a list of requests there is nothing to compare, and the case adds nothing to the
  // counts. Past this point the list can be read without further checks.
  if (requests == nullptr || !requests->is_array()) return results;

  // Every request of a case whose policies or schema cannot be read disagrees.
  auto all_disagree = [&](const std::string& detail) {
    for (const json::Value& request : requests->as_array()) {
      // One result per request keeps the positions in step, so a caller can find the request of a
      // result by its index.
      results.push_back({Outcome::Disagreed, string_member(request, "description"), detail});
    }
    return results;
  };
  auto policies = cedar::PolicySet::parse(string_member(test, "policies"));
  if (!policies) return all_disagree("the policies do not parse: " + policies.error().to_string());
  std::optional<cedar::Schema> schema;
  if (const json::Value* schema_json = test.find("schema"); schema_json != nullptr && !schema_json->is_null()) {
    auto read = cedar::Schema::from_json(*schema_json);
    if (!read) return all_disagree("the schema does not parse: " + read.error().to_string());
    schema = std::move(*read);
  }
  // Points into the optional above, so the schema must stay in place until the last request has
  // run.
  const cedar::Schema* schema_or_null = schema ? &*schema : nullptr;
  json::Value no_entities = json::Array{};
  const json::Value* entities_json = test.find("entities");
  if (entities_json == nullptr || entities_json->is_null()) entities_json = &no_entities;
  // Not checked here: a failure is handed to run_request, which reports it together with the
  // expected answer.
  auto entities = build_entities(*entities_json, schema_or_null);
  for (const json::Value& request : requests->as_array()) {
    results.push_back(run_request(request, *policies, entities, schema_or_null));
  }
  return results;
}

}  // namespace halvern::conformance
