// Two server-owned context values: the scope of the sub-agent run a request
// presents ("delegation_scope") and the verified subject ("subject").
// Absent values mean the key is not written.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "attenuation/run_handle_store.h"
#include "models/authorization.h"
#include "platform/json_value.h"
#include "platform/uuid.h"

namespace halvern {

// The texts as a JSON array of strings, in order.
[[nodiscard]] json::Value text_array(const std::vector<std::string>& texts);

// {"allowed_actions": the scope's allowed_tools, "allowed_intents",
// "max_depth", "depth"} of the live handle the request presents
// (`handle_id`, RequestFacts::run_handle_id); none without a store (null),
// without a presented handle, or when the handle is not live.
[[nodiscard]] std::optional<json::Value> delegation_scope_value(const RunHandleStore* run_handles,
                                                                const std::optional<Uuid>& handle_id);

// {"iss", "sub", "entitlements"} of a verified subject that has an issuer;
// none otherwise.
[[nodiscard]] std::optional<json::Value> subject_value(const std::optional<VerifiedSubject>& subject);

}  // namespace halvern
