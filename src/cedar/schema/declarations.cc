// Collects the declarations of a JSON schema document (see declarations.h).
//
// Names are checked as Cedar checks them: namespaces are `::`-joined
// identifiers, declared names single identifiers, none may be or contain
// `__cedar`; common types may not take the name of a built-in type; an entity
// type may not be called `Action`. A declaration in a named namespace may not
// shadow a declaration of the same name in the empty namespace, whatever the
// kinds of the two. Tested by tests/cedar/schema_reader_test.cc.
#include "cedar/schema/declarations.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string_view>
#include <vector>

#include "cedar/internal/names.h"
#include "cedar/schema/json_fields.h"

namespace halvern::cedar::internal {

namespace {

constexpr std::array<std::string_view, 8> kBuiltinTypeNames = {"Bool",  "Boolean", "Entity", "Extension",
                                                               "Long",  "Record",  "Set",    "String"};

// The tokens of a name as Cedar's lexer splits it: identifiers, numbers, `::`
// and single characters; white space separates. Non-ASCII text is no token.
std::optional<std::vector<std::string_view>> name_tokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  std::size_t at = 0;
  // The scan for a word's end calls this on bytes not yet checked for ASCII, and std::isalnum is
  // undefined for a negative char, hence the cast.
  auto is_word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
  while (at < text.size()) {
    char c = text[at];
    if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    if (std::isspace(static_cast<unsigned char>(c)) != 0) {
      ++at;
      continue;
    }
    std::size_t end = at + 1;
    if (is_word(c)) {
      // A word that starts with a digit ends at its first non-digit, so `1ab` gives `1` and `ab`,
      // while `a1b` stays one token.
      bool number = std::isdigit(static_cast<unsigned char>(c)) != 0;
      while (end < text.size() && (number ? std::isdigit(static_cast<unsigned char>(text[end])) != 0
                                          : is_word(text[end]))) {
        ++end;
      }
    } else if (text.substr(at, 2) == "::") {
      // Two colons are taken greedily as one token: `a:::b` gives `a`, `::`, `:` and `b`.
      end = at + 2;
    }
    tokens.push_back(text.substr(at, end - at));
    at = end;
  }
  return tokens;
}

// Why a name is not a valid identifier (or, with allow_path, identifiers
// joined by `::`), in Cedar's words; empty when it is valid.
std::string name_problem(std::string_view text, bool allow_path) {
  auto tokens = name_tokens(text);
  if (!tokens) return "invalid token";
  std::size_t next = 0;
  // Identifiers and `::` must alternate, starting and ending with an identifier. The empty text
  // and `A::` both run out where an identifier is due and give "unexpected end of input"; without
  // allow_path, `A::B` stops at the `::`.
  while (true) {
    if (next == tokens->size()) return "unexpected end of input";
    if (!is_any_identifier((*tokens)[next])) return "unexpected token `" + std::string((*tokens)[next]) + "`";
    if (++next == tokens->size()) break;
    if (!allow_path || (*tokens)[next] != "::") return "unexpected token `" + std::string((*tokens)[next]) + "`";
    ++next;
  }
  // Reserved names are looked for only once the form is right, `__cedar` before the other words.
  // check_declared_name recognises this message by its opening "The name", so the two must change
  // together.
  for (std::string_view token : *tokens) {
    if (token == "__cedar") return "The name `" + std::string(text) + "` contains `__cedar`, which is reserved";
  }
  for (std::string_view token : *tokens) {
    if (is_reserved_word(token)) return "this identifier is reserved and cannot be used: " + std::string(token);
  }
  return {};
}

Result<void> check_namespace_name(const std::string& name) {
  // The empty name stands for the empty namespace; name_problem would refuse it as ending too
  // early.
  if (name.empty()) return {};
  std::string problem = name_problem(name, true);
  if (problem.empty()) return {};
  return std::unexpected(schema_error("invalid namespace `" + name + "`: " + problem));
}

Result<void> check_declared_name(const std::string& name) {
  std::string problem = name_problem(name, false);
  if (problem.empty()) return {};
  // The `__cedar` message already quotes the name, so it goes out without the "invalid id" prefix.
  if (problem.starts_with("The name")) return std::unexpected(schema_error(problem));
  return std::unexpected(schema_error("invalid id `" + name + "`: " + problem));
}

Result<void> check_common_type_name(const std::string& name) {
  HALVERN_RETURN_IF_ERROR(check_declared_name(name));
  if (std::find(kBuiltinTypeNames.begin(), kBuiltinTypeNames.end(), name) != kBuiltinTypeNames.end()) {
    return std::unexpected(
        schema_error("this is reserved and cannot be the basename of a common-type declaration: " + name));
  }
  return {};
}

Error shadowing(const std::string& definition, const std::string& existing) {
  return schema_error("definition of `" + definition + "` illegally shadows the existing definition of `" +
                      existing + "`");
}

// Gathers declarations namespace by namespace into declarations_, then moves them out. A Collector
// serves one run, since run leaves declarations_ moved from.
class Collector {
 public:
  Result<Declarations> run(const json::Value& document) {
    HALVERN_ASSIGN_OR_RETURN(const json::Object* namespaces, as_map(document));
    for (const auto& [name, body] : *namespaces) {
      HALVERN_RETURN_IF_ERROR(add_namespace(std::string(name), body));
    }
    // Waits until all namespaces are read, because the empty namespace may come after a named one
    // that shadows it.
    HALVERN_RETURN_IF_ERROR(check_shadowing());
    return std::move(declarations_);
  }

