// The error type of the Cedar engine's fallible operations: parsing policy
// text, reading entity and context data, building policy sets and requests.
//
// Evaluation errors of single policies are not Errors: the authorizer reports
// them in its Response next to the policy id (see authorizer.h).
//
// Thread-safety: a plain value type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace halvern::cedar {

// Closed set of failure kinds. error_kind_name() names each one; a test keeps
// the table aligned with the enum.
enum class ErrorKind : std::uint8_t {
  Syntax,             // policy text that does not parse
  Template,           // a template where a static policy is expected
  NestingLimit,       // policy text nested deeper than ParseOptions::max_nesting
  DuplicatePolicyId,  // a policy set already holds the id
  PolicyNotFound,     // no policy with the id
  EntityData,         // entity JSON that cannot be read
  ContextData,        // context JSON that cannot be read
  InvalidName,        // an entity type or extension function name that is not valid
  InvalidRequest,     // a request that cannot be built, or that its schema refuses
  Schema,             // a schema document that cannot be read
};

// How many kinds there are; it follows the last one.
inline constexpr std::size_t kErrorKindCount = static_cast<std::size_t>(ErrorKind::Schema) + 1;

[[nodiscard]] std::string_view error_kind_name(ErrorKind kind);

// A place in a policy text. Lines count from 1; the column is the 1-based byte
// column of the first byte of the offending token; offset is 0-based bytes.
struct SourcePosition {
  std::size_t offset = 0;
  std::size_t line = 1;
  std::size_t column = 1;

  friend bool operator==(const SourcePosition&, const SourcePosition&) = default;
};

class Error {
 public:
  Error(ErrorKind kind, std::string message, std::optional<SourcePosition> position = std::nullopt)
      : kind_(kind), message_(std::move(message)), position_(position) {}

  [[nodiscard]] ErrorKind kind() const { return kind_; }
  // The message without the position.
  [[nodiscard]] const std::string& message() const { return message_; }
  [[nodiscard]] const std::optional<SourcePosition>& position() const { return position_; }

  // The message, followed by " at line {line} column {column}" when the
  // position is known.
  [[nodiscard]] std::string to_string() const;

 private:
  ErrorKind kind_;
  std::string message_;
  std::optional<SourcePosition> position_;
};

}  // namespace halvern::cedar
