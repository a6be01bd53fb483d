// The refusals shared by the keyed stores, written once so every store names
// its record kind and id the same way.
#pragma once

#include <string_view>

#include "models/authz_error.h"

namespace halvern {

// EntityAlreadyExists carrying "<kind> '<id>' already exists",
// e.g. "Policy 'p1' already exists".
[[nodiscard]] AuthzError already_exists_error(std::string_view kind, std::string_view id);

// EntityNotFound carrying "<kind> '<id>' not found", e.g. "Goal 'g1' not found".
[[nodiscard]] AuthzError not_found_error(std::string_view kind, std::string_view id);

}  // namespace halvern
