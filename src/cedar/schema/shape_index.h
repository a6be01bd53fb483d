// A record type's attributes pre-resolved for the per-request conformance
// check: in name order with each name's order key (see name_table.h), so that
// a record's sorted attributes are matched to them in one merge without
// library calls, and with a precomputed way to check a value of each.
//
// Thread-safety: immutable once built. It owns what it holds (names, and
// types, which share their nodes), so it does not depend on the record type
// it was built from.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cedar/schema.h"

namespace halvern::cedar::internal {

// How a value of a declared attribute is checked without the general walk.
enum class FastCheck : std::uint8_t {
  Bool,       // the value is a bool
  Long,       // a long
  String,     // a string
  BoolSet,    // a set of bools
  LongSet,    // a set of longs
  StringSet,  // a set of strings
  General,    // value_mismatch() decides
};

struct IndexedAttribute {
  std::uint64_t key;  // text_order_key(name)
  std::string name;
  SchemaType type;
  bool required;
  FastCheck check;
};

class ShapeIndex {
 public:
  ShapeIndex() = default;
  explicit ShapeIndex(const RecordType& attributes);

  // In name order.
  [[nodiscard]] std::span<const IndexedAttribute> attributes() const { return attributes_; }

 private:
  std::vector<IndexedAttribute> attributes_;
};

}  // namespace halvern::cedar::internal
