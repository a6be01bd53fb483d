// Cedar values: booleans, 64-bit integers (Long), strings, entity references,
// sets, records and extension values (decimal, ipaddr, datetime, duration).
//
// Values are immutable and cheap to copy: strings, sets, records and extension
// values are shared behind reference counts, so a copy never deep-copies.
// Sets are kept sorted and free of duplicates, records sorted by attribute
// name, so equality is order-free as Cedar defines it.
//
// Thread-safety: values are immutable; copies may be used from any thread.
// Limits: none of their own; nesting depth is bounded by whoever builds them
// (the parser's and the JSON reader's nesting limits).
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "cedar/error.h"
#include "platform/short_text.h"

namespace halvern::cedar {

struct ExtensionValue;  // cedar/extension_value.h

// An entity type name: identifiers joined by "::", e.g. `User` or
// `Photos::Album`. Only the normalized form is accepted: no white space, no
// comments, no reserved words, no `__cedar` component.
class EntityType {
 public:
  // Fails with ErrorKind::InvalidName.
  [[nodiscard]] static std::expected<EntityType, Error> parse(std::string_view text);

  [[nodiscard]] const std::string& str() const { return name_; }
  friend bool operator==(const EntityType&, const EntityType&) = default;

 private:
  explicit EntityType(std::string name) : name_(std::move(name)) {}
  friend class EntityUid;
  std::string name_;
};

// An entity reference: a type and an id. Copies share one immutable record,
// whose hash is computed once. The hash is keyed with a random key drawn once
// per process (keyed_hash.h), so tables indexed by it cannot be flooded with
// chosen ids; it differs from run to run.
class EntityUid {
 public:
  EntityUid(const EntityType& type, std::string_view id);
  // Parses the type (see EntityType::parse); fails with ErrorKind::InvalidName.
  [[nodiscard]] static std::expected<EntityUid, Error> make(std::string_view type, std::string_view id);

  [[nodiscard]] std::string_view type() const { return data_->type; }
  [[nodiscard]] std::string_view id() const { return data_->id; }
  [[nodiscard]] std::size_t hash() const { return data_->hash; }
  // Cedar syntax: Type::"id", with the id escaped.
  [[nodiscard]] std::string to_string() const;

  friend bool operator==(const EntityUid& a, const EntityUid& b) {
    return a.data_ == b.data_ ||
           (a.data_->hash == b.data_->hash && same_text(a.data_->id, b.data_->id) &&
            same_text(a.data_->type, b.data_->type));
  }
  // Orders by type name, then id (byte order).
  friend std::strong_ordering operator<=>(const EntityUid& a, const EntityUid& b);

 private:
  struct Data {
    std::string type;
    std::string id;
    std::size_t hash;
  };
  EntityUid(std::string type, std::string_view id, std::size_t hash);  // hash: the hash of type and id
  friend class Value;  // Value::of_entity_id shares the id's text
  std::shared_ptr<const Data> data_;
};

// The hash a uid was made with (keyed under the process's key, value.cc):
// a table keyed by uids that callers choose may rely on it, and no text is
// hashed again.
struct EntityUidHash {
  std::size_t operator()(const EntityUid& uid) const { return uid.hash(); }
};

class Set;
class Record;

class Value {
 public:
  enum class Kind : std::uint8_t { Bool, Long, String, Entity, Set, Record, Extension };

  Value() : data_(false) {}
  [[nodiscard]] static Value of_bool(bool b) { return Value(Data(std::in_place_index<0>, b)); }
  [[nodiscard]] static Value of_long(std::int64_t v) { return Value(Data(std::in_place_index<1>, v)); }
  [[nodiscard]] static Value of_string(std::string s);
  // The same string value as of_string(std::string(uid.id())), sharing the
  // uid's text instead of copying it: no allocation.
  [[nodiscard]] static Value of_entity_id(const EntityUid& uid);
  [[nodiscard]] static Value of_entity(EntityUid uid) {
    return Value(Data(std::in_place_index<3>, std::move(uid)));
  }
  // Sorts and removes duplicates.
  [[nodiscard]] static Value of_set(std::vector<Value> elements);
  [[nodiscard]] static Value of_set(Set set);
  [[nodiscard]] static Value of_record(Record record);
  [[nodiscard]] static Value of_extension(ExtensionValue value);

  [[nodiscard]] Kind kind() const { return static_cast<Kind>(data_.index()); }
  [[nodiscard]] bool is_bool() const { return kind() == Kind::Bool; }
  [[nodiscard]] bool is_long() const { return kind() == Kind::Long; }
  [[nodiscard]] bool is_string() const { return kind() == Kind::String; }
  [[nodiscard]] bool is_entity() const { return kind() == Kind::Entity; }
  [[nodiscard]] bool is_set() const { return kind() == Kind::Set; }
  [[nodiscard]] bool is_record() const { return kind() == Kind::Record; }
  [[nodiscard]] bool is_extension() const { return kind() == Kind::Extension; }

  // Accessors: call only after checking the kind.
  [[nodiscard]] bool as_bool() const { return std::get<0>(data_); }
  [[nodiscard]] std::int64_t as_long() const { return std::get<1>(data_); }
  [[nodiscard]] const std::string& as_string() const { return *std::get<2>(data_); }
  [[nodiscard]] const EntityUid& as_entity() const { return std::get<3>(data_); }
  [[nodiscard]] const Set& as_set() const { return *std::get<4>(data_); }
  [[nodiscard]] const Record& as_record() const { return *std::get<5>(data_); }
  [[nodiscard]] const ExtensionValue& as_extension() const { return *std::get<6>(data_); }

