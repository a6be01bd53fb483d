// The identifiers an authorization hands out when the request brings none.
#pragma once

#include <optional>
#include <string>

namespace halvern {

// The request's execution id, else "exec_" and a fresh UUID v4 (lower-case
// hyphenated). Throws InternalFault only when the OS random source fails.
[[nodiscard]] std::string new_execution_id(const std::optional<std::string>& execution_id);

// The request's request id (an empty one kept), else a fresh UUID v4 without
// prefix. Throws InternalFault only when the OS random source fails.
[[nodiscard]] std::string new_uuid_string(std::optional<std::string> request_id);

}  // namespace halvern
