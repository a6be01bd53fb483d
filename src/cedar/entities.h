// Entities: the data that policies read (attributes, tags) and the hierarchy
// that `in` walks.
//
// An Entities store is built once: building checks the entries (repeats,
// cycles) in time and memory linear in them. The transitive ancestors of an
// entity are walked from its parents the first time they are asked for and
// kept, within a bound linear in the store, so that `in` on the request's
// entities is a hash lookup afterwards; `in` on any other entity asks an
// index of the hierarchy built on the first such question, in near-constant
// time whatever the hierarchy's shape. Entities are found by uid through a
// table keyed per process (value.h). The store is immutable otherwise;
// copies share it and it is safe to read from any number of threads.
//
// JSON readers take Cedar's entity and context JSON without a schema: values
// are JSON strings, integers, booleans, arrays (sets) and objects (records),
// plus the escapes {"__entity": {"type", "id"}} and
// {"__extn": {"fn", "arg"}} / {"__extn": {"fn", "args": [..]}}. Without a
// schema an object {"type", "id"} inside attributes is an ordinary record;
// JSON null, numbers that are not 64-bit integers, and "__expr" escapes are
// refused. Entity type names must be in normalized form.
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cedar/context_reads.h"
#include "cedar/error.h"
#include "cedar/value.h"
#include "platform/json_value.h"
#include "platform/json_view.h"

namespace halvern::cedar {

class Entity {
 public:
  Entity(EntityUid uid, Record attributes, std::vector<EntityUid> parents, Record tags = {});

  [[nodiscard]] const EntityUid& uid() const { return uid_; }
  [[nodiscard]] const Record& attributes() const { return attributes_; }
  // Sorted, without duplicates.
  [[nodiscard]] std::span<const EntityUid> parents() const { return parents_; }
  [[nodiscard]] const Record& tags() const { return tags_; }

  friend bool operator==(const Entity&, const Entity&) = default;

 private:
  EntityUid uid_;
  Record attributes_;
  std::vector<EntityUid> parents_;
  Record tags_;
};

// Limits of the JSON readers.
struct JsonLimits {
  // Nesting of sets and records inside one value; an extension call's
  // arguments count a level below the call.
  std::size_t max_value_depth = 128;
};

namespace internal {
class AncestorSet;
class Hierarchy;
}  // namespace internal

class Entities {
 public:
  // The empty store.
  Entities();

  // Builds the store. Refused with ErrorKind::EntityData: an entity listed
  // twice ("duplicate entity entry `{uid}`") unless the two entries are
  // identical, and a hierarchy with a cycle ("the entity hierarchy has a
  // cycle through `{uid}`", naming the first entity on a cycle). Parents
  // need not exist as entities.
  [[nodiscard]] static std::expected<Entities, Error> make(std::vector<Entity> entities);

  // Null when absent. The pointer lives as long as any copy of the store.
  [[nodiscard]] const Entity* find(const EntityUid& uid) const;
  // The transitive ancestors (parents, their parents, ...), sorted; empty for
  // an entity that is not in the store. A copy: linear in their number.
  [[nodiscard]] std::vector<EntityUid> ancestors(const EntityUid& uid) const;
  // Whether ancestor is a transitive ancestor of uid (not reflexive).
  [[nodiscard]] bool is_descendant_of(const EntityUid& uid, const EntityUid& ancestor) const;
  [[nodiscard]] std::size_t size() const;

  // The transitive ancestors as a set, for the engine's internals: the
  // store's kept set, or one left in scratch when the store keeps no more.
  // Valid as long as the store and scratch are.
  [[nodiscard]] const internal::AncestorSet& ancestor_set(const EntityUid& uid,
                                                          std::unique_ptr<internal::AncestorSet>& scratch) const;

 private:
  explicit Entities(std::shared_ptr<const internal::Hierarchy> hierarchy) : hierarchy_(std::move(hierarchy)) {}
  std::shared_ptr<const internal::Hierarchy> hierarchy_;
};

// Reads a JSON array of entities: each {"uid", "attrs", "parents"} and
// optionally "tags"; other keys are ignored. Fails with
// ErrorKind::EntityData; text that is not JSON fails with the JSON reader's
// message and position.
[[nodiscard]] std::expected<Entities, Error> entities_from_json(std::string_view text,
                                                                const JsonLimits& limits = {});
[[nodiscard]] std::expected<Entities, Error> entities_from_json(const json::Value& json,
                                                                const JsonLimits& limits = {});
// Strings are text (without these overloads they could also convert to json::Value).
[[nodiscard]] inline std::expected<Entities, Error> entities_from_json(const char* text,
                                                                       const JsonLimits& limits = {}) {
  return entities_from_json(std::string_view(text), limits);
}
[[nodiscard]] inline std::expected<Entities, Error> entities_from_json(const std::string& text,
                                                                       const JsonLimits& limits = {}) {
  return entities_from_json(std::string_view(text), limits);
}

// Reads a context: a JSON object, giving a record Value. Fails with
// ErrorKind::ContextData.
[[nodiscard]] std::expected<Value, Error> context_from_json(std::string_view text, const JsonLimits& limits = {});
[[nodiscard]] std::expected<Value, Error> context_from_json(const json::Value& json, const JsonLimits& limits = {});
[[nodiscard]] inline std::expected<Value, Error> context_from_json(const char* text, const JsonLimits& limits = {}) {
  return context_from_json(std::string_view(text), limits);
}
[[nodiscard]] inline std::expected<Value, Error> context_from_json(const std::string& text,
                                                                   const JsonLimits& limits = {}) {
  return context_from_json(std::string_view(text), limits);
}

// The same from a view of JSON text that simdjson has checked (json_view.h),
// for a caller that reads a larger text (a request) through one view.
[[nodiscard]] std::expected<Value, Error> context_from_json(const json::View& json, const JsonLimits& limits = {});

// The same, building only the attributes that `reads` covers: every other
// attribute is checked as the full reading checks it, so the answer is the
// same error, or a record that policies reading only those attributes
// cannot tell from the full one (context_reads.h). A caller that reads many
// contexts keeps one ContextReadTable; ContextReads convert to one.
[[nodiscard]] std::expected<Value, Error> context_from_json(const json::Value& json, const ContextReadTable& reads,
                                                            const JsonLimits& limits = {});

// Reads one value in Cedar's JSON value format. Fails with the given kind.
[[nodiscard]] std::expected<Value, Error> value_from_json(const json::Value& json, ErrorKind kind,
                                                          const JsonLimits& limits = {});

}  // namespace halvern::cedar