  // The type's name as Cedar writes it in messages: "bool", "long", "string",
  // "entity", "set", "record", or the extension type ("decimal", "ipaddr",
  // "datetime", "duration").
  [[nodiscard]] std::string_view type_name() const;
  // Cedar syntax, e.g. `[1, "a", User::"x"]`, `{"k": true}`, `decimal("1.5")`.
  [[nodiscard]] std::string to_string() const;
  // The same cut after max_bytes bytes (at a character boundary) and ended
  // with "…"; the walk stops there, so a large value costs no more than a
  // small one. For messages.
  [[nodiscard]] std::string to_string(std::size_t max_bytes) const;

  friend bool operator==(const Value& a, const Value& b);
  // A total order consistent with ==: by kind, then by content.
  friend std::strong_ordering operator<=>(const Value& a, const Value& b);

 private:
  using Data = std::variant<bool, std::int64_t, std::shared_ptr<const std::string>, EntityUid,
                            std::shared_ptr<const Set>, std::shared_ptr<const Record>,
                            std::shared_ptr<const ExtensionValue>>;
  // kind() is the alternative's index, and the factories and accessors
  // name the alternatives by index.
  template <Kind kind, typename T>
  static constexpr bool kHeldFor = std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(kind), Data>, T>;
  static_assert(std::variant_size_v<Data> == 7 && kHeldFor<Kind::Bool, bool> && kHeldFor<Kind::Long, std::int64_t> &&
                    kHeldFor<Kind::String, std::shared_ptr<const std::string>> && kHeldFor<Kind::Entity, EntityUid> &&
                    kHeldFor<Kind::Set, std::shared_ptr<const Set>> &&
                    kHeldFor<Kind::Record, std::shared_ptr<const Record>> &&
                    kHeldFor<Kind::Extension, std::shared_ptr<const ExtensionValue>>,
                "kind() is the alternative's index");
  explicit Value(Data data) : data_(std::move(data)) {}
  Data data_;
};

// A set of values, sorted by the total order of Value, without duplicates.
class Set {
 public:
  Set() = default;
  // Sorts and removes duplicates.
  explicit Set(std::vector<Value> elements);

  [[nodiscard]] std::span<const Value> elements() const { return elements_; }
  [[nodiscard]] std::size_t size() const { return elements_.size(); }
  [[nodiscard]] bool empty() const { return elements_.empty(); }
  [[nodiscard]] bool contains(const Value& value) const;
  // Whether every element of other is in this set.
  [[nodiscard]] bool contains_all(const Set& other) const;
  // Whether some element of other is in this set.
  // Both look the elements of the smaller set up in the larger one (binary
  // search), or walk the two in step when they are of similar size.
  [[nodiscard]] bool contains_any(const Set& other) const;

  friend bool operator==(const Set& a, const Set& b) { return a.elements_ == b.elements_; }

 private:
  std::vector<Value> elements_;
};

// A record: attribute names mapped to values, kept sorted by name.
//
// Lookups are what policies do most: a small record is scanned comparing
// lengths and words; a larger one keeps a table of its names by hash (open
// addressing, built once with the record), so that a lookup compares one
// name. The table gives up on names whose hashes crowd together (a probe
// longer than kMaxProbes) and the record is then searched by name, so no
// choice of names makes building or searching it worse than n log n.
class Record {
 public:
  using Entry = std::pair<std::string, Value>;

  Record() = default;
  // Sorts by name; when a name repeats, the last entry wins.
  explicit Record(std::vector<Entry> entries);

  // The hash find() looks a name up by: a caller that looks the same name
  // up often (the evaluator, for `context.a`) computes it once. Names over
  // kHashedNameBytes are found by name alone; their hash is 0, for nothing.
  static constexpr std::size_t kHashedNameBytes = 24;
  [[nodiscard]] static std::uint32_t hash_name(std::string_view name);

  [[nodiscard]] const Value* find(std::string_view name) const;
  // The same, given hash_name(name).
  [[nodiscard]] const Value* find(std::string_view name, std::uint32_t hash) const {
    return entries_.size() <= kScanned ? scan(name) : look_up(name, hash);
  }
  [[nodiscard]] bool contains(std::string_view name) const { return find(name) != nullptr; }
  [[nodiscard]] std::span<const Entry> entries() const { return entries_; }
  [[nodiscard]] std::size_t size() const { return entries_.size(); }
  [[nodiscard]] bool empty() const { return entries_.empty(); }

  friend bool operator==(const Record& a, const Record& b) { return a.entries_ == b.entries_; }

 private:
  // Up to this many entries a scan beats hashing.
  static constexpr std::size_t kScanned = 8;
  static constexpr std::size_t kMaxProbes = 32;
  [[nodiscard]] const Value* scan(std::string_view name) const;
  [[nodiscard]] const Value* look_up(std::string_view name, std::uint32_t hash) const;
  [[nodiscard, gnu::noinline]] const Value* search_by_name(std::string_view name) const;
  void index_names();

  std::vector<Entry> entries_;
  // For more than kScanned entries, unless the table gave up: slots by
  // hash, each the name's hash (high half) and its entry's position + 1
  // (low half), 0 when free; at least twice as many slots as entries.
  // Names over kHashedNameBytes are left out (found by name).
  std::vector<std::uint64_t> slots_;
};

// Cedar's string literal escaping (used for ids and strings in messages):
// the text in double quotes, with \" \\ \n \r \t \0 and \u{..} for other
// control characters.
[[nodiscard]] std::string quote_string(std::string_view text);
// The same appended to `out`.
void append_quoted(std::string& out, std::string_view text);

}  // namespace halvern::cedar