 private:
  Result<void> add_namespace(const std::string& ns, const json::Value& body_json) {
    HALVERN_RETURN_IF_ERROR(check_namespace_name(ns));
    HALVERN_ASSIGN_OR_RETURN(const json::Object* body, as_map(body_json, "struct NamespaceDefinition"));
    HALVERN_RETURN_IF_ERROR(check_fields(*body, {"commonTypes", "entityTypes", "actions", "annotations"}));
    HALVERN_ASSIGN_OR_RETURN(const json::Value* entity_types, required_field(*body, "entityTypes"));
    HALVERN_ASSIGN_OR_RETURN(const json::Value* actions, required_field(*body, "actions"));
    if (const json::Value* annotations = body->find("annotations")) {
      // Presence alone is refused here, even `{}`. In a named namespace the annotations are read
      // only to check them; the result is dropped.
      if (ns.empty()) return std::unexpected(schema_error("annotations are not allowed on the empty namespace"));
      HALVERN_RETURN_IF_ERROR(read_annotations(*annotations));
    }
    if (const json::Value* common_types = body->find("commonTypes")) {
      HALVERN_ASSIGN_OR_RETURN(const json::Object* map, as_map(*common_types));
      for (const auto& [key, type] : *map) {
        const std::string name(key);
        HALVERN_RETURN_IF_ERROR(check_common_type_name(name));
        std::string qualified = qualify(ns, name);
        // The vector's size before push_back is the position the new entry gets: the third common
        // type is indexed as 2. The index copies the name, so this must come before the line that
        // moves `qualified` away.
        declarations_.common_type_index.emplace(qualified, declarations_.common_types.size());
        declarations_.common_types.push_back({ns, std::move(qualified), &type});
      }
    }
    HALVERN_ASSIGN_OR_RETURN(const json::Object* entity_map, as_map(*entity_types));
    for (const auto& [name, declaration] : *entity_map) {
      HALVERN_RETURN_IF_ERROR(add_entity_type(ns, std::string(name), declaration));
    }
    HALVERN_ASSIGN_OR_RETURN(const json::Object* action_map, as_map(*actions));
    for (const auto& [id, declaration] : *action_map) {
      HALVERN_ASSIGN_OR_RETURN(const json::Object* object, as_map(declaration, "struct ActionType"));
      // Action ids are not put through check_declared_name, unlike type names. The uid's type is
      // `Action` in the empty namespace and `N::Action` in namespace `N`.
      HALVERN_ASSIGN_OR_RETURN(EntityUid uid, EntityUid::make(qualify(ns, "Action"), id));
      declarations_.action_index.emplace(uid, declarations_.actions.size());
      declarations_.actions.push_back({ns, std::move(uid), object});
    }
    return {};
  }

