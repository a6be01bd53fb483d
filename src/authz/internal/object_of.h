// Internal: a JSON object of fixed members built in one go.
//
// json::Object::from_entries({{"key", value}, ...}) copies every entry out of
// its braced list, since the elements of an initializer list are const: each
// key and text too long for the short-string buffer is allocated twice, once
// for the list and once for the object. A braced list bound to an array
// parameter is a plain temporary array instead, whose values are moved.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

#include "platform/json_value.h"

namespace halvern::authz::internal {

struct Member {
  std::string_view key;
  json::Value value;
};

// The members in their order. Their keys must be distinct: they are the
// fixed keys written at the call, so no look for repeated keys is made.
template <std::size_t N>
[[nodiscard]] json::Object object_of(Member (&&members)[N]) {
  json::Object::Entries entries;
  entries.reserve(N);
  for (Member& member : members) entries.emplace_back(member.key, std::move(member.value));
  return json::Object::from_distinct_entries(std::move(entries));
}

}  // namespace halvern::authz::internal
