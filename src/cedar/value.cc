#include "cedar/value.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

#include "cedar/extension_value.h"
#include "cedar/internal/echo.h"
#include "cedar/internal/names.h"
#include "platform/keyed_hash.h"
#include "platform/short_text.h"
#include "platform/thread_kept.h"

namespace halvern::cedar {

std::expected<EntityType, Error> EntityType::parse(std::string_view text) {
  if (!internal::is_normalized_name(text)) {
    return std::unexpected(Error(ErrorKind::InvalidName, "invalid entity type name " + quote_string(text)));
  }
  return EntityType(std::string(text));
}

namespace {

// Callers choose ids (and types), and the stores index uids by this hash:
// it is keyed with the process's random key (HashKey::process). A short
// uid is hashed as one text, its type, a zero byte (never in a type name, so
// the text tells the two apart) and its id: one pass instead of two.
std::size_t uid_hash(std::string_view type, std::string_view id) {
  const HashKey& key = HashKey::process();
  constexpr std::size_t kJoinedBytes = 64;
  if (type.size() + 1 + id.size() > kJoinedBytes) return combine_hashes(keyed_hash(key, type), keyed_hash(key, id));
  std::array<char, kJoinedBytes> joined;
  std::ranges::copy(type, joined.begin());
  joined[type.size()] = '\0';
  std::ranges::copy(id, joined.begin() + static_cast<std::ptrdiff_t>(type.size() + 1));
  return keyed_hash(key, std::string_view(joined.data(), type.size() + 1 + id.size()));
}

// EntityUid::make keeps the uids it made last on each thread, one per slot
// by a fast unkeyed hash: the entity JSON and the request of one
// authorization name the same few entities, and a uid found again costs no
// allocation, no name check and no keyed hash, and is the same record as the
// store's, so comparing the two reads no text. The names' hashes are
// combined in order: xor-ed, a typical request's Agent::"agent-1",
// Action::"invoke" and Toolbox::"toolbox-1" fell in one slot. Chosen names
// that share a slot only miss it. Per thread, so no lock; a few dozen short
// names, so little memory.
constexpr std::size_t kRecentUids = 64;
constexpr std::size_t kRecentUidMaxBytes = 64;

}  // namespace

EntityUid::EntityUid(const EntityType& type, std::string_view id)
    : EntityUid(type.str(), id, uid_hash(type.str(), id)) {}

EntityUid::EntityUid(std::string type, std::string_view id, std::size_t hash)
    : data_(std::make_shared<const Data>(Data{std::move(type), std::string(id), hash})) {}

std::expected<EntityUid, Error> EntityUid::make(std::string_view type, std::string_view id) {
  thread_local ThreadKept<std::array<std::optional<EntityUid>, kRecentUids>> recent;
  const std::uint64_t names_hash = combine_hashes(short_text_hash(type), short_text_hash(id));
  std::optional<EntityUid>& slot = recent.get()[names_hash % kRecentUids];
  if (slot && same_text(slot->id(), id) && same_text(slot->type(), type)) return *slot;
  // As EntityType::parse checks it, without building an EntityType on the way.
  if (!internal::is_normalized_name(type)) return std::unexpected(EntityType::parse(type).error());
  EntityUid uid(std::string(type), id, uid_hash(type, id));
  if (type.size() + id.size() <= kRecentUidMaxBytes) slot = uid;
  return uid;
}

std::string EntityUid::to_string() const { return data_->type + "::" + quote_string(data_->id); }

std::strong_ordering operator<=>(const EntityUid& a, const EntityUid& b) {
  if (a.data_ == b.data_) return std::strong_ordering::equal;
  if (auto c = a.data_->type <=> b.data_->type; c != 0) return c;
  return a.data_->id <=> b.data_->id;
}

Value Value::of_string(std::string s) {
  return Value(Data(std::in_place_index<2>, std::make_shared<const std::string>(std::move(s))));
}

Value Value::of_entity_id(const EntityUid& uid) {
  // Shares ownership of the uid's record and points at its id.
  return Value(Data(std::in_place_index<2>, std::shared_ptr<const std::string>(uid.data_, &uid.data_->id)));
}

Value Value::of_set(std::vector<Value> elements) { return of_set(Set(std::move(elements))); }

Value Value::of_set(Set set) {
  return Value(Data(std::in_place_index<4>, std::make_shared<const Set>(std::move(set))));
}

Value Value::of_record(Record record) {
  return Value(Data(std::in_place_index<5>, std::make_shared<const Record>(std::move(record))));
}

Value Value::of_extension(ExtensionValue value) {
  return Value(Data(std::in_place_index<6>, std::make_shared<const ExtensionValue>(std::move(value))));
}

std::string_view Value::type_name() const {
  switch (kind()) {
    case Kind::Bool: return "bool";
    case Kind::Long: return "long";
    case Kind::String: return "string";
    case Kind::Entity: return "entity";
    case Kind::Set: return "set";
    case Kind::Record: return "record";
    case Kind::Extension: return as_extension().type_name();
  }
  return "unknown";
}

namespace {

// Appends Cedar syntax until out holds more than limit bytes.
void append_value(std::string& out, const Value& value, std::size_t limit);

void append_set(std::string& out, const Set& set, std::size_t limit) {
  out += '[';
  bool first = true;
  for (const Value& element : set.elements()) {
    if (out.size() > limit) return;
    if (!first) out += ", ";
    first = false;
    append_value(out, element, limit);
  }
  out += ']';
}

void append_record(std::string& out, const Record& record, std::size_t limit) {
  out += '{';
  bool first = true;
  for (const auto& [name, value] : record.entries()) {
    if (out.size() > limit) return;
    if (!first) out += ", ";
    first = false;
    out += quote_string(name);
    out += ": ";
    append_value(out, value, limit);
  }
  out += '}';
}

void append_value(std::string& out, const Value& value, std::size_t limit) {
  switch (value.kind()) {
    case Value::Kind::Bool: out += value.as_bool() ? "true" : "false"; return;
    case Value::Kind::Long: out += std::to_string(value.as_long()); return;
    case Value::Kind::String: out += quote_string(value.as_string()); return;
    case Value::Kind::Entity: out += value.as_entity().to_string(); return;
    case Value::Kind::Set: append_set(out, value.as_set(), limit); return;
    case Value::Kind::Record: append_record(out, value.as_record(), limit); return;
    case Value::Kind::Extension: out += value.as_extension().to_string(); return;
  }
}

}  // namespace

std::string Value::to_string() const {
  std::string out;
  append_value(out, *this, std::numeric_limits<std::size_t>::max());
  return out;
}

std::string Value::to_string(std::size_t max_bytes) const {
  std::string out;
  append_value(out, *this, max_bytes);
  return internal::cut_echo(std::move(out), max_bytes);
}

bool operator==(const Value& a, const Value& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Value::Kind::Bool: return a.as_bool() == b.as_bool();
    case Value::Kind::Long: return a.as_long() == b.as_long();
    case Value::Kind::String: return a.as_string() == b.as_string();
    case Value::Kind::Entity: return a.as_entity() == b.as_entity();
    case Value::Kind::Set: return std::get<4>(a.data_) == std::get<4>(b.data_) || a.as_set() == b.as_set();
    case Value::Kind::Record:
      return std::get<5>(a.data_) == std::get<5>(b.data_) || a.as_record() == b.as_record();
    case Value::Kind::Extension: return a.as_extension() == b.as_extension();
  }
  return false;
}

