// Growth shapes of the Cedar engine: its JSON readers (context, entities
// without and with a schema, schema), the policy text reader, `in` over deep
// and wide hierarchies with one store reused across requests, and evaluation.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cedar/authorizer.h"
#include "cedar/entities.h"
#include "cedar/policy.h"
#include "cedar/policy_set.h"
#include "cedar/request.h"
#include "cedar/schema.h"
#include "cedar/schema_data.h"
#include "growth/shapes.h"
#include "growth/texts.h"

namespace halvern::growth {
namespace {

using namespace halvern::cedar;

// The value of a set-up step that cannot fail unless the shape is wrong.
template <typename T>
T made(std::expected<T, Error> result, const char* what) {
  if (!result) throw std::runtime_error(std::string(what) + ": " + result.error().message());
  return std::move(*result);
}

EntityUid uid(std::string_view type, std::string_view id) { return made(EntityUid::make(type, id), "uid"); }

// One entity of type E, in Cedar's entity JSON.
std::string entity_json(std::string_view id, std::string_view attrs, std::string_view parents = "[]") {
  return R"({"uid":{"type":"E","id":")" + std::string(id) + R"("},"attrs":)" + std::string(attrs) +
         R"(,"parents":)" + std::string(parents) + "}";
}

// A store of one entity E::"e" whose attributes are attrs(size).
TextOf one_entity(TextOf attrs) {
  return [attrs = std::move(attrs)](std::size_t size) { return "[" + entity_json("e", attrs(size)) + "]"; };
}

// A store of size entities E::"e{i}", each entity_of(i) = {attrs, parents}.
TextOf entities_of(std::function<std::pair<std::string, std::string>(std::size_t)> entity_of) {
  return [entity_of = std::move(entity_of)](std::size_t count) {
    return "[" + joined(count, ",", [&](std::size_t i) {
             const auto [attrs, parents] = entity_of(i);
             return entity_json("e" + std::to_string(i), attrs, parents);
           }) + "]";
  };
}

// N0::N1::...::N{parts-1}::E, a name of many namespaces.
std::string namespaced_type(std::size_t parts) {
  return joined(parts, "::", [](std::size_t i) { return "N" + std::to_string(i); }) + "::E";
}

std::string group_parent(std::size_t i) { return R"([{"type":"G","id":"g)" + std::to_string(i % 64) + R"("}])"; }

// --- Context and entities without a schema: Cedar's JSON value format -------

const Reader kReadContext = accepting([](const std::string& text) { return context_from_json(text); });
const Reader kReadEntities = accepting([](const std::string& text) { return entities_from_json(text); });

std::vector<Shape> value_reader_shapes() {
  const ReaderShapes context{"cedar_context", kReadContext};
  const ReaderShapes entities{"cedar_entities", kReadEntities};
  const std::string good(kGoodCedarLeaf);
  std::vector<Shape> shapes;
  for (const BadLeaf& leaf : kBadCedarLeaves) {
    const TextOf bad_nests = object_nests(kNestCopies, good, std::string(leaf.json));
    shapes.push_back(context("depth_" + std::string(leaf.name), "depth", Outcome::Refused, depths(kDeepestJson),
                             bad_nests));
    shapes.push_back(entities("attr_depth_" + std::string(leaf.name), "depth", Outcome::Refused,
                              depths(kDeepestJson), one_entity(bad_nests)));
  }
  const std::vector<Shape> more = {
      context("set_depth_bad_decimal", "depth", Outcome::Refused, depths(kDeepestJson),
              array_nests(kNestCopies, good, std::string(kBadCedarLeaves[0].json))),
      context("depth_ok", "depth", Outcome::Accepted, depths(kDeepestJson), object_nests(kNestCopies, good, good)),
      context("set_depth_ok", "depth", Outcome::Accepted, depths(kDeepestJson), array_nests(kNestCopies, good, good)),
      entities("attr_depth_ok", "depth", Outcome::Accepted, depths(kDeepestJson),
               one_entity(object_nests(kNestCopies, good, good))),
      context("keys", "keys", Outcome::Accepted, doubling(1024, kMostItems), object_of_size([](std::size_t i) {
                switch (i % 4) {
                  case 0: return number_item(i);
                  case 1: return string_item(i);
                  case 2: return std::string(kGoodCedarLeaf);
                  default: return std::string(R"({"__entity":{"type":"User","id":"u"}})");
                }
              })),
      // A set's elements are told apart by value.
      context("set_elements", "elements", Outcome::Accepted, doubling(1024, kMostItems),
              member("s", array_of_size([](std::size_t i) { return string_item(i * 7919 % 1000003); }))),
      context("repeated_key", "repeats", Outcome::Accepted, doubling(1024, kMostItems), repeated_member()),
      context("long_string", "bytes", Outcome::Accepted, doubling(1 << 16, kMostBytes), member("s", long_string())),
      context("long_escapes", "bytes", Outcome::Accepted, doubling(1 << 16, kMostBytes), member("s", escaped_string())),
      context("long_key", "bytes", Outcome::Accepted, doubling(1 << 16, kMostBytes), long_key()),
      entities("entities", "entities", Outcome::Accepted, doubling(256, kMostEntries),
               entities_of([](std::size_t i) {
                 return std::pair(R"({"n":)" + number_item(i) + R"(,"s":"x","d":)" + std::string(kGoodCedarLeaf) + "}",
                                  group_parent(i));
               })),
      // e0 -> e1 -> e2 -> ...: each entity's parent is the next.
      entities("parent_chain", "entities", Outcome::Accepted, doubling(256, kMostEntries),
               entities_of([](std::size_t i) {
                 return std::pair(std::string("{}"), R"([{"type":"E","id":"e)" + std::to_string(i + 1) + R"("}])");
               })),
      entities("parents_of_one", "parents", Outcome::Accepted, doubling(1024, kMostItems),
               [](std::size_t parents) {
                 const auto parent = [](std::size_t i) {
                   return R"({"type":"G","id":"g)" + std::to_string(i) + R"("})";
                 };
                 return "[" + entity_json("e", "{}", "[" + joined(parents, ",", parent) + "]") + "]";
               }),
      entities("tags", "tags", Outcome::Accepted, doubling(1024, kMostItems),
               wrapped(R"([{"uid":{"type":"E","id":"e"},"attrs":{},"parents":[],"tags":)", object_of_size(number_item),
                       "}]")),
      // The same entity listed again and again: identical repeats are dropped.
      entities("repeated_entity", "repeats", Outcome::Accepted, doubling(1024, kMostItems),
               entities_of([](std::size_t) {
                 return std::pair(std::string(R"({"a":1})"), std::string(R"([{"type":"G","id":"g"}])"));
               })),
      entities("namespaced_type", "namespaces", Outcome::Accepted, doubling(1024, kMostItems),
               [](std::size_t parts) {
                 const std::string type = namespaced_type(parts);
                 return R"([{"uid":{"type":")" + type + R"(","id":"e"},"attrs":{"self":{"__entity":{"type":")" + type +
                        R"(","id":"e"}}},"parents":[{"type":")" + type + R"(","id":"p"}]}])";
               }),
  };
  shapes.insert(shapes.end(), more.begin(), more.end());
  return shapes;
}

