#include "case_runner.h"

#include <algorithm>
#include <set>

#include "cedar/authorizer.h"
#include "cedar/entities.h"
#include "cedar/policy_set.h"
#include "schema_hints.h"

namespace halvern::conformance {

namespace {

using cedar::EntityUid;

std::string string_member(const json::Value& object, std::string_view key) {
  const json::Value* value = object.find(key);
  return value != nullptr && value->is_string() ? value->as_string() : std::string();
}

std::set<std::string> id_set(const json::Value* list) {
  std::set<std::string> ids;
  if (list == nullptr || !list->is_array()) return ids;
  for (const json::Value& id : list->as_array()) {
    if (id.is_string()) ids.insert(id.as_string());
  }
  return ids;
}

std::string join(const std::set<std::string>& ids) {
  std::string out = "[";
  for (const std::string& id : ids) {
    if (out.size() > 1) out += ", ";
    out += id;
  }
  return out + "]";
}

std::expected<EntityUid, std::string> request_uid(const json::Value& request, std::string_view key) {
  const json::Value* uid = request.find(key);
  if (uid == nullptr) return std::unexpected("missing " + std::string(key));
  auto made = EntityUid::make(string_member(*uid, "type"), string_member(*uid, "id"));
  if (!made) return std::unexpected(made.error().to_string());
  return std::move(*made);
}

// The case's entities plus the schema's action entities that the data does
// not list itself.
std::expected<cedar::Entities, cedar::Error> build_entities(const json::Value& entities_json,
                                                            const SchemaHints& hints) {
  auto data = cedar::entities_from_json(entities_json);
  if (!data || !hints.has_schema()) return data;
  // The data entities again, looked up by their uids, then the schema's actions.
  std::vector<cedar::Entity> all;
  for (const json::Value& entity : entities_json.as_array()) {
    const json::Value* uid_json = entity.find("uid");
    if (uid_json == nullptr) continue;
    if (const json::Value* escaped = uid_json->find("__entity")) uid_json = escaped;
    auto uid = EntityUid::make(string_member(*uid_json, "type"), string_member(*uid_json, "id"));
    if (!uid) continue;
    if (const cedar::Entity* found = data->find(*uid)) all.push_back(*found);
  }
  for (cedar::Entity& action : hints.action_entities()) {
    if (data->find(action.uid()) == nullptr) all.push_back(std::move(action));
  }
  return cedar::Entities::make(std::move(all));
}

RequestResult run_request(const json::Value& request, const cedar::PolicySet& policies,
                          const std::expected<cedar::Entities, cedar::Error>& entities,
                          const std::optional<std::string>& entities_skip, const SchemaHints& hints) {
  RequestResult result;
  result.description = string_member(request, "description");
  auto skip = [&](std::string reason) {
    result.outcome = Outcome::Skipped;
    result.detail = std::move(reason);
    return result;
  };
  if (entities_skip) return skip(*entities_skip);
  auto principal = request_uid(request, "principal");
  auto action = request_uid(request, "action");
  auto resource = request_uid(request, "resource");
  if (!principal || !action || !resource) {
    result.outcome = Outcome::Disagreed;
    result.detail = "cannot read the request's entities";
    return result;
  }
  const json::Value* validate = request.find("validateRequest");
  if (validate != nullptr && validate->is_bool() && validate->as_bool()) {
    if (auto reason = hints.request_invalid(*principal, *action, *resource)) return skip("schema request check: " + *reason);
  }
  const json::Value* context_json = request.find("context");
  json::Value empty_context = json::Object{};
  if (context_json == nullptr || context_json->is_null()) context_json = &empty_context;
  if (auto reason = hints.context_needs_schema(*action, *context_json)) return skip(*reason);

  std::string expected_decision = string_member(request, "decision");
  std::set<std::string> expected_reasons = id_set(request.find("reason"));
  std::set<std::string> expected_errors = id_set(request.find("errors"));
  std::string expected = "decision " + expected_decision + ", reasons " + join(expected_reasons) + ", errors " +
                         join(expected_errors);

  if (!entities) {
    result.outcome = Outcome::Disagreed;
    result.detail = "expected " + expected + "; got entity error: " + entities.error().to_string();
    return result;
  }
  auto context = cedar::context_from_json(*context_json);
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
  cedar::Response response = cedar::is_authorized(*cedar_request, policies, *entities);
  std::string decision = response.decision == cedar::Decision::Allow ? "allow" : "deny";
  std::set<std::string> reasons(response.reasons.begin(), response.reasons.end());
  std::set<std::string> errors;
  std::string messages;
  for (const cedar::PolicyError& error : response.errors) {
    errors.insert(error.policy_id);
    messages += "\n      " + error.policy_id + ": " + error.message;
  }
  if (decision == expected_decision && reasons == expected_reasons && errors == expected_errors) return result;
  result.outcome = Outcome::Disagreed;
  result.detail = "expected " + expected + "; got decision " + decision + ", reasons " + join(reasons) +
                  ", errors " + join(errors) + messages;
  return result;
}

}  // namespace

std::vector<RequestResult> run_case(const json::Value& test) {
  std::vector<RequestResult> results;
  const json::Value* requests = test.find("requests");
  if (requests == nullptr || !requests->is_array()) return results;
  SchemaHints hints(test.find("schema"));

  auto policies = cedar::PolicySet::parse(string_member(test, "policies"));
  if (!policies) {
    for (const json::Value& request : requests->as_array()) {
      results.push_back({Outcome::Disagreed, string_member(request, "description"),
                         "the policies do not parse: " + policies.error().to_string()});
    }
    return results;
  }
  json::Value no_entities = json::Array{};
  const json::Value* entities_json = test.find("entities");
  if (entities_json == nullptr || entities_json->is_null()) entities_json = &no_entities;
  std::optional<std::string> entities_skip = hints.entities_need_schema(*entities_json);
  auto entities = build_entities(*entities_json, hints);
  for (const json::Value& request : requests->as_array()) {
    results.push_back(run_request(request, *policies, entities, entities_skip, hints));
  }
  return results;
}

}  // namespace halvern::conformance