namespace {

template <typename Range>
std::strong_ordering compare_ranges(const Range& a, const Range& b) {
  return std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace

std::strong_ordering operator<=>(const Value& a, const Value& b) {
  if (a.kind() != b.kind()) return a.kind() <=> b.kind();
  switch (a.kind()) {
    case Value::Kind::Bool: return a.as_bool() <=> b.as_bool();
    case Value::Kind::Long: return a.as_long() <=> b.as_long();
    case Value::Kind::String: return a.as_string() <=> b.as_string();
    case Value::Kind::Entity: return a.as_entity() <=> b.as_entity();
    case Value::Kind::Set: return compare_ranges(a.as_set().elements(), b.as_set().elements());
    case Value::Kind::Record: return compare_ranges(a.as_record().entries(), b.as_record().entries());
    case Value::Kind::Extension: return a.as_extension() <=> b.as_extension();
  }
  return std::strong_ordering::equal;
}

Set::Set(std::vector<Value> elements) : elements_(std::move(elements)) {
  std::sort(elements_.begin(), elements_.end(), [](const Value& a, const Value& b) { return a < b; });
  elements_.erase(std::unique(elements_.begin(), elements_.end()), elements_.end());
}

bool Set::contains(const Value& value) const {
  // Small sets: a linear scan beats the comparisons of a binary search.
  if (elements_.size() <= 8) return std::find(elements_.begin(), elements_.end(), value) != elements_.end();
  return std::binary_search(elements_.begin(), elements_.end(), value,
                            [](const Value& a, const Value& b) { return a < b; });
}

namespace {

// Whether to look each element of `small` up in `large` rather than walk
// both in step: lookups cost |small| log |large| comparisons, the walk
// |small| + |large|.
bool look_up(std::size_t small, std::size_t large) {
  return small * static_cast<std::size_t>(std::bit_width(large)) < small + large;
}

}  // namespace

bool Set::contains_all(const Set& other) const {
  // Sets hold no repeats, so a larger set cannot fit in a smaller one.
  if (other.size() > size()) return false;
  if (look_up(other.size(), size())) {
    return std::all_of(other.elements_.begin(), other.elements_.end(),
                       [&](const Value& element) { return contains(element); });
  }
  return std::includes(elements_.begin(), elements_.end(), other.elements_.begin(), other.elements_.end(),
                       [](const Value& a, const Value& b) { return a < b; });
}

bool Set::contains_any(const Set& other) const {
  const Set& small = other.size() < size() ? other : *this;
  const Set& large = other.size() < size() ? *this : other;
  if (look_up(small.size(), large.size())) {
    return std::any_of(small.elements_.begin(), small.elements_.end(),
                       [&](const Value& element) { return large.contains(element); });
  }
  auto mine = elements_.begin();
  auto theirs = other.elements_.begin();
  while (mine != elements_.end() && theirs != other.elements_.end()) {
    auto order = *mine <=> *theirs;
    if (order == 0) return true;
    if (order < 0) {
      ++mine;
    } else {
      ++theirs;
    }
  }
  return false;
}

namespace {

constexpr std::size_t kSmallRecord = 16;

// Sorts a small record's entries by name, stably: an insertion sort of
// positions by the names' first eight bytes (the names themselves compared
// only where those agree), then one move per misplaced entry. Returns
// whether two neighbours came out with equal first eight bytes (then the
// names may repeat).
bool sort_small(std::vector<Record::Entry>& entries) {
  const std::size_t count = entries.size();
  std::array<std::uint64_t, kSmallRecord> keys;
  std::array<std::uint8_t, kSmallRecord> order;  // order[k]: the entry that goes to position k
  for (std::size_t i = 0; i < count; ++i) {
    keys[i] = text_order_key(entries[i].first);
    order[i] = static_cast<std::uint8_t>(i);
  }
  auto before = [&](std::uint8_t a, std::uint8_t b) {
    return compare_texts(keys[a], entries[a].first, keys[b], entries[b].first) < 0;
  };
  bool moved = false;
  for (std::size_t i = 1; i < count; ++i) {
    const std::uint8_t current = order[i];
    std::size_t j = i;
    for (; j > 0 && before(current, order[j - 1]); --j) order[j] = order[j - 1];
    order[j] = current;
    moved = moved || j != i;
  }
  bool equal_neighbours = false;
  for (std::size_t k = 1; k < count; ++k) equal_neighbours = equal_neighbours || keys[order[k]] == keys[order[k - 1]];
  if (!moved) return equal_neighbours;
  // Follow each cycle of the permutation with one entry held aside.
  std::array<bool, kSmallRecord> placed{};
  for (std::size_t start = 0; start < count; ++start) {
    if (placed[start] || order[start] == start) continue;
    Record::Entry held = std::move(entries[start]);
    std::size_t to = start;
    while (true) {
      placed[to] = true;
      const std::size_t from = order[to];
      if (from == start) {
        entries[to] = std::move(held);
        break;
      }
      entries[to] = std::move(entries[from]);
      to = from;
    }
  }
  return equal_neighbours;
}

// Sorts the entries by name; of equal names keeps the last.
void sort_entries(std::vector<Record::Entry>& entries) {
  auto by_name = [](const Record::Entry& a, const Record::Entry& b) { return a.first < b.first; };
  // The JSON readers pass their entries sorted (json_values.cc): one look
  // at each neighbour confirms there is nothing to do.
  auto out_of_order = [](const Record::Entry& a, const Record::Entry& b) { return !(a.first < b.first); };
  if (std::adjacent_find(entries.begin(), entries.end(), out_of_order) == entries.end()) return;
  if (entries.size() <= kSmallRecord) {
    if (!sort_small(entries)) return;  // no name repeats
  } else if (!std::is_sorted(entries.begin(), entries.end(), by_name)) {
    std::stable_sort(entries.begin(), entries.end(), by_name);
  }
  // Of equal names keep the last: move each later duplicate over its predecessor.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (kept > 0 && entries[kept - 1].first == entries[i].first) {
      entries[kept - 1].second = std::move(entries[i].second);
    } else {
      if (kept != i) entries[kept] = std::move(entries[i]);
      ++kept;
    }
  }
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(kept), entries.end());
}

}  // namespace