// --- Readers directed by a schema ------------------------------------------------

// The deepest nest of record types: SchemaLimits::max_type_depth is 64.
constexpr std::size_t kDeepestType = 48;

// A record type nested depth records deep: {"type":"Record","attributes":{"a":...leaf...}}.
std::string nested_record_type(std::size_t depth, std::string_view leaf_type) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += R"({"type":"Record","attributes":{"a":)";
  text += leaf_type;
  for (std::size_t i = 0; i < depth; ++i) text += "}}";
  return text;
}

// A schema whose entity type E and action "act"'s context both have the
// attributes "n0".."n{kNestCopies-1}", each a record type nested depth deep,
// the last ending in last_leaf_type.
std::string nested_schema(std::size_t depth, std::string_view leaf_type, std::string_view last_leaf_type) {
  const std::string attributes = nests(kNestCopies, depth, leaf_type, last_leaf_type, nested_record_type);
  return R"({"":{"entityTypes":{"E":{"shape":{"type":"Record","attributes":)" + attributes +
         R"(}}},"actions":{"act":{"appliesTo":{"principalTypes":["E"],"resourceTypes":["E"],)" +
         R"("context":{"type":"Record","attributes":)" + attributes + "}}}}}}";
}

// A leaf type with a value that fits it and one that does not, for the
// readers of entities and contexts against a schema.
struct TypedLeaf {
  std::string_view name;
  std::string_view type;
  std::string_view good;
  std::string_view bad;
};
constexpr TypedLeaf kTypedLeaves[] = {
    {"wrong_type", R"({"type":"Long"})", "1", R"("x")"},
    {"bad_decimal", R"({"type":"Extension","name":"decimal"})", R"({"__extn":{"fn":"decimal","arg":"1.5"}})",
     R"({"__extn":{"fn":"decimal","arg":"1.2.3"}})"},
    {"missing_attribute", R"({"type":"Record","attributes":{"b":{"type":"Long"}}})", R"({"b":1})", "{}"},
};

// Reads the text against the schema.
using SchemaReader = std::function<bool(const std::string& text, const Schema& schema)>;

// A depth shape read against a schema of the same depth: both nest the
// leaf's type; the text's last nest ends in `last` (the leaf's good or bad value).
Shape schema_directed_shape(std::string name, Outcome expected, const TypedLeaf& leaf, std::string_view last,
                            TextOf (*wrap)(TextOf), SchemaReader read) {
  return Shape{.name = std::move(name),
               .size_unit = "depth",
               .expected = expected,
               .sizes = depths(kDeepestType),
               .make = [leaf, last, wrap, read = std::move(read)](std::size_t depth) {
                 auto schema =
                     std::make_shared<const Schema>(made(Schema::from_json(nested_schema(depth, leaf.type, leaf.type)),
                                                         "nested schema"));
                 auto text = std::make_shared<const std::string>(
                     wrap(object_nests(kNestCopies, std::string(leaf.good), std::string(last)))(depth));
                 return Trial{.prepare = {}, .run = [schema, text, read] { return read(*text, *schema); }};
               }};
}

