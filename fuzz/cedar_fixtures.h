// The fixed Cedar world the Cedar fuzz targets put their fuzzed part into: a
// schema, entities that conform to it, requests and policies that read every
// kind of value (records, sets, entity references, tags, the four extension
// types, hierarchies of principals, actions and resources). Seeds and
// dictionaries use the same names, so mutations keep meeting them.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <expected>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cedar/authorizer.h"
#include "cedar/entities.h"
#include "cedar/policy_set.h"
#include "cedar/request.h"
#include "cedar/schema.h"
#include "cedar/schema_data.h"
#include "fuzz_support.h"
#include "platform/json_reader.h"

namespace halvern::fuzz {

inline constexpr std::string_view kSchemaJson = R"({"": {
  "commonTypes": {
    "Address": {"type": "Record", "attributes": {"street": {"type": "String"},
                                                 "zip": {"type": "Long", "required": false}}}
  },
  "entityTypes": {
    "Group": {"memberOfTypes": ["Group"], "shape": {"type": "Record", "attributes": {"name": {"type": "String"}}}},
    "User": {"memberOfTypes": ["Group"], "tags": {"type": "String"},
      "shape": {"type": "Record", "attributes": {
        "age": {"type": "Long"}, "name": {"type": "String"}, "admin": {"type": "Boolean"},
        "home": {"type": "Address"}, "ip": {"type": "Extension", "name": "ipaddr"},
        "limit": {"type": "Extension", "name": "decimal"},
        "roles": {"type": "Set", "element": {"type": "String"}},
        "manager": {"type": "Entity", "name": "User", "required": false},
        "joined": {"type": "Extension", "name": "datetime", "required": false}}}},
    "Folder": {"memberOfTypes": ["Folder"]},
    "Doc": {"memberOfTypes": ["Folder"], "shape": {"type": "Record", "attributes": {
        "owner": {"type": "Entity", "name": "User"}, "size": {"type": "Long"},
        "color": {"type": "Entity", "name": "Color", "required": false},
        "ttl": {"type": "Extension", "name": "duration", "required": false}}}},
    "Color": {"enum": ["red", "green"]}
  },
  "actions": {
    "read": {},
    "view": {"memberOf": [{"id": "read"}], "appliesTo": {"principalTypes": ["User"], "resourceTypes": ["Doc", "Folder"],
      "context": {"type": "Record", "attributes": {
        "ip": {"type": "Extension", "name": "ipaddr"}, "tokens": {"type": "Long"},
        "reason": {"type": "String", "required": false},
        "when": {"type": "Extension", "name": "datetime", "required": false}}}}},
    "edit": {"memberOf": [{"id": "read"}], "appliesTo": {"principalTypes": ["User"], "resourceTypes": ["Doc"]}}
  }
}})";

inline constexpr std::string_view kEntitiesJson = R"([
  {"uid": {"type": "User", "id": "alice"}, "parents": [{"type": "Group", "id": "admins"}], "tags": {"team": "core"},
   "attrs": {"age": 30, "name": "Alice", "admin": false, "home": {"street": "Main", "zip": 12345},
     "ip": {"__extn": {"fn": "ip", "arg": "10.0.0.1"}}, "limit": {"__extn": {"fn": "decimal", "arg": "1.5"}},
     "roles": ["dev", "ops"], "manager": {"__entity": {"type": "User", "id": "bob"}},
     "joined": {"__extn": {"fn": "datetime", "arg": "2024-01-01"}}}},
  {"uid": {"type": "User", "id": "bob"}, "parents": [{"type": "Group", "id": "all"}],
   "attrs": {"age": 50, "name": "Bob", "admin": true, "home": {"street": "Side"},
     "ip": {"__extn": {"fn": "ip", "arg": "192.168.0.1"}}, "limit": {"__extn": {"fn": "decimal", "arg": "2.0"}},
     "roles": []}},
  {"uid": {"type": "Group", "id": "admins"}, "attrs": {"name": "admins"}, "parents": [{"type": "Group", "id": "all"}]},
  {"uid": {"type": "Group", "id": "all"}, "attrs": {"name": "all"}, "parents": []},
  {"uid": {"type": "Folder", "id": "root"}, "attrs": {}, "parents": []},
  {"uid": {"type": "Doc", "id": "d1"}, "parents": [{"type": "Folder", "id": "root"}],
   "attrs": {"owner": {"__entity": {"type": "User", "id": "alice"}}, "size": 10,
     "color": {"__entity": {"type": "Color", "id": "red"}}, "ttl": {"__extn": {"fn": "duration", "arg": "1h"}}}}
])";

