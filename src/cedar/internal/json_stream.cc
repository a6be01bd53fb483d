#include "cedar/internal/json_stream.h"

#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "cedar/internal/json_values.h"
#include "platform/json_reader.h"

namespace halvern::cedar::internal {

namespace {

using Next = json::Reader::Next;

// Room made for a record's members when the first one is read: most records
// are small, and growing the vector moves every member.
constexpr std::size_t kUsualMembers = 4;

// The members read, without room left over that the record would keep.
std::vector<Record::Entry> fitted(std::vector<Record::Entry> entries) {
  if (entries.capacity() > 2 * entries.size()) entries.shrink_to_fit();
  return entries;
}

// The keys that make an object with no other key an escape.
bool is_escape(std::string_view key) { return key == "__entity" || key == "__extn" || key == "__expr"; }

class StreamReader {
 public:
  StreamReader(std::string_view text, const JsonLimits& limits)
      : reader_(text), limits_(limits), tree_(ErrorKind::EntityData, limits) {}

  std::optional<std::vector<Entity>> entities() {
    std::vector<Entity> entities;
    if (!elements([&] { return append(entities, entity()); }) || !reader_.finish()) return std::nullopt;
    return entities;
  }

  std::optional<Record> context() {
    auto context = record();
    if (!context || !reader_.finish()) return std::nullopt;
    return context;
  }

 private:
  // Reads the array at the reader, calling read_element() before each
  // element; false when the JSON is not such an array or read_element fails.
  template <typename ReadElement>
  bool elements(ReadElement read_element) {
    if (reader_.peek() != Next::Array || !reader_.begin_array("")) return false;
    while (true) {
      auto more = reader_.has_next_element();
      if (!more) return false;
      if (!*more) return reader_.end_array().has_value();
      if (!read_element()) return false;
    }
  }

  // Reads the remaining members of an open object, calling read_member(key)
  // for each (it reads the value); false when the JSON is not such members or
  // read_member fails. The key's text lives until the next call on the
  // reader.
  template <typename ReadMember>
  bool members(ReadMember read_member) {
    while (true) {
      auto key = reader_.next_key();
      if (!key) return false;
      if (!*key) return true;
      if (!read_member(**key)) return false;
    }
  }

  template <typename ReadMember>
  bool object_members(ReadMember read_member) {
    return reader_.peek() == Next::Object && reader_.begin_object("") && members(read_member);
  }

  template <typename T>
  static bool append(std::vector<T>& out, std::optional<T> item) {
    if (!item) return false;
    out.push_back(std::move(*item));
    return true;
  }

  // Reads a value into slot unless the slot is full already (a repeated key:
  // the tree reader decides which one counts).
  template <typename T>
  static bool fill(std::optional<T>& slot, std::optional<T> read) {
    if (slot || !read) return false;
    slot = std::move(read);
    return true;
  }

  std::optional<Entity> entity() {
    std::optional<EntityUid> uid;
    std::optional<Record> attributes;
    std::optional<std::vector<EntityUid>> parents;
    std::optional<Record> tags;
    const bool read = object_members([&](std::string_view name) {
      if (name == "uid") return fill(uid, entity_reference());
      if (name == "attrs") return fill(attributes, record());
      if (name == "parents") return fill(parents, entity_references());
      if (name == "tags") return fill(tags, record());
      return reader_.read_value().has_value();  // ignored, but checked as JSON
    });
    if (!read || !uid || !attributes || !parents) return std::nullopt;
    return Entity(std::move(*uid), std::move(*attributes), std::move(*parents), tags ? std::move(*tags) : Record());
  }

  std::optional<std::vector<EntityUid>> entity_references() {
    std::vector<EntityUid> uids;
    if (!elements([&] { return append(uids, entity_reference()); })) return std::nullopt;
    return uids;
  }

  // {"__entity": {"type", "id"}} or {"type", "id"}; other keys are ignored.
  std::optional<EntityUid> entity_reference() { return type_and_id(true); }

  std::optional<EntityUid> type_and_id(bool escape_allowed) {
    std::optional<std::string> type;
    std::optional<std::string> id;
    std::optional<EntityUid> escaped;
    const bool read = object_members([&](std::string_view name) {
      if (name == "type") return fill(type, string());
      if (name == "id") return fill(id, string());
      if (name == "__entity" && escape_allowed) return fill(escaped, type_and_id(false));
      return reader_.read_value().has_value();
    });
    if (!read) return std::nullopt;
    if (escaped) return escaped;
    if (!type || !id) return std::nullopt;
    auto uid = EntityUid::make(*type, *id);
    if (!uid) return std::nullopt;
    return std::move(*uid);
  }