TextOf as_is(TextOf text) { return text; }

std::vector<Shape> schema_directed_shapes() {
  const SchemaReader read_entities = [](const std::string& text, const Schema& schema) {
    return entities_from_json(text, schema).has_value();
  };
  const SchemaReader read_context = [](const std::string& text, const Schema& schema) {
    return context_from_json(text, schema, uid("Action", "act")).has_value();
  };
  std::vector<Shape> shapes;
  for (const TypedLeaf& leaf : kTypedLeaves) {
    const std::string name(leaf.name);
    shapes.push_back(schema_directed_shape("cedar_entities_schema.attr_depth_" + name, Outcome::Refused, leaf,
                                           leaf.bad, one_entity, read_entities));
    shapes.push_back(schema_directed_shape("cedar_entities_schema.attr_depth_ok_" + name, Outcome::Accepted, leaf,
                                           leaf.good, one_entity, read_entities));
    if (leaf.name == "wrong_type") continue;  // a context's primitive values are checked by validate_request
    shapes.push_back(schema_directed_shape("cedar_context_schema.depth_" + name, Outcome::Refused, leaf, leaf.bad,
                                           as_is, read_context));
    shapes.push_back(schema_directed_shape("cedar_context_schema.depth_ok_" + name, Outcome::Accepted, leaf,
                                           leaf.good, as_is, read_context));
  }

  const auto schema = std::make_shared<const Schema>(
      made(Schema::from_json(R"({"":{"entityTypes":{"G":{},"E":{"memberOfTypes":["G"],"shape":{"type":"Record",)"
                             R"("attributes":{"n":{"type":"Long"},"d":{"type":"Extension","name":"decimal"},)"
                             R"("s":{"type":"Set","element":{"type":"String"}}}}}},"actions":{}}})"),
           "schema"));
  const ReaderShapes entities{"cedar_entities_schema", [schema](const std::string& text) {
                                return entities_from_json(text, *schema).has_value();
                              }};
  shapes.push_back(entities("entities", "entities", Outcome::Accepted, doubling(256, kMostEntries),
                            entities_of([](std::size_t i) {
                              return std::pair(R"({"n":)" + number_item(i) + R"(,"d":"1.5","s":["a","b"]})",
                                               group_parent(i));
                            })));
  return shapes;
}

// --- The schema reader ------------------------------------------------------------

// A schema in the empty namespace: its commonTypes, entityTypes and actions members.
std::string schema_of(std::string_view common_types, std::string_view entity_types, std::string_view actions) {
  return R"({"":{"commonTypes":)" + std::string(common_types) + R"(,"entityTypes":)" + std::string(entity_types) +
         R"(,"actions":)" + std::string(actions) + "}}";
}