inline constexpr std::string_view kContextJson =
    R"({"ip": {"__extn": {"fn": "ip", "arg": "10.1.2.3"}}, "tokens": 250, "reason": "audit",
        "when": {"__extn": {"fn": "datetime", "arg": "2024-06-01T12:00:00Z"}}})";

// Policies that read entities and context; evaluated over fuzzed data.
inline constexpr std::string_view kPoliciesText = R"(
permit(principal in Group::"all", action in Action::"read", resource in Folder::"root")
when { principal.age > 18 && principal.home.street like "M*" && principal.roles.contains("dev") &&
       resource.owner == principal && resource.size * 2 >= 0 };
forbid(principal, action, resource)
when { principal has manager && principal.manager.admin }
unless { principal.hasTag("team") && principal.getTag("team") == "core" };
permit(principal is User, action == Action::"view", resource is Doc)
when { context.ip.isInRange(ip("10.0.0.0/8")) && context.tokens < 1000 &&
       principal.limit.lessThan(decimal("3.0")) && resource.color == Color::"red" };
permit(principal, action, resource)
when { context has when && context.when.offset(duration("1d")) > datetime("2024-01-01") &&
       resource has ttl && resource.ttl.toMilliseconds() > 0 && principal.joined.toDate() < context.when };
forbid(principal == User::"bob", action, resource in Folder::"root")
unless { principal.roles.isEmpty() || principal.roles.containsAny(["ops"]) || context.reason like "*audit*" };
)";

inline void abort_with(const char* what) {
  std::fprintf(stderr, "fuzz fixture broken: %s\n", what);
  std::abort();
}

template <typename T>
T fixture_value(std::expected<T, cedar::Error> made, const char* what) {
  if (!made) abort_with(what);
  return std::move(*made);
}

inline cedar::EntityUid uid(std::string_view type, std::string_view id) {
  return fixture_value(cedar::EntityUid::make(type, id), "entity uid");
}

struct CedarWorld {
  cedar::Schema schema;
  cedar::Entities entities;
  cedar::PolicySet policies;
  cedar::Value context;
  // (principal, action, resource) of the requests every target decides.
  std::vector<cedar::EntityUid> principals{uid("User", "alice"), uid("User", "bob")};
  std::vector<cedar::EntityUid> actions{uid("Action", "view"), uid("Action", "edit"), uid("Action", "read")};
  std::vector<cedar::EntityUid> resources{uid("Doc", "d1"), uid("Folder", "root")};

  // One request per principal, action and resource, all with the context.
  [[nodiscard]] std::vector<cedar::Request> requests(const cedar::Value& request_context) const {
    std::vector<cedar::Request> out;
    for (const auto& principal : principals) {
      for (const auto& action : actions) {
        for (const auto& resource : resources) {
          out.push_back(fixture_value(cedar::Request::make(principal, action, resource, request_context), "request"));
        }
      }
    }
    return out;
  }
};

inline const CedarWorld& cedar_world() {
  static const CedarWorld world{
      .schema = fixture_value(cedar::Schema::from_json(kSchemaJson), "schema"),
      .entities = fixture_value(cedar::entities_from_json(kEntitiesJson), "entities"),
      .policies = fixture_value(cedar::PolicySet::parse(kPoliciesText), "policies"),
      .context = fixture_value(cedar::context_from_json(kContextJson), "context"),
  };
  return world;
}

// A decision agrees with its reasons (Allow: satisfied permits only; Deny:
// satisfied forbids or nothing), and every error says why.
inline void check_response(const cedar::PolicySet& set, const cedar::Response& response) {
  std::size_t forbids = 0;
  for (const std::string& id : response.reasons) {
    const cedar::Policy* policy = set.find(id);
    check(policy != nullptr, "a reason names a policy of the set");
    forbids += policy->effect() == cedar::Effect::Forbid;
  }
  if (response.decision == cedar::Decision::Allow) {
    check(!response.reasons.empty() && forbids == 0, "Allow rests on satisfied permits only");
  } else {
    check(forbids == response.reasons.size(), "Deny gives forbids or no reason");
  }
  for (const cedar::PolicyError& error : response.errors) check(!error.message.empty(), "an error says why");
}

