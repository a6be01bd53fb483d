/*
 * Flattens a record type's attributes into a list in their iteration order, pairing each with its
 * name's order key and the quickest check its type allows.
 */
#include "cedar/schema/shape_index.h"

#include "platform/short_text.h"

namespace halvern::cedar::internal {

namespace {

FastCheck primitive_check(SchemaType::Kind kind, FastCheck if_bool, FastCheck if_long, FastCheck if_string) {
  switch (kind) {
    case SchemaType::Kind::Bool: return if_bool;
    case SchemaType::Kind::Long: return if_long;
    case SchemaType::Kind::String: return if_string;
    case SchemaType::Kind::Entity:
    case SchemaType::Kind::Set:
    case SchemaType::Kind::Record:
    case SchemaType::Kind::Extension: return FastCheck::General;
  }
  return FastCheck::General;
}

FastCheck fast_check_of(const SchemaType& type) {
  if (type.kind() == SchemaType::Kind::Set) {
    // Only one level of set is looked into: a set of longs gives LongSet, a set of sets of longs
    // gives General.
    return primitive_check(type.element().kind(), FastCheck::BoolSet, FastCheck::LongSet, FastCheck::StringSet);
  }
  return primitive_check(type.kind(), FastCheck::Bool, FastCheck::Long, FastCheck::String);
}

}  // namespace

ShapeIndex::ShapeIndex(const RecordType& attributes) {
  // Nothing is sorted here, so the name order that the merge relies on must come from
  // attributes.attributes() itself.
  for (const auto& [name, attribute] : attributes.attributes()) {
    attributes_.push_back(
        IndexedAttribute{text_order_key(name), name, attribute.type, attribute.required, fast_check_of(attribute.type)});
  }
}

}  // namespace halvern::cedar::internal