std::vector<Shape> schema_shapes() {
  const ReaderShapes shape{"cedar_schema", accepting([](const std::string& text) { return Schema::from_json(text); })};
  const auto nested = [](std::string last_leaf_type) {
    return [last_leaf_type](std::size_t depth) { return nested_schema(depth, R"({"type":"Long"})", last_leaf_type); };
  };
  return {
      shape("type_depth_undeclared_type", "depth", Outcome::Refused, depths(kDeepestType),
            nested(R"({"type":"Bogus"})")),
      shape("type_depth_set_without_element", "depth", Outcome::Refused, depths(kDeepestType),
            nested(R"({"type":"Set"})")),
      shape("type_depth_ok", "depth", Outcome::Accepted, depths(kDeepestType), nested(R"({"type":"String"})")),
      // Type k{i} is a member of k{i/2}.
      shape("entity_types", "types", Outcome::Accepted, doubling(256, kMostEntries),
            [](std::size_t count) {
              return schema_of("{}", object_of(count, [](std::size_t i) {
                                 return R"({"memberOfTypes":["k)" + std::to_string(i / 2) +
                                        R"("],"shape":{"type":"Record","attributes":{"x":{"type":"Long"}}}})";
                               }),
                               "{}");
            }),
      shape("attributes", "attributes", Outcome::Accepted, doubling(1024, kMostItems),
            [](std::size_t count) {
              return schema_of("{}", R"({"E":{"shape":{"type":"Record","attributes":)" +
                                         object_of(count, [](std::size_t) { return R"({"type":"Long"})"; }) + "}}}",
                               "{}");
            }),
      // Action k{i} is in group k{(i-1)/2}: a binary tree of action groups.
      shape("actions", "actions", Outcome::Accepted, doubling(256, kMostEntries),
            [](std::size_t count) {
              return schema_of("{}", R"({"E":{}})", object_of(count, [](std::size_t i) {
                                 const std::string member_of =
                                     i == 0 ? "[]" : R"([{"id":"k)" + std::to_string((i - 1) / 2) + R"("}])";
                                 return R"({"memberOf":)" + member_of +
                                        R"(,"appliesTo":{"principalTypes":["E"],"resourceTypes":["E"]}})";
                               }));
            }),
      // E's attribute k{i} has the common type k{i}.
      shape("common_types", "types", Outcome::Accepted, doubling(256, kMostEntries),
            [](std::size_t count) {
              const auto type_name = [](std::size_t i) { return R"({"type":"k)" + std::to_string(i) + R"("})"; };
              const auto record = [](std::size_t) { return R"({"type":"Record","attributes":{"x":{"type":"Long"}}})"; };
              return schema_of(object_of(count, record),
                               R"({"E":{"shape":{"type":"Record","attributes":)" + object_of(count, type_name) + "}}}",
                               "{}");
            }),
      // k{i} names k{i+1}, the last Long: declared head first, so the whole
      // chain is pending at once when k0 is resolved.
      shape("common_type_chain", "types", Outcome::Accepted, doubling(256, kMostEntries),
            [](std::size_t count) {
              const auto alias = [count](std::size_t i) {
                return i + 1 == count ? std::string(R"({"type":"Long"})")
                                      : R"({"type":"k)" + std::to_string(i + 1) + R"("})";
              };
              return schema_of(object_of(count, alias), R"({"E":{"shape":{"type":"Record","attributes":{"top":{"type":"k0"}}}}})",
                               "{}");
            }),
      // k{i} is a record of two k{i-1}: written out, the type doubles with
      // each level, so it must never be.
      shape("common_type_doubling", "depth", Outcome::Accepted, depths(kDeepestType),
            [](std::size_t depth) {
              const auto level = [](std::size_t i) {
                if (i == 0) return std::string(R"({"type":"Long"})");
                const std::string below = R"({"type":"k)" + std::to_string(i - 1) + R"("})";
                return R"({"type":"Record","attributes":{"a":)" + below + R"(,"b":)" + below + "}}";
              };
              return schema_of(object_of(depth, level),
                               R"({"E":{"shape":{"type":"Record","attributes":{"top":{"type":"k)" +
                                   std::to_string(depth - 1) + R"("}}}}})",
                               "{}");
            }),
      // Namespace k{i}'s type E is a member of k{i+1}::E.
      shape("namespaces", "namespaces", Outcome::Accepted, doubling(256, kMostEntries),
            [](std::size_t count) {
              return "{" + joined(count, ",", [count](std::size_t i) {
                       const std::string parent = "k" + std::to_string((i + 1) % count) + "::E";
                       return "\"k" + std::to_string(i) + R"(":{"entityTypes":{"E":{"memberOfTypes":[")" + parent +
                              R"("]}},"actions":{"act":{"appliesTo":{"principalTypes":["E"],"resourceTypes":[")" +
                              parent + R"("]}}}})";
                     }) + "}";
            }),
      // One action for many principal and resource types.
      shape("applies_to_types", "types", Outcome::Accepted, doubling(256, kMostEntries),
            [](std::size_t count) {
              const std::string types =
                  "[" + joined(count, ",", [](std::size_t i) { return "\"k" + std::to_string(i) + "\""; }) + "]";
              return schema_of("{}", object_of_size([](std::size_t) { return std::string("{}"); })(count),
                               R"({"act":{"appliesTo":{"principalTypes":)" + types + R"(,"resourceTypes":)" + types +
                                   "}}}");
            }),
      shape("long_names", "bytes", Outcome::Accepted, doubling(1 << 16, kMostBytes),
            [](std::size_t bytes) {
              const std::string name = long_identifier(bytes);
              return R"({")" + name + R"(":{"entityTypes":{")" + name + R"(":{"memberOfTypes":[")" + name +
                     R"("]}},"actions":{")" + name + R"(":{}}}})";
            }),
  };
}

// --- The policy text reader ---------------------------------------------------

std::string permit_when(std::string_view condition) {
  return "permit(principal, action, resource) when { " + std::string(condition) + " };\n";
}

// (((...(inner)...))) with depth parentheses.
std::string parenthesized(std::size_t depth, std::string_view inner) {
  return std::string(depth, '(') + std::string(inner) + std::string(depth, ')');
}

// {a: {a: ... inner ...}} with depth record literals.
std::string record_literals(std::size_t depth, std::string_view inner) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += "{a: ";
  text += inner;
  text.append(depth, '}');
  return text;
}

// kNestCopies policies, each comparing one nest with the context, the last
// nest ending in last_inner.
TextOf nested_policies(std::string inner, std::string last_inner, std::string (*nest)(std::size_t, std::string_view)) {
  return [=](std::size_t depth) {
    return joined(kNestCopies, "", [&](std::size_t i) {
      return permit_when(nest(depth, i + 1 == kNestCopies ? last_inner : inner) + " == context.x");
    });
  };
}

// One policy whose condition is condition_of(size).
TextOf permit_when_of(TextOf condition_of) {
  return [condition_of = std::move(condition_of)](std::size_t size) { return permit_when(condition_of(size)); };
}

