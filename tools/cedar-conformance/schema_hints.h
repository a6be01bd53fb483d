// What the conformance runner needs of a case's schema while the engine reads
// data without one:
// - the action entities and their groups (`memberOf`), which the official
//   engine takes from the schema;
// - whether the data can only be read with the schema (an entity reference or
//   an extension value written without its `__entity` / `__extn` escape in a
//   place the schema types as such), so that the request is skipped with that
//   reason;
// - whether a request fails the schema's request check (validateRequest).
// Schema format: Cedar's JSON schema (namespaces, commonTypes, entityTypes
// with shape and tags, actions with appliesTo and memberOf).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cedar/entities.h"
#include "cedar/value.h"
#include "platform/json_value.h"

namespace halvern::conformance {

class SchemaHints {
 public:
  // schema may be null (no schema: no hints).
  explicit SchemaHints(const json::Value* schema);

  [[nodiscard]] bool has_schema() const { return schema_ != nullptr; }
  // Action entities declared by the schema, with their memberOf groups.
  [[nodiscard]] std::vector<cedar::Entity> action_entities() const;
  // A reason when reading the entities needs the schema.
  [[nodiscard]] std::optional<std::string> entities_need_schema(const json::Value& entities) const;
  // A reason when reading the context needs the schema.
  [[nodiscard]] std::optional<std::string> context_needs_schema(const cedar::EntityUid& action,
                                                                const json::Value& context) const;
  // A reason when the request does not pass the schema's request check.
  [[nodiscard]] std::optional<std::string> request_invalid(const cedar::EntityUid& principal,
                                                           const cedar::EntityUid& action,
                                                           const cedar::EntityUid& resource) const;

 private:
  struct Declared {
    const json::Value* json;
    std::string ns;
  };
  [[nodiscard]] std::optional<Declared> entity_type(const std::string& name) const;
  [[nodiscard]] std::optional<Declared> action(const cedar::EntityUid& uid) const;
  [[nodiscard]] std::optional<std::string> walk(const json::Value& value, const json::Value& type,
                                                const std::string& ns, int depth) const;
  [[nodiscard]] std::string qualify(const std::string& ns, const std::string& name) const;

  const json::Value* schema_;
};

}  // namespace halvern::conformance
