/*
 * Builds the entity store and reads Cedar's JSON into entities, contexts and single values. Entity
 * readers first produce a plain list, which Entities::make loads into a hierarchy and checks
 * before a store exists. Lookups then turn a uid into a position in that hierarchy and ask it for
 * the entity or its ancestors. Contexts never touch the store: they become a Record wrapped in a
 * Value, either in full or cut down to the attributes that policies read.
 */
#include "cedar/entities.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "cedar/internal/ancestor_set.h"
#include "cedar/internal/hierarchy.h"
#include "cedar/internal/json_values.h"
#include "cedar/schema/name_table.h"
#include "platform/json_reader.h"
#include "platform/json_view.h"

namespace halvern::cedar {

Entity::Entity(EntityUid uid, Record attributes, std::vector<EntityUid> parents, Record tags)
    : uid_(std::move(uid)), attributes_(std::move(attributes)), parents_(std::move(parents)), tags_(std::move(tags)) {
  // Sorting puts equal parents side by side, which std::unique needs since it drops only adjacent
  // repeats: b, a, b becomes a, b. It also lets operator== treat entities as equal when their
  // parents were given in another order.
  std::sort(parents_.begin(), parents_.end());
  parents_.erase(std::unique(parents_.begin(), parents_.end()), parents_.end());
}

Entities::Entities() {
  // Every default-built store shares this one hierarchy, so hierarchy_ is never null there and the
  // lookups need no check for it.
  static const auto empty = std::make_shared<const internal::Hierarchy>();
  hierarchy_ = empty;
}

std::expected<Entities, Error> Entities::make(std::vector<Entity> entities) {
  auto hierarchy = std::make_shared<internal::Hierarchy>();
  // A null result means that the entries were taken. This runs before the cycle search, which
  // needs the filled hierarchy, so input with both faults is refused for the duplicate.
  if (const Entity* repeat = hierarchy->take(std::move(entities))) {
    return std::unexpected(
        Error(ErrorKind::EntityData, "duplicate entity entry `" + repeat->uid().to_string() + "`"));
  }
  if (std::uint32_t cycle = hierarchy->first_on_cycle(); cycle != internal::Hierarchy::kAbsent) {
    return std::unexpected(Error(ErrorKind::EntityData, "the entity hierarchy has a cycle through `" +
                                                            hierarchy->entity(cycle).uid().to_string() + "`"));
  }
  // The pointer becomes one to const here, so copies of the store can share the hierarchy without
  // changing it through that pointer.
  return Entities(std::move(hierarchy));
}

const Entity* Entities::find(const EntityUid& uid) const {
  std::uint32_t position = hierarchy_->find(uid);
  return position == internal::Hierarchy::kAbsent ? nullptr : &hierarchy_->entity(position);
}

const internal::AncestorSet& Entities::ancestor_set(const EntityUid& uid,
                                                    std::unique_ptr<internal::AncestorSet>& scratch) const {
  // For an unknown uid the answer is the shared empty set and scratch is left alone; otherwise the
  // returned reference may point into scratch, which the caller must keep alive while using it.
  std::uint32_t position = hierarchy_->find(uid);
  if (position == internal::Hierarchy::kAbsent) return internal::AncestorSet::none();
  return hierarchy_->ancestors(position, scratch);
}

std::vector<EntityUid> Entities::ancestors(const EntityUid& uid) const {
  std::unique_ptr<internal::AncestorSet> scratch;
  std::vector<EntityUid> sorted;
  // The members are pointers, so the uids are copied out before sorting: the order is then that of
  // the uids and not of addresses, and the result does not depend on scratch.
  for (const EntityUid* ancestor : ancestor_set(uid, scratch).members()) sorted.push_back(*ancestor);
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

bool Entities::is_descendant_of(const EntityUid& uid, const EntityUid& ancestor) const {
  std::uint32_t position = hierarchy_->find(uid);
  // The ancestor is passed as a uid, not a position, because a parent may be named without having
  // an entry of its own.
  return position != internal::Hierarchy::kAbsent && hierarchy_->has_ancestor(position, ancestor);
}

std::size_t Entities::size() const { return hierarchy_->size(); }

namespace {

// Reads a JSON text with read(json): on a view of the parsed text when there
// is one (json_view.h), else on the JSON tree, whose reader words JSON errors.
template <typename T, typename Read>
internal::Result<T> read_json_text(std::string_view text, ErrorKind kind, Read read) {
  // Stays empty unless the callback runs. The inner Result may itself be an error, so a text that
  // was viewed but refused by read returns that error without a second attempt on the tree.
  std::optional<internal::Result<T>> viewed;
  if (json::read_view(text, json::kDefaultMaxDepth, [&](json::View root) { viewed = read(root); })) {
    return std::move(*viewed);
  }
  // Reached when no view could be had. Text that parses here is still read normally, so a missing
  // view alone is not a failure.
  auto tree = json::parse(text);
  if (!tree) return std::unexpected(Error(kind, tree.error().to_string()));
  return read(*tree);
}

}  // namespace

std::expected<Entities, Error> entities_from_json(const json::Value& json, const JsonLimits& limits) {
  HALVERN_ASSIGN_OR_RETURN(std::vector<Entity> entities, internal::entity_list_from_json(json, limits));
  return Entities::make(std::move(entities));
}

std::expected<Entities, Error> entities_from_json(std::string_view text, const JsonLimits& limits) {
  HALVERN_ASSIGN_OR_RETURN(std::vector<Entity> entities,
                           read_json_text<std::vector<Entity>>(text, ErrorKind::EntityData, [&](const auto& json) {
                             // The parameter is generic because read_json_text calls this with a
                             // json::View or with a json::Value, and both must compile.
                             return internal::entity_list_from_json(json, limits);
                           }));
  return Entities::make(std::move(entities));
}

std::expected<Value, Error> context_from_json(const json::Value& json, const JsonLimits& limits) {
  HALVERN_ASSIGN_OR_RETURN(Record record, internal::context_record_from_json(json, limits));
  return Value::of_record(std::move(record));
}

std::expected<Value, Error> context_from_json(const json::View& json, const JsonLimits& limits) {
  HALVERN_ASSIGN_OR_RETURN(Record record, internal::context_record_from_json(json, limits));
  return Value::of_record(std::move(record));
}

std::expected<Value, Error> context_from_json(const json::Value& json, const ContextReadTable& reads,
                                              const JsonLimits& limits) {
  // A table for the whole record holds no names, so the loop below would drop every attribute. A
  // value that is not an object also goes to the full reader, which keeps its error the same.
  if (reads.whole_record() || !json.is_object()) return context_from_json(json, limits);
  internal::JsonValueReader reader(ErrorKind::ContextData, limits);
  std::vector<Record::Entry> entries;
  // With 3 names read and 500 attributes present, room is made for 3 entries. Repeated keys can
  // exceed that, and the vector then grows.
  entries.reserve(std::min(json.as_object().size(), reads.size()));
  // The kept entries are placed in name order as they come (by their order
  // keys, held here for the first kPlaced), so that the Record finds them
  // sorted; any further ones are appended and the Record sorts them. A
  // repeated key goes after its equal, keeping text order: the Record keeps
  // the last.
  constexpr std::size_t kPlaced = 32;
  // Left uninitialised: only slots below the current number of entries are read, and each was
  // written when its entry was placed.
  std::array<std::uint64_t, kPlaced> order_keys;
  for (const auto& [key, member] : json.as_object()) {
    const internal::JsonLocation where{"attribute", key, nullptr};
    const std::size_t position = reads.position(key);
    if (position == ContextReadTable::kNotRead) {
      // An unread attribute is checked but not built. Members are taken in the object's order, so
      // the first bad one ends the reading whether or not a policy reads it.
      HALVERN_RETURN_IF_ERROR(reader.check(member, where, 1));
      continue;
    }
    auto converted = reader.value(member, where, 1);
    if (!converted) return std::unexpected(std::move(converted.error()));
    std::size_t at = entries.size();
    if (at < kPlaced) {
      const std::uint64_t order_key = reads.order_key(position);
      // Insertion from the back: with keys 5 and 9 held and 7 arriving, 9 moves to slot 2 and the
      // loop stops at slot 1, after 5. The strict comparison leaves equal keys to the next loop.
      for (; at > 0 && order_keys[at - 1] > order_key; --at) order_keys[at] = order_keys[at - 1];
      // Names that share their first eight bytes (rare) are ordered by the rest.
      for (; at > 0 && order_keys[at - 1] == order_key && key < entries[at - 1].first; --at) {
        order_keys[at] = order_keys[at - 1];
      }
      order_keys[at] = order_key;
    }
    // The insertion shifts the entries just as the loops shifted their keys, so both stay matched
    // by index. From the 33rd entry on, the index is the end and this is a plain append.
    entries.emplace(entries.begin() + static_cast<std::ptrdiff_t>(at), key, std::move(*converted));
  }
  return Value::of_record(Record(std::move(entries)));
}

std::expected<Value, Error> context_from_json(std::string_view text, const JsonLimits& limits) {
  // The kind given here also marks text that is not JSON, so syntax errors and refused values both
  // reach the caller as ContextData.
  HALVERN_ASSIGN_OR_RETURN(Record record, read_json_text<Record>(text, ErrorKind::ContextData, [&](const auto& json) {
                             return internal::context_record_from_json(json, limits);
                           }));
  return Value::of_record(std::move(record));
}

std::expected<Value, Error> value_from_json(const json::Value& json, ErrorKind kind, const JsonLimits& limits) {
  // The location is empty because this value stands alone, not under a named context attribute.
  return internal::JsonValueReader(kind, limits).value(json, internal::JsonLocation{});
}

}  // namespace halvern::cedar