  std::optional<std::string> string() {
    if (reader_.peek() != Next::String) return std::nullopt;
    auto text = reader_.read_string();
    if (!text) return std::nullopt;
    return std::move(*text);
  }

  // A JSON object read as a record; each member a value at depth 1.
  std::optional<Record> record() {
    std::vector<Record::Entry> entries;
    if (!object_members([&](std::string_view name) { return add_member(entries, name, 1); })) return std::nullopt;
    return Record(fitted(std::move(entries)));
  }

  bool add_member(std::vector<Record::Entry>& entries, std::string_view key, std::size_t depth) {
    if (entries.capacity() == 0) entries.reserve(kUsualMembers);
    std::string name(key);
    auto member = value(depth);
    if (!member) return false;
    entries.emplace_back(std::move(name), std::move(*member));
    return true;
  }

  std::optional<Value> value(std::size_t depth) {
    switch (reader_.peek()) {
      case Next::Bool: {
        auto flag = reader_.read_bool();
        if (!flag) return std::nullopt;
        return Value::of_bool(*flag);
      }
      case Next::Number: return number();
      case Next::String: {
        auto text = string();
        if (!text) return std::nullopt;
        return Value::of_string(std::move(*text));
      }
      case Next::Array: return set(depth);
      case Next::Object: return object(depth);
      case Next::Null:
      case Next::End:
      case Next::Invalid: return std::nullopt;
    }
    return std::nullopt;
  }

  std::optional<Value> number() {
    auto number = reader_.read_number();
    if (!number) return std::nullopt;
    if (number->kind() == json::Kind::Int) return Value::of_long(number->as_int());
    if (number->kind() == json::Kind::UInt &&
        number->as_uint() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return Value::of_long(static_cast<std::int64_t>(number->as_uint()));
    }
    return std::nullopt;
  }

  std::optional<Value> set(std::size_t depth) {
    if (depth >= limits_.max_value_depth) return std::nullopt;
    std::vector<Value> elements;
    if (!this->elements([&] { return append(elements, value(depth + 1)); })) return std::nullopt;
    return Value::of_set(std::move(elements));
  }

  // A record, or an escape: an object whose only key is `__entity`,
  // `__extn` or `__expr`. Whether it is the only key shows only after its
  // value, which is therefore read as JSON and handed to the tree reader.
  std::optional<Value> object(std::size_t depth) {
    if (!reader_.begin_object("")) return std::nullopt;
    auto first = reader_.next_key();
    if (!first) return std::nullopt;
    std::vector<Record::Entry> entries;
    if (*first && is_escape(**first)) {
      std::string name(**first);
      auto raw = reader_.read_value();
      if (!raw) return std::nullopt;
      auto next = reader_.next_key();
      if (!next) return std::nullopt;
      if (!*next) {
        json::Object escape;
        escape.set(std::move(name), std::move(*raw));
        auto escaped = tree_.value(json::Value(std::move(escape)), JsonLocation{}, depth);
        if (!escaped) return std::nullopt;
        return std::move(*escaped);
      }
      // More keys: an ordinary record, unless the escape's key comes again.
      if (depth >= limits_.max_value_depth) return std::nullopt;
      auto member = tree_.value(*raw, JsonLocation{}, depth + 1);
      if (!member) return std::nullopt;
      entries.emplace_back(std::move(name), std::move(*member));
      auto rest = [&](std::string_view key) { return add_member(entries, key, depth + 1); };
      if (!rest(**next) || !members(rest)) return std::nullopt;
      const std::size_t count = entries.size();
      Record record(fitted(std::move(entries)));
      if (record.size() != count) return std::nullopt;  // a key repeats: the tree reader decides
      return Value::of_record(std::move(record));
    }
    if (depth >= limits_.max_value_depth) return std::nullopt;
    auto rest = [&](std::string_view key) { return add_member(entries, key, depth + 1); };
    if (*first && (!rest(**first) || !members(rest))) return std::nullopt;
    return Value::of_record(Record(fitted(std::move(entries))));
  }

  json::Reader reader_;
  JsonLimits limits_;
  JsonValueReader tree_;
};

}  // namespace

std::optional<std::vector<Entity>> stream_entities(std::string_view text, const JsonLimits& limits) {
  return StreamReader(text, limits).entities();
}

std::optional<Record> stream_context(std::string_view text, const JsonLimits& limits) {
  return StreamReader(text, limits).context();
}

}  // namespace halvern::cedar::internal