std::vector<Shape> policy_text_shapes() {
  const ReaderShapes shape{"cedar_policies",
                           accepting([](const std::string& text) { return PolicySet::parse(text); })};
  constexpr std::size_t kDeepest = 192;  // ParseOptions::max_nesting is 256
  const std::string decimal = R"(decimal("1.5"))";
  return {
      shape("paren_depth_ok", "depth", Outcome::Accepted, depths(kDeepest),
            nested_policies("context.a + 1", "context.a + 1", parenthesized)),
      shape("paren_depth_syntax_error", "depth", Outcome::Refused, depths(kDeepest),
            nested_policies("context.a + 1", "context.a +", parenthesized)),
      shape("record_depth_ok", "depth", Outcome::Accepted, depths(kDeepest),
            nested_policies(decimal, decimal, record_literals)),
      shape("record_depth_duplicate_key", "depth", Outcome::Refused, depths(kDeepest),
            nested_policies(decimal, "{b: 1, b: 2}", record_literals)),
      shape("policies", "policies", Outcome::Accepted, doubling(256, kMostEntries),
            [](std::size_t count) {
              return joined(count, "", [](std::size_t i) {
                return "permit(principal == User::\"u" + std::to_string(i) +
                       "\", action == Action::\"read\", resource in Folder::\"f" + std::to_string(i % 97) +
                       "\") when { context.attr" + std::to_string(i) + " == " + std::to_string(i) + " };\n";
              });
            }),
      shape("annotations", "annotations", Outcome::Accepted, doubling(1024, kMostItems),
            [](std::size_t count) {
              return joined(count, "\n", [](std::size_t i) { return "@note" + std::to_string(i) + "(\"v\")"; }) +
                     "\npermit(principal, action, resource);";
            }),
      shape("when_clauses", "clauses", Outcome::Accepted, doubling(1024, kMostItems),
            [](std::size_t count) {
              return "permit(principal, action, resource)" + joined(count, "", [](std::size_t i) {
                       return " when { context.attr" + std::to_string(i) + " == " + std::to_string(i) + " }";
                     }) + ";";
            }),
      shape("and_chain", "conditions", Outcome::Accepted, doubling(1024, kMostItems),
            permit_when_of([](std::size_t count) {
              return joined(count, " && ", [](std::size_t i) {
                return "context.attr" + std::to_string(i) + " == " + std::to_string(i);
              });
            })),
      shape("record_literal_keys", "keys", Outcome::Accepted, doubling(1024, kMostItems),
            permit_when_of([](std::size_t count) {
              const auto entry = [](std::size_t i) { return "k" + std::to_string(i) + ": " + number_item(i); };
              return "{" + joined(count, ", ", entry) + "} == context.r";
            })),
      shape("set_literal", "elements", Outcome::Accepted, doubling(1024, kMostItems),
            permit_when_of([](std::size_t count) {
              return "[" + joined(count, ", ", string_item) + "].contains(context.s)";
            })),
      shape("long_identifier", "bytes", Outcome::Accepted, doubling(1 << 16, kMostBytes),
            permit_when_of([](std::size_t bytes) { return "context." + long_identifier(bytes) + " == 1"; })),
      shape("namespaced_type", "namespaces", Outcome::Accepted, doubling(1024, kMostItems),
            [](std::size_t parts) {
              const std::string type = namespaced_type(parts);
              return "permit(principal == " + type + "::\"p\", action, resource is " + type + ") when { principal in " +
                     type + "::\"g\" };";
            }),
      shape("long_string", "bytes", Outcome::Accepted, doubling(1 << 16, kMostBytes),
            permit_when_of([](std::size_t bytes) { return "context.s == \"" + std::string(bytes, 'x') + "\""; })),
      shape("long_escapes", "bytes", Outcome::Accepted, doubling(1 << 16, kMostBytes),
            permit_when_of([](std::size_t bytes) { return "context.s == " + escaped_cedar_string(bytes); })),
      shape("like_stars", "stars", Outcome::Accepted, doubling(1024, kMostItems),
            permit_when_of([](std::size_t stars) {
              return "context.s like \"" + joined(stars, "", [](std::size_t) { return "*a"; }) + "\"";
            })),
  };
}

// --- Deciding, with one store reused across requests ------------------------------

// A shape deciding one request: world(size) gives the policies' text and the
// entities; the store is reused from run to run, as the service reuses one
// across requests. Accepted when the decision is Allow without errors.
struct World {
  std::string policies{};
  std::vector<Entity> entities{};
  std::string context_json = "{}";
};

Shape deciding_shape(std::string name, std::string unit, std::vector<std::size_t> sizes,
                     std::function<World(std::size_t)> world_of) {
  return Shape{.name = std::move(name),
               .size_unit = std::move(unit),
               .expected = Outcome::Accepted,
               .sizes = std::move(sizes),
               .make = [world_of = std::move(world_of)](std::size_t size) {
                 World world = world_of(size);
                 struct Built {
                   PolicySet policies;
                   Entities entities;
                   Request request;
                 };
                 auto built = std::make_shared<const Built>(
                     Built{made(PolicySet::parse(world.policies), "policies"),
                           made(Entities::make(std::move(world.entities)), "entities"),
                           made(Request::make(uid("User", "u"), uid("Action", "read"), uid("Doc", "d"),
                                              made(context_from_json(world.context_json), "context")),
                                "request")});
                 return Trial{.prepare = {}, .run = [built] {
                                const Response response =
                                    is_authorized(built->request, built->policies, built->entities);
                                return response.errors.empty() && response.decision == Decision::Allow;
                              }};
               }};
}