  Result<void> add_entity_type(const std::string& ns, const std::string& name, const json::Value& declaration) {
    HALVERN_RETURN_IF_ERROR(check_declared_name(name));
    // That type name belongs to action uids, which add_namespace builds as `Action` or
    // `N::Action`. The unqualified name is compared, so the ban holds in every namespace.
    if (name == "Action") {
      return std::unexpected(schema_error("entity type `Action` declared in `entityTypes` list"));
    }
    HALVERN_ASSIGN_OR_RETURN(const json::Object* object, as_map(declaration, "struct EntityType"));
    std::string qualified = qualify(ns, name);
    declarations_.entity_type_index.emplace(qualified, declarations_.entity_types.size());
    declarations_.entity_types.push_back({ns, std::move(qualified), object});
    return {};
  }

  // A name declared in a named namespace may not also be declared, as any
  // kind, in the empty namespace.
  Result<void> check_shadowing() const {
    // Names from the empty namespace are indexed without a prefix, and all others contain `::`, so
    // looking up a bare base name finds only declarations of the empty namespace.
    auto empty_namespace_declares = [&](std::string_view name) {
      return declarations_.declares_common_type(name) || declarations_.declares_entity_type(name);
    };
    for (const CommonTypeDeclaration& declaration : declarations_.common_types) {
      // `N::M::T` gives `T`. Without a colon rfind returns npos, and npos + 1 wraps to 0, which
      // keeps the whole name.
      std::string base = declaration.name.substr(declaration.name.rfind(':') + 1);
      // A declaration of the empty namespace would find itself here, hence the test on ns. Both
      // kinds of type are looked up, so a common type `N::T` clashes with an entity type `T`.
      if (!declaration.ns.empty() && empty_namespace_declares(base)) {
        return std::unexpected(shadowing(declaration.name, base));
      }
    }
    for (const EntityTypeDeclaration& declaration : declarations_.entity_types) {
      std::string base = declaration.name.substr(declaration.name.rfind(':') + 1);
      if (!declaration.ns.empty() && empty_namespace_declares(base)) {
        return std::unexpected(shadowing(declaration.name, base));
      }
    }
    // Actions are compared with actions alone, by id: `N::Action::"view"` clashes with
    // `Action::"view"`, but not with a type named `view`.
    for (const ActionDeclaration& declaration : declarations_.actions) {
      if (declaration.ns.empty()) continue;
      EntityUid unqualified(*EntityType::parse("Action"), declaration.uid.id());
      if (declarations_.action_index.contains(unqualified)) {
        return std::unexpected(shadowing(declaration.uid.to_string(), unqualified.to_string()));
      }
    }
    return {};
  }

  Declarations declarations_;
};

}  // namespace

std::string qualify(std::string_view ns, std::string_view name) {
  if (ns.empty()) return std::string(name);
  std::string out;
  out.reserve(ns.size() + 2 + name.size());
  out.append(ns).append("::").append(name);
  return out;
}

Result<Declarations> read_declarations(const json::Value& document) { return Collector().run(document); }

Result<Annotations> read_annotations(const json::Value& json) {
  HALVERN_ASSIGN_OR_RETURN(const json::Object* map, as_map(json));
  Annotations annotations;
  for (const auto& [key, value] : *map) {
    // name_problem only words the refusal. Deciding by its result would hold annotation keys to
    // its checks for `__cedar` and reserved words as well.
    if (!is_any_identifier(key)) {
      return std::unexpected(schema_error("invalid id `" + std::string(key) + "`: " + name_problem(key, false)));
    }
    // A null value reads the same as an empty string.
    if (value.is_null()) {
      annotations.emplace_back(key, "");
      continue;
    }
    HALVERN_ASSIGN_OR_RETURN(std::string text, as_string(value));
    annotations.emplace_back(key, std::move(text));
  }
  // Sorting makes the result independent of the order of the keys in the document.
  std::sort(annotations.begin(), annotations.end());
  return annotations;
}

}  // namespace halvern::cedar::internal