Record::Record(std::vector<Entry> entries) : entries_(std::move(entries)) {
  sort_entries(entries_);
  if (entries_.size() > kScanned) index_names();
}

std::uint32_t Record::hash_name(std::string_view name) {
  return name.size() > kHashedNameBytes ? 0 : static_cast<std::uint32_t>(short_text_hash(name));
}

void Record::index_names() {
  slots_.assign(std::bit_ceil(entries_.size() * 2), 0);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t position = 0; position < entries_.size(); ++position) {
    if (entries_[position].first.size() > kHashedNameBytes) continue;
    const std::uint32_t hash = hash_name(entries_[position].first);
    std::size_t slot = hash & mask;
    std::size_t probes = 0;
    while (slots_[slot] != 0) {
      if (++probes == kMaxProbes) {
        slots_.clear();  // crowded: look_up searches by name
        slots_.shrink_to_fit();
        return;
      }
      slot = (slot + 1) & mask;
    }
    slots_[slot] = (std::uint64_t{hash} << 32) | (position + 1);
  }
}

const Value* Record::find(std::string_view name) const {
  if (entries_.size() <= kScanned) return scan(name);
  return look_up(name, hash_name(name));
}

const Value* Record::scan(std::string_view name) const {
  for (const auto& entry : entries_) {
    if (same_text(entry.first, name)) return &entry.second;
  }
  return nullptr;
}

