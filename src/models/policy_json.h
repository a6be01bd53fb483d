// The JSON form of a Policy as a program loads it (PolicyEngine.add_policy).
//
// Loading takes three steps, each with its own failure, so that the caller
// can word them apart:
//   1. the text is parsed whole into a JSON value (json::parse: one value,
//      127 nesting levels; a key given twice keeps its first position and
//      takes its last value);
//   2. fill_policy_defaults gives an object the dates and the active flag it
//      lacks;
//   3. policy_from_value reads the record.
//
// Record form: an object with the keys id, name, code, description, active,
// created_at, updated_at, metadata (matched exactly; other keys ignored), or
// an array of the same fields by position.
//   id           string; absent: default_policy_id(); null refused
//   name, code   string; required; used as given (no trimming, empty allowed)
//   description  string or null; absent or null: none
//   active       boolean; required (an object has it from step 2)
//   created_at,  RFC 3339 date-time string with its offset, converted to
//   updated_at   UTC to the nanosecond; required (an object has them from step 2)
//   metadata     any JSON value, kept as read; absent: null
//
// Thread-safety: pure functions; default_policy_id reads the OS random source.
#pragma once

#include <string>

#include "models/policy.h"
#include "platform/json_reader.h"
#include "platform/json_value.h"
#include "platform/time.h"

namespace halvern {

// A fresh policy id: a random version-4 UUID, 36 lower-case hyphenated
// characters. Throws InternalFault when the random source fails.
[[nodiscard]] std::string default_policy_id();

// Only when `value` is an object: appends "created_at" and "updated_at"
// (both `now` as RFC 3339 text ending in "+00:00", so one instant) and
// "active": true, each only when its key is absent. A present key keeps its
// value, whatever it is (a null is not replaced). Arrays and other values
// are left as they are: they get no defaults.
void fill_policy_defaults(json::Value& value, UtcTime now);

// Reads the record from a parsed value. Errors carry no
// position; the first found decides:
//   neither object nor array: "invalid type: {found}, expected struct Policy"
//   object: each listed key's value is checked in the object's order
//     ("invalid type: {found}, expected a string" / "a boolean" /
//     "an RFC 3339 formatted date and time string", or the date-time
//     parser's message, or kUtcYearOutOfRange for a time whose offset moves
//     it outside the UTC years 0000-9999); then the absent fields in field order: the default
//     id is drawn (may throw InternalFault), then "missing field `{key}`"
//     for the first of name, code, active, created_at, updated_at
//   array: elements in order as above; a short array fails at the first
//     missing required position, "invalid length {position}, expected
//     struct Policy with 8 elements"; more than 8 elements, after the first
//     8 are read, "invalid length {n}, expected fewer elements in array"
[[nodiscard]] json::Result<Policy> policy_from_value(const json::Value& value);

}  // namespace halvern