std::string group(std::size_t i) { return "Group::\"g" + std::to_string(i) + "\""; }

// g0 -> g1 -> ... -> g{count-1}: each group's parent is the next.
std::vector<Entity> group_chain(std::size_t count) {
  std::vector<Entity> groups;
  for (std::size_t i = 0; i < count; ++i) {
    std::vector<EntityUid> parents;
    if (i + 1 < count) parents.push_back(uid("Group", "g" + std::to_string(i + 1)));
    groups.emplace_back(uid("Group", "g" + std::to_string(i)), Record(), std::move(parents));
  }
  return groups;
}

std::vector<Shape> hierarchy_shapes() {
  return {
      // A question per policy about a different group of a deep chain, each
      // answered two levels up: past the store's bound on kept ancestor
      // sets, each question must cost what it walks, not the chain above it.
      deciding_shape("cedar_hierarchy.chain_in_near", "depth", doubling(512, kMostEntries),
                     [](std::size_t depth) {
                       return World{.policies = joined(depth / 8, "",
                                                       [](std::size_t q) {
                                                         return permit_when(group(8 * q) + " in " + group(8 * q + 2));
                                                       }),
                                    .entities = group_chain(depth)};
                     }),
      // 200 questions about different groups of a chain, all about its top.
      deciding_shape("cedar_hierarchy.chain_in_top_200", "depth", doubling(512, kMostEntries),
                     [](std::size_t depth) {
                       return World{.policies = joined(200, "",
                                                       [depth](std::size_t q) {
                                                         return permit_when(group(q * (depth / 200)) + " in " +
                                                                            group(depth - 1));
                                                       }),
                                    .entities = group_chain(depth)};
                     }),
      // One group with many members; a question per policy about a different member.
      deciding_shape("cedar_hierarchy.wide_group", "members", doubling(512, kMostEntries),
                     [](std::size_t members) {
                       std::vector<Entity> entities{Entity(uid("Group", "root"), Record(), {})};
                       for (std::size_t i = 0; i < members; ++i) {
                         entities.emplace_back(uid("Group", "g" + std::to_string(i)), Record(),
                                               std::vector<EntityUid>{uid("Group", "root")});
                       }
                       return World{.policies = joined(members / 8, "",
                                                       [](std::size_t q) {
                                                         return permit_when(group(8 * q) + " in Group::\"root\"");
                                                       }),
                                    .entities = std::move(entities)};
                     }),
      // The principal in many groups; a policy per eighth group.
      deciding_shape("cedar_hierarchy.principal_in_groups", "groups", doubling(512, kMostEntries),
                     [](std::size_t count) {
                       std::vector<EntityUid> groups;
                       for (std::size_t i = 0; i < count; ++i) groups.push_back(uid("Group", "g" + std::to_string(i)));
                       return World{.policies = joined(count / 8, "",
                                                       [](std::size_t q) {
                                                         return "permit(principal in " + group(8 * q) +
                                                                ", action, resource);\n";
                                                       }),
                                    .entities = {Entity(uid("User", "u"), Record(), std::move(groups))}};
                     }),
  };
}

std::vector<Shape> evaluation_shapes() {
  const auto element = [](std::size_t i) { return "\"e" + std::to_string(i) + "\""; };
  return {
      // A pattern of many wildcards against a text that almost matches it:
      // its last part matches the text's end, so only a pass over the text
      // can tell.
      deciding_shape("cedar_evaluate.like_stars", "bytes", doubling(1024, kMostBytes),
                     [](std::size_t bytes) {
                       const std::string pattern =
                           joined(bytes / 16, "", [](std::size_t) { return "*a"; }) + "*c*b";
                       return World{.policies = permit_when("!(context.s like \"" + pattern + "\")"),
                                    .context_json = R"({"s":")" + std::string(bytes, 'a') + "b\"}"};
                     }),
      deciding_shape("cedar_evaluate.like_long_text", "bytes", doubling(1 << 16, kMostBytes),
                     [](std::size_t bytes) {
                       return World{.policies = permit_when("!(context.s like \"ab*ba*abc\")"),
                                    .context_json = R"({"s":"ab)" + std::string(bytes, 'a') + "abc\"}"};
                     }),
      // `in` a set of many groups, the principal in every eighth.
      deciding_shape("cedar_evaluate.in_set", "groups", doubling(1024, kMostEntries),
                     [](std::size_t count) {
                       std::vector<EntityUid> groups;
                       for (std::size_t i = 0; i < count; i += 8) {
                         groups.push_back(uid("Group", "g" + std::to_string(i)));
                       }
                       return World{.policies = permit_when("principal in [" + joined(count, ", ", group) + "]"),
                                    .entities = {Entity(uid("User", "u"), Record(), std::move(groups))}};
                     }),
      deciding_shape("cedar_evaluate.set_contains_all", "elements", doubling(1024, kMostItems),
                     [element](std::size_t count) {
                       return World{.policies = permit_when("context.s.containsAll(context.t)"),
                                    .context_json = R"({"s":[)" + joined(count, ",", element) + R"(],"t":[)" +
                                                    joined(count / 2, ",",
                                                           [&](std::size_t i) { return element(2 * i); }) +
                                                    "]}"};
                     }),
      deciding_shape("cedar_evaluate.record_equality", "keys", doubling(1024, kMostItems),
                     [](std::size_t count) {
                       const std::string record = object_of(count, number_item);
                       return World{.policies = permit_when("context.r == context.s"),
                                    .context_json = R"({"r":)" + record + R"(,"s":)" + record + "}"};
                     }),
  };
}