const Value* Record::search_by_name(std::string_view name) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), name,
                             [](const Entry& entry, std::string_view key) { return entry.first < key; });
  if (it == entries_.end() || it->first != name) return nullptr;
  return &it->second;
}

const Value* Record::look_up(std::string_view name, std::uint32_t hash) const {
  // Names of up to kHashedNameBytes are in the table and compared with word
  // loads, inline, so that the probe keeps its state in registers; a longer
  // name (rare) is searched for by name. Two tests, not one ||, so that
  // same_bytes below is inlined.
  if (name.size() > kHashedNameBytes) return search_by_name(name);
  if (slots_.empty()) return search_by_name(name);
  // Every name was placed within kMaxProbes slots of its own.
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = hash & mask;
  for (std::size_t probe = 0; probe < kMaxProbes; ++probe, slot = (slot + 1) & mask) {
    const std::uint64_t held = slots_[slot];
    if (held == 0) return nullptr;
    if (held >> 32 != hash) continue;
    const Entry& entry = entries_[(held & 0xffffffffU) - 1];
    if (entry.first.size() == name.size() && same_bytes(entry.first.data(), name.data(), name.size())) {
      return &entry.second;
    }
  }
  return nullptr;
}

namespace {

bool needs_escape(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return c == '"' || c == '\\' || byte < 0x20 || byte == 0x7f;
}

}  // namespace

void append_quoted(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  while (!text.empty()) {
    // The run of bytes that need no escape goes in as one piece.
    const auto plain = std::ranges::find_if(text, needs_escape);
    const auto run = static_cast<std::size_t>(plain - text.begin());
    out.append(text.data(), run);
    if (run == text.size()) break;
    const char c = text[run];
    text.remove_prefix(run + 1);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default: {
        const auto byte = static_cast<unsigned char>(c);
        out += "\\u{";
        if (byte >= 0x10) out += kHex[byte >> 4];
        out += kHex[byte & 0xf];
        out += '}';
      }
    }
  }
  out += '"';
}

std::string quote_string(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  append_quoted(out, text);
  return out;
}

}  // namespace halvern::cedar
