// Which attributes of a request's context policies can read.
//
// A policy reaches into the context only through `context.a`,
// `context["a"]` and `context has a`, each naming one attribute; any other
// use of `context` (comparing it, putting it in a set or record, `is`, ...)
// sees the whole record. A caller that knows what its policies read can
// build only those attributes of a large context (context_from_json with a
// ContextReads, entities.h) and get the same decisions, reasons and errors.
//
// Thread-safety: plain value types; context_reads only reads the policy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cedar/policy.h"
#include "cedar/schema/name_table.h"
#include "platform/text_shape_set.h"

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

// ContextReads prepared for a reader that asks about every attribute of
// every request's context: a lookup hashes the name (as NameTable says) and
// compares it once, where ContextReads::covers searches strings. It also
// gives each name read by name a position (a small id), so that a reader can
// keep one bit per name.
//
// Built from ContextReads, or grown and shrunk name by name with add() and
// remove() in amortised constant time (a caller that follows a changing
// set of policies), then read-only: the const members may run concurrently.
class ContextReadTable {
 public:
  static constexpr std::size_t kNotRead = internal::NameTable::kAbsent;

  // Reads nothing.
  ContextReadTable() = default;
  // Implicit, so that a caller holding ContextReads for one context passes
  // them as they are. Each attribute's position is its place in their
  // (sorted) list.
  ContextReadTable(const ContextReads& reads);  // NOLINT(google-explicit-constructor)

  [[nodiscard]] bool whole_record() const { return whole_record_; }
  // How many attributes are read by name (none when whole_record()).
  [[nodiscard]] std::size_t size() const { return names_.size(); }
  // One past the largest position given so far (add() never reuses one).
  [[nodiscard]] std::size_t end_position() const { return names_.end_position(); }
  // The attribute's position among the attributes read by name; kNotRead
  // for one not read by name. Most keys of a large context have a length
  // and last byte that no read name has together: one bit test turns them
  // away before any hashing.
  [[nodiscard]] std::size_t position(std::string_view attribute) const {
    if (!shapes_.may_hold(attribute)) return kNotRead;
    return names_.find(attribute);
  }
  // As ContextReads::covers.
  [[nodiscard]] bool covers(std::string_view attribute) const {
    return whole_record_ || position(attribute) != kNotRead;
  }
  // The order key (text_order_key, platform/short_text.h) of the name at a position that
  // position() gave, kept so that a reader ordering the names it finds
  // need not compute it.
  [[nodiscard]] std::uint64_t order_key(std::size_t position) const { return order_keys_[position]; }

  // Reads the attribute by name from now on, at the next position (its
  // position when it is read already), which is given. Not for a table
  // that reads the whole record.
  std::size_t add(std::string_view attribute);
  // The same, at a position remove() freed when there is one: for a caller
  // whose names come and go, so that its positions (and a reader's bits
  // per position) stay within the most names it read at once.
  std::size_t add_reusing(std::string_view attribute);
  // No longer reads the attribute by name; add() does not give its position
  // again, add_reusing() may.
  void remove(std::string_view attribute);
  // The name at a position that position() or add() gave.
  [[nodiscard]] const std::string& name_at(std::size_t position) const { return names_.name_at(position); }

 private:
  // Records the shape and order key of an attribute just placed at position.
  std::size_t placed(std::string_view attribute, std::size_t position);

  bool whole_record_ = false;
  TextShapeSet shapes_;  // of every name added (a removed one's shape may stay)
  internal::NameTable names_;
  std::vector<std::uint64_t> order_keys_;  // by position
};

// What the policy's conditions read of the context (its scope reads none).
[[nodiscard]] ContextReads context_reads(const Policy& policy);

// Every attribute name the policy's conditions read of anything but the
// context record itself (`e.a`, `e["a"]`, `e has a`, `context.a.b` reading
// b), as ContextReads (never the whole record). An entity's attributes are
// reached only by name, so a caller that builds only these attributes of its
// request entities gets the same decisions, reasons and errors.
[[nodiscard]] ContextReads attribute_reads(const Policy& policy);

}  // namespace halvern::cedar
