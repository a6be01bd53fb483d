// Second pass over a JSON schema document: turns type JSON into SchemaTypes,
// resolving names against the declarations of the first pass and expanding
// common types (each once; later uses share the result). Common types are
// resolved in document order, each after the common types it names, so a
// schema is accepted or refused whatever order its tables iterate in, and a
// long chain of references costs no recursion.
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

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cedar/internal/result.h"
#include "cedar/schema.h"
#include "cedar/schema/declarations.h"

namespace halvern::cedar::internal {

class TypeResolver {
 public:
  TypeResolver(const Declarations& declarations, const SchemaLimits& limits)
      : declarations_(declarations),
        limits_(limits),
        progress_(declarations.common_types.size(), Progress::not_started),
        resolved_(declarations.common_types.size()) {}

  // Resolves every common type, used or not, so that errors in any surface.
  // Call before type(): a type that names a common type reads it resolved.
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
  [[nodiscard]] Result<void> resolve_after_what_it_names(std::size_t root);
  void add_named_common_types(const json::Value& json, std::string_view ns, std::size_t depth,
                              std::vector<std::size_t>& found) const;
  // The common type that `name`, written in ns, denotes. With
  // entity_or_common, an entity type met first in the search hides it.
  [[nodiscard]] std::optional<std::size_t> common_type_named(std::string_view name, std::string_view ns,
                                                             bool entity_or_common) const;
  [[nodiscard]] Result<SchemaType> resolved_common_type(std::size_t index) const;
  [[nodiscard]] Result<SchemaType> type_reference(const std::string& name, std::string_view ns) const;
  [[nodiscard]] Result<SchemaType> entity_or_common(const std::string& name, std::string_view ns) const;
  [[nodiscard]] Result<SchemaType> checked_height(SchemaType type) const;

  enum class Progress : unsigned char { not_started, in_progress, resolved };

  const Declarations& declarations_;
  SchemaLimits limits_;
  std::vector<Progress> progress_;                   // parallel to declarations_.common_types
  std::vector<std::optional<SchemaType>> resolved_;  // parallel to declarations_.common_types
};

}  // namespace halvern::cedar::internal
