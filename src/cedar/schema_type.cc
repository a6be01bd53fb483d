// Schema types: immutable nodes shared between copies, and Cedar's rendering
// of them in messages.
#include <algorithm>
#include <set>
#include <span>
#include <utility>

#include "cedar/schema.h"
#include "cedar/internal/echo.h"
#include "platform/str_cat.h"

namespace halvern::cedar {

struct SchemaType::Node {
  std::string name;                    // Entity, Extension
  std::optional<SchemaType> element;   // Set
  RecordType record;                   // Record
  std::size_t height = 1;
};

namespace {

const std::string kNoName;

}  // namespace

SchemaType SchemaType::boolean() {
  static const auto node = std::make_shared<const Node>();
  return SchemaType(Kind::Bool, node);
}

SchemaType SchemaType::long_integer() {
  static const auto node = std::make_shared<const Node>();
  return SchemaType(Kind::Long, node);
}

SchemaType SchemaType::string() {
  static const auto node = std::make_shared<const Node>();
  return SchemaType(Kind::String, node);
}

SchemaType SchemaType::entity(std::string type_name) {
  return SchemaType(Kind::Entity, std::make_shared<const Node>(Node{std::move(type_name), std::nullopt, {}, 1}));
}

SchemaType SchemaType::extension(std::string name) {
  return SchemaType(Kind::Extension, std::make_shared<const Node>(Node{std::move(name), std::nullopt, {}, 1}));
}

SchemaType SchemaType::set(SchemaType element) {
  std::size_t height = element.height() + 1;
  return SchemaType(Kind::Set, std::make_shared<const Node>(Node{{}, std::move(element), {}, height}));
}

SchemaType SchemaType::record(RecordType record) {
  std::size_t height = 1;
  for (const auto& [name, attribute] : record.attributes()) height = std::max(height, attribute.type.height() + 1);
  return SchemaType(Kind::Record, std::make_shared<const Node>(Node{{}, std::nullopt, std::move(record), height}));
}

const std::string& SchemaType::name() const {
  return kind_ == Kind::Entity || kind_ == Kind::Extension ? node_->name : kNoName;
}

const SchemaType& SchemaType::element() const { return *node_->element; }

const RecordType& SchemaType::record() const { return node_->record; }

std::size_t SchemaType::height() const { return node_->height; }

namespace {

// Appends the rendering until out holds more than limit bytes: each part
// visited adds to out, so the walk ends after about limit parts however
// often the type's parts are shared.
void append_type(std::string& out, const SchemaType& type, std::size_t limit) {
  switch (type.kind()) {
    case SchemaType::Kind::Bool: out += "bool"; return;
    case SchemaType::Kind::Long: out += "long"; return;
    case SchemaType::Kind::String: out += "string"; return;
    case SchemaType::Kind::Entity: out += str_cat("`", type.name(), "`"); return;
    case SchemaType::Kind::Extension: out += type.name(); return;
    case SchemaType::Kind::Set:
      out += '[';
      append_type(out, type.element(), limit);
      out += ']';
      return;
    case SchemaType::Kind::Record: break;
  }
  // Cedar writes "{ " and " }" around the attributes, so the empty record is "{  }".
  out += "{ ";
  bool first = true;
  for (const auto& [name, attribute] : type.record().attributes()) {
    if (out.size() > limit) return;
    if (!first) out += ", ";
    first = false;
    out += str_cat("\"", name, "\" => ", attribute.required ? "(required) " : "(optional) ");
    append_type(out, attribute.type, limit);
  }
  out += " }";
}

}  // namespace

std::string SchemaType::to_string() const {
  std::string out;
  append_type(out, *this, internal::kMaxEchoBytes);
  return internal::cut_echo(std::move(out));
}

// Types share their parts (common types are expanded by reference), so two
// types built apart can describe graphs whose trees are exponentially large:
// each pair of parts is compared once. Type graphs have no cycles, so a pair
// met again was found equal already (an unequal pair ends the comparison).
class SchemaType::Comparison {
 public:
  bool equal(const SchemaType& a, const SchemaType& b) {
    if (a.node_ == b.node_) return true;
    if (a.kind_ != b.kind_ || a.node_->name != b.node_->name) return false;
    if (!compared_.emplace(a.node_.get(), b.node_.get()).second) return true;
    if (a.kind_ == Kind::Set) return equal(a.element(), b.element());
    if (a.kind_ != Kind::Record) return true;
    std::span<const RecordType::Attribute> x = a.record().attributes();
    std::span<const RecordType::Attribute> y = b.record().attributes();
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
      if (x[i].first != y[i].first || x[i].second.required != y[i].second.required ||
          !equal(x[i].second.type, y[i].second.type)) {
        return false;
      }
    }
    return true;
  }

 private:
  std::set<std::pair<const Node*, const Node*>> compared_;
};

bool operator==(const SchemaType& a, const SchemaType& b) {
  if (a.node_ == b.node_) return true;
  return SchemaType::Comparison().equal(a, b);
}

RecordType::RecordType(std::vector<Attribute> attributes) : attributes_(std::move(attributes)) {
  std::stable_sort(attributes_.begin(), attributes_.end(),
                   [](const Attribute& a, const Attribute& b) { return a.first < b.first; });
  // Equal names stay in insertion order after the stable sort: keep the last.
  std::vector<Attribute> unique;
  unique.reserve(attributes_.size());
  for (auto it = attributes_.begin(); it != attributes_.end(); ++it) {
    if (std::next(it) != attributes_.end() && std::next(it)->first == it->first) continue;
    unique.push_back(std::move(*it));
  }
  attributes_ = std::move(unique);
}

const AttributeType* RecordType::find(std::string_view name) const {
  auto it = std::lower_bound(attributes_.begin(), attributes_.end(), name,
                             [](const Attribute& a, std::string_view key) { return a.first < key; });
  return it != attributes_.end() && it->first == name ? &it->second : nullptr;
}

bool EntityTypeSchema::allows_parent_type(std::string_view type) const {
  return std::binary_search(parent_types.begin(), parent_types.end(), type, std::less<>());
}

bool EntityTypeSchema::allows_id(std::string_view id) const {
  return !is_enum() || enum_id_index.find(id) != internal::NameTable::kAbsent;
}

bool ActionSchema::applies_to_principal(std::string_view type) const {
  return principal_type_index.find(type) != internal::NameTable::kAbsent;
}

bool ActionSchema::applies_to_resource(std::string_view type) const {
  return resource_type_index.find(type) != internal::NameTable::kAbsent;
}

}  // namespace halvern::cedar
