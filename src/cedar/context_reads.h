// Which attributes of a request's context policies can read.
//
// A policy reaches into the context only through `context.a`,
// `context["a"]` and `context has a`, each naming one attribute; any other
// use of `context` (comparing it, putting it in a set or record, `is`, ...)
// sees the whole record. A caller that knows what its policies read can
// build only those attributes of a large context (context_from_json with a
// ContextReads, entities.h) and get the same decisions, reasons and errors.
//
// Thread-safety: a plain value type; context_reads only reads the policy.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cedar/policy.h"

namespace halvern::cedar {

struct ContextReads {
  // The whole record is read (then `attributes` says nothing).
  bool whole_record = false;
  // The attributes read by name, sorted (byte order), without repeats.
  std::vector<std::string> attributes;

  [[nodiscard]] static ContextReads everything() { return ContextReads{.whole_record = true, .attributes = {}}; }

  // Whether a policy with these reads can see the attribute.
  [[nodiscard]] bool covers(std::string_view attribute) const;

  friend bool operator==(const ContextReads&, const ContextReads&) = default;
};

// What the policy's conditions read of the context (its scope reads none).
[[nodiscard]] ContextReads context_reads(const Policy& policy);

}  // namespace halvern::cedar
