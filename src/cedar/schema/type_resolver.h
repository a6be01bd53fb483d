// Second pass over a JSON schema document: turns type JSON into SchemaTypes,
// resolving names against the declarations of the first pass and expanding
// common types (each once; later uses share the result).
//
// Name resolution, for a name written inside namespace `ns`:
// - `__cedar::X`: the primitive or extension type X;
// - a qualified name: exactly that declaration;
// - an unqualified name: ns's declaration, else the empty namespace's, else
//   (where a primitive may stand) the primitive or extension type.
// Where both could apply, a common type wins over an entity type.
//
// Not thread-safe: one resolver per schema being read.
#pragma once

#include <string>
#include <string_view>

#include "cedar/internal/result.h"
#include "cedar/schema.h"
#include "cedar/schema/declarations.h"
#include "platform/text_map.h"

namespace halvern::cedar::internal {

class TypeResolver {
 public:
  TypeResolver(const Declarations& declarations, const SchemaLimits& limits)
      : declarations_(declarations), limits_(limits) {}

  // Resolves every common type, used or not, so that errors in any surface.
  [[nodiscard]] Result<void> resolve_common_types();

  // A type JSON in a plain position (shape, context, element, common type).
  [[nodiscard]] Result<SchemaType> type(const json::Value& json, std::string_view ns) {
    return type_at(json, ns, 1);
  }
  // A fully qualified entity type name for a name written in ns.
  [[nodiscard]] Result<std::string> entity_type_name(std::string_view name, std::string_view ns) const;

 private:
  // in_attribute: the JSON is a record attribute, whose "required" and
  // "annotations" the caller has read.
  [[nodiscard]] Result<SchemaType> type_at(const json::Value& json, std::string_view ns, std::size_t depth,
                                           bool in_attribute = false);
  [[nodiscard]] Result<SchemaType> named_type(const std::string& type, const json::Object& object,
                                              std::string_view ns, std::size_t depth);
  [[nodiscard]] Result<RecordType> attributes(const json::Object& record, std::string_view ns, std::size_t depth);
  [[nodiscard]] Result<SchemaType> common_type(const std::string& qualified, std::size_t depth);
  [[nodiscard]] Result<SchemaType> type_reference(const std::string& name, std::string_view ns, std::size_t depth);
  [[nodiscard]] Result<SchemaType> entity_or_common(const std::string& name, std::string_view ns,
                                                    std::size_t depth);
  [[nodiscard]] Result<SchemaType> checked_height(SchemaType type) const;

  const Declarations& declarations_;
  SchemaLimits limits_;
  NameMap<SchemaType> resolved_;
  TextSet<> in_progress_;
};

}  // namespace halvern::cedar::internal