// --- Inputs chosen against the engine's tables and matchers ---------------------

// Eight-byte ids of printable ASCII (no quote or backslash) that all fall in
// one slot of a 2^16-slot table under the fixed uid hash the engine once
// used (type hash ^ (short_text_hash(id) + ...), whose low 16 bits then
// depend on the id's hash's alone): what an attacker would send against a
// fixed hash. Found by inverting that hash (a bijection of the eight bytes)
// from outputs with the chosen low bits; computed once, in order.
const std::vector<std::string>& colliding_ids(std::size_t count) {
  static std::vector<std::string> ids;
  static std::uint64_t state = 20261215;
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
  std::uint64_t inverse = kMultiplier;  // Newton's iteration for the inverse modulo 2^64
  for (int i = 0; i < 6; ++i) inverse *= 2 - kMultiplier * inverse;
  while (ids.size() < count) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // The fixed hash's last steps, backwards: out = h ^ (h >> 32) with
    // low16(out) == 0, h = mixed * M, mixed = x ^ (x >> 29), x = (id ^ 8M) * M.
    std::uint64_t h = state & ~std::uint64_t{0xFFFF};
    h |= (h >> 32) & 0xFFFF;
    const std::uint64_t mixed = h * inverse;
    const std::uint64_t x = mixed ^ (mixed >> 29) ^ (mixed >> 58);
    const std::uint64_t word = (x * inverse) ^ (8 * kMultiplier);
    std::string id(8, ' ');
    bool printable = true;
    for (std::size_t i = 0; i < 8; ++i) {
      const auto byte = static_cast<char>(word >> (8 * i));
      printable = printable && byte >= ' ' && byte <= '~' && byte != '"' && byte != '\\';
      id[i] = byte;
    }
    if (printable) ids.push_back(std::move(id));
  }
  return ids;
}

// Eight-byte ids that a caller would send without thought: the twin of the above.
std::string plain_id(std::size_t i) {
  std::string id = "id" + std::to_string(i);
  return id + std::string(8 - id.size(), '_');
}

// A store of count entities E::"<id_of(i)>", each in one of 64 groups.
TextOf entities_named(std::function<std::string(std::size_t)> id_of) {
  return [id_of = std::move(id_of)](std::size_t count) {
    return "[" + joined(count, ",", [&](std::size_t i) { return entity_json(id_of(i), "{}", group_parent(i)); }) +
           "]";
  };
}

// Groups in `levels` levels of 64, each group in each_in groups of the level above.
std::vector<Entity> layered_groups(std::size_t count, std::size_t each_in) {
  constexpr std::size_t kWidth = 64;
  std::vector<Entity> groups;
  for (std::size_t i = 0; i < count; ++i) {
    std::vector<EntityUid> parents;
    const std::size_t above = (i / kWidth + 1) * kWidth;
    for (std::size_t k = 0; above < count && k < each_in; ++k) {
      parents.push_back(uid("Group", "g" + std::to_string(above + (i + 7 * k) % kWidth)));
    }
    groups.emplace_back(uid("Group", "g" + std::to_string(i)), Record(), std::move(parents));
  }
  return groups;
}

