// Reads a JSON schema document into the tables behind a Schema: collects the
// declarations (declarations.h), resolves their types (type_resolver.h),
// reads entity types and actions, and checks the action hierarchy for cycles.
#pragma once

#include <memory>

#include "cedar/internal/result.h"
#include "cedar/schema.h"
#include "cedar/schema/tables.h"
#include "platform/json_value.h"

namespace halvern::cedar::internal {

[[nodiscard]] Result<std::shared_ptr<const SchemaTables>> read_schema(const json::Value& document,
                                                                      const SchemaLimits& limits);

}  // namespace halvern::cedar::internal
