// Canonical JSON text: one text for every JSON value that means the same,
// for hashing a value whose writer (a client library) chose its own key
// order.
//
// Compact (no blanks). An object's members are written in the byte order of
// their keys, not in the order they were read: JSON gives a member's place
// no meaning, and nothing in this engine reads it (lookups are by key, and
// value equality is order-free). An array keeps its order. Strings are
// written as append_string writes them (json_writer.h), which is one-to-one.
// Integers (signed or unsigned) in plain decimal; doubles as append_double
// writes them, always with a point or an exponent ("50.0", "1e16"), so a
// double never reads like an integer: 50 and 50.0 stay apart, as they are
// apart for the engine (a Cedar context accepts 50 and refuses 50.0).
// Non-finite doubles, which no JSON text yields but a value built in code
// may hold, as NaN, Infinity and -Infinity (the names Python's json module
// writes), never as null.
//
// Thread-safe. Any depth: nested values are walked with an explicit stack.
// Time O(n log k) for n bytes written and objects of at most k members.
#pragma once

#include <string>
#include <string_view>

#include "platform/json_value.h"

namespace halvern::json {

// Which members of the outermost object to leave out; null keeps them all.
using OmitKey = bool (*)(std::string_view key);

// Appends the canonical text of `value` to `out`. When `value` is an object,
// its own members whose key `omit_top_level` accepts are left out (members
// of nested objects are all kept).
void append_canonical(std::string& out, const Value& value, OmitKey omit_top_level = nullptr);

}  // namespace halvern::json