std::vector<Shape> chosen_input_shapes() {
  const ReaderShapes entities{"cedar_entities", kReadEntities};
  std::vector<Shape> shapes = {
      // Ids crowding one slot of a fixed hash, and their plain twins.
      entities("colliding_ids", "entities", Outcome::Accepted, doubling(1024, 4 * kMostEntries),
               entities_named([](std::size_t i) { return colliding_ids(i + 1)[i]; })),
      entities("plain_ids", "entities", Outcome::Accepted, doubling(1024, 4 * kMostEntries),
               entities_named(plain_id)),
      // A question per policy about a different member of one group, all
      // named by colliding ids.
      deciding_shape("cedar_hierarchy.colliding_ids_in_group", "members", doubling(512, kMostEntries),
                     [](std::size_t members) {
                       const std::vector<std::string>& ids = colliding_ids(members);
                       std::vector<Entity> entities{Entity(uid("Group", "root"), Record(), {})};
                       for (std::size_t i = 0; i < members; ++i) {
                         entities.emplace_back(uid("Group", ids[i]), Record(),
                                               std::vector<EntityUid>{uid("Group", "root")});
                       }
                       return World{.policies = joined(members / 8, "",
                                                       [&](std::size_t q) {
                                                         return permit_when("Group::\"" + ids[8 * q] +
                                                                            "\" in Group::\"root\"");
                                                       }),
                                    .entities = std::move(entities)};
                     }),
      // A chain whose every other member also sits in two top groups: a
      // question per policy, two levels up or about a top group in turn.
      deciding_shape("cedar_hierarchy.chain_sharing_groups", "depth", doubling(512, kMostEntries),
                     [](std::size_t depth) {
                       std::vector<Entity> groups = group_chain(depth);
                       for (std::size_t i = 0; i < depth; i += 2) {
                         std::vector<EntityUid> parents(groups[i].parents().begin(), groups[i].parents().end());
                         parents.push_back(uid("Group", "top_a"));
                         parents.push_back(uid("Group", "top_b"));
                         groups[i] = Entity(groups[i].uid(), Record(), std::move(parents));
                       }
                       groups.emplace_back(uid("Group", "top_a"), Record(), std::vector<EntityUid>{});
                       groups.emplace_back(uid("Group", "top_b"), Record(), std::vector<EntityUid>{});
                       return World{.policies = joined(depth / 8, "",
                                                       [](std::size_t q) {
                                                         return permit_when(q % 2 == 0 ? group(8 * q + 1) + " in " +
                                                                                             group(8 * q + 3)
                                                                                       : group(8 * q) +
                                                                                             " in Group::\"top_b\"");
                                                       }),
                                    .entities = std::move(groups)};
                     }),
      // A long literal segment that almost matches at every position of the text.
      deciding_shape("cedar_evaluate.like_long_segment", "bytes", doubling(1 << 14, kMostBytes),
                     [](std::size_t bytes) {
                       return World{.policies = permit_when("!(context.s like \"*" + std::string(bytes / 2 - 1, 'a') +
                                                            "b*\")"),
                                    .context_json = R"({"s":")" + std::string(bytes, 'a') + "\"}"};
                     }),
  };
  // Groups each in K groups of the level above; a question per policy about
  // a group three levels up, the questions of a reused store. The groups stop
  // at half the usual store: 8,192 groups of 15 or 30 parents hold 2 to 4 MiB
  // of parent uids, and each question's random reads into them then miss the
  // caches (a linear index measured 2.2x per doubling up to 4,096 groups, then
  // 3.7 to 5.6x to 8,192 on this machine, as the plain hierarchy shapes do there).
  for (const std::size_t each_in : {2, 15, 30}) {
    shapes.push_back(deciding_shape(
        "cedar_hierarchy.layered_in_" + std::to_string(each_in), "groups", doubling(512, kMostEntries / 2),
        [each_in](std::size_t count) {
          return World{.policies = joined(count / 8, "",
                                          [count](std::size_t q) {
                                            const std::size_t member = 8 * q;
                                            return permit_when(group(member) + " in " +
                                                               group(std::min(count - 1, member + 3 * 64)) + " || " +
                                                               group(member) + " in " + group(member));
                                          }),
                       .entities = layered_groups(count, each_in)};
        }));
  }
  return shapes;
}

// A standing request after `size` cycles that each add a permit reading a
// context name of its own to a Cedar policy set, decide a request holding
// that name (which numbers its attribute path) and remove the permit: the
// cycles keep no memory (churn), and the standing request costs what it did.
std::vector<Shape> churn_shapes() {
  return {Shape{.name = "cedar_churn.standing_request",
                .size_unit = "cycles",
                .expected = Outcome::Accepted,
                .sizes = doubling(1024, 1 << 15),
                .make =
                    [](std::size_t cycles) {
                      auto policies = std::make_shared<PolicySet>(
                          made(PolicySet::parse(permit_when("context.risk < 50") + permit_when("context.a.b")),
                               "policies"));
                      const auto request_with = [](const std::string& context) {
                        return made(Request::make(uid("User", "u"), uid("Action", "read"), uid("Doc", "d"),
                                                  made(context_from_json(context), "context")),
                                    "request");
                      };
                      const Entities entities;
                      churn(cycles, [&](std::size_t i) {
                        const std::string name = "churn_" + std::to_string(i);
                        const std::string text = "permit(principal, action, resource) when { context." + name + " };";
                        if (!policies->add(made(parse_policy(name, text), "policy"))) {
                          throw std::runtime_error("a churned policy was refused");
                        }
                        (void)is_authorized(request_with("{\"" + name + "\":true}"), *policies, entities);
                        made(policies->remove(name), "removed policy");
                      });
                      auto request = std::make_shared<const Request>(request_with(R"({"risk":10,"a":{"b":true}})"));
                      return Trial{.prepare = {}, .run = [policies, request] {
                                     return is_authorized(*request, *policies, Entities()).decision == Decision::Allow;
                                   }};
                    },
                .max_growth = kChurnGrowth}};
}

}  // namespace

std::vector<Shape> cedar_shapes() {
  std::vector<Shape> shapes;
  for (auto part : {value_reader_shapes, schema_directed_shapes, schema_shapes, policy_text_shapes, hierarchy_shapes,
                    evaluation_shapes, churn_shapes, chosen_input_shapes}) {
    for (Shape& shape : part()) shapes.push_back(std::move(shape));
  }
  return shapes;
}

}  // namespace halvern::growth