// The uids of up to `limit` entities of an entity JSON array, in either uid
// form ({"type", "id"} or {"__entity": {...}}); entries in neither are skipped.
inline std::vector<cedar::EntityUid> listed_uids(std::string_view entities_json, std::size_t limit) {
  std::vector<cedar::EntityUid> uids;
  const auto document = json::parse(entities_json);
  if (!document || !document->is_array()) return uids;
  for (const json::Value& entry : document->as_array()) {
    if (uids.size() == limit) break;
    if (!entry.is_object()) continue;
    const json::Value* uid = entry.as_object().find("uid");
    if (uid != nullptr && uid->is_object() && uid->as_object().contains("__entity")) {
      uid = uid->as_object().find("__entity");
    }
    if (uid == nullptr || !uid->is_object()) continue;
    const json::Value* type = uid->as_object().find("type");
    const json::Value* id = uid->as_object().find("id");
    if (type == nullptr || id == nullptr || !type->is_string() || !id->is_string()) continue;
    if (auto made = cedar::EntityUid::make(type->as_string(), id->as_string())) uids.push_back(std::move(*made));
  }
  return uids;
}

// The transitive ancestors of `entity` found by walking up the parents the
// store lists, sorted: what the store's own ancestors() must say. A parent
// that is not in the store is an ancestor with no parents of its own.
inline std::vector<cedar::EntityUid> walked_ancestors(const cedar::Entities& entities,
                                                      const cedar::EntityUid& entity) {
  std::set<cedar::EntityUid> found;
  std::vector<const cedar::Entity*> to_walk{entities.find(entity)};
  while (!to_walk.empty()) {
    const cedar::Entity* current = to_walk.back();
    to_walk.pop_back();
    if (current == nullptr) continue;
    for (const cedar::EntityUid& parent : current->parents()) {
      if (found.insert(parent).second) to_walk.push_back(entities.find(parent));
    }
  }
  return {found.begin(), found.end()};
}

// What a store says of an entity's ancestors agrees with itself and with the
// parents it lists: sorted, without repeats, never the entity, the set a walk
// up the parents finds, and each of a sample found by is_descendant_of.
// Linear in the ancestors: is_descendant_of may walk the hierarchy, so asking
// it about every ancestor of a deep chain would cost the chain's square.
inline void check_ancestors(const cedar::Entities& entities, const cedar::EntityUid& entity) {
  constexpr std::size_t kSampledAncestors = 8;
  const auto ancestors = entities.ancestors(entity);
  for (std::size_t i = 0; i < ancestors.size(); ++i) {
    check(i == 0 || ancestors[i - 1] < ancestors[i], "ancestors are sorted and unique");
    check(!(ancestors[i] == entity), "an entity is not its own ancestor");
  }
  check(ancestors == walked_ancestors(entities, entity), "the ancestors are those its parents lead to");
  // About kSampledAncestors of them, spread over the list, and the last.
  const std::size_t step = std::max<std::size_t>(1, ancestors.size() / kSampledAncestors);
  for (std::size_t i = 0; i < ancestors.size(); i += step) {
    check(entities.is_descendant_of(entity, ancestors[i]), "every ancestor is found by is_descendant_of");
  }
  if (!ancestors.empty()) {
    check(entities.is_descendant_of(entity, ancestors.back()), "every ancestor is found by is_descendant_of");
  }
}

// A store read from `entities_json`: every listed entity (up to a bound, so a
// large store costs a bounded number of lookups) is in it with consistent
// ancestors, and the fixed policies decide over it.
inline void check_entity_store(std::string_view entities_json, const cedar::Entities& entities) {
  constexpr std::size_t kMaxEntitiesChecked = 64;
  for (const cedar::EntityUid& listed : listed_uids(entities_json, kMaxEntitiesChecked)) {
    check(entities.find(listed) != nullptr, "a listed entity is in the store");
    check_ancestors(entities, listed);
  }
  const CedarWorld& world = cedar_world();
  for (const cedar::Request& request : world.requests(world.context)) {
    check_ancestors(entities, request.principal());
    check_ancestors(entities, request.resource());
    check_response(world.policies, cedar::is_authorized(request, world.policies, entities));
  }
}

}  // namespace halvern::fuzz
