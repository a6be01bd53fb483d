/*
 * Turns typed records into JSON values: a list of texts, the scope of a live run handle, and a
 * verified subject. Both object builders return nullopt before building anything when their source
 * is absent, and both pass their lists through text_array.
 */
#include "authz/context/context_values.h"

#include <string>
#include <vector>

#include "authz/internal/object_of.h"

namespace halvern {

json::Value text_array(const std::vector<std::string>& texts) {
  json::Array array;
  array.reserve(texts.size());
  // Each element built from a view: one copy of the text, not a copy made
  // for Value's by-value std::string constructor and then moved.
  for (const std::string& text : texts) array.emplace_back(std::string_view(text));
  return json::Value(std::move(array));
}

std::optional<json::Value> delegation_scope_value(const RunHandleStore* run_handles,
                                                  const std::optional<Uuid>& handle_id) {
  if (run_handles == nullptr || !handle_id) return std::nullopt;
  const RunHandleStatus status = run_handles->run_handle_status(*handle_id);
  // handle() gives a pointer, so the status it is asked of stays in a named local for as long as
  // `scope` is read.
  const RunHandle* handle = status.handle();
  if (handle == nullptr) return std::nullopt;
  const GrantedScope& scope = handle->scope;
  return json::Value(authz::internal::object_of({
      {"allowed_actions", text_array(scope.allowed_tools)},
      {"allowed_intents", text_array(scope.allowed_intents)},
      {"max_depth", json::Value(scope.max_depth)},
      {"depth", json::Value(scope.depth)},
  }));
}

std::optional<json::Value> subject_value(const std::optional<VerifiedSubject>& subject) {
  // A subject without an issuer gives none even when it has entitlements, so the issuer is
  // dereferenced below only when set.
  if (!subject || !subject->issuer) return std::nullopt;
  return json::Value(authz::internal::object_of({
      {"iss", json::Value(*subject->issuer)},
      {"sub", json::Value(subject->subject)},
      {"entitlements", text_array(subject->entitlements)},
  }));
}

}  // namespace halvern
