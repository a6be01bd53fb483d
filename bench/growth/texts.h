// Builders of the adversarial input texts the growth shapes feed the readers:
// plain ones, and TextOf ones that make a size's text, for the shape tables.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace halvern::growth {

// Makes the input text of one size.
using TextOf = std::function<std::string(std::size_t size)>;

// item(0), item(1), ... item(count - 1), joined by separator.
template <typename Item>
std::string joined(std::size_t count, std::string_view separator, Item item) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += separator;
    text += item(i);
  }
  return text;
}

// {"a":{"a":...{"a":leaf}...}} with depth objects.
inline std::string nested_objects(std::size_t depth, std::string_view leaf) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += "{\"a\":";
  text += leaf;
  text.append(depth, '}');
  return text;
}

// [[...[leaf]...]] with depth arrays.
inline std::string nested_arrays(std::size_t depth, std::string_view leaf) {
  return std::string(depth, '[') + std::string(leaf) + std::string(depth, ']');
}

// A JSON object of `copies` members "n0", "n1", ..., each nest(depth, leaf)
// but the last, which ends in last_leaf. Depth shapes pad their one nest so:
// the reader's cost per level is then measured over enough levels to time it,
// and a failure at the bottom of the last nest comes after all the others.
template <typename Nest>
std::string nests(std::size_t copies, std::size_t depth, std::string_view leaf, std::string_view last_leaf,
                  Nest nest) {
  return "{" +
         joined(copies, ",",
                [&](std::size_t i) {
                  return "\"n" + std::to_string(i) + "\":" + nest(depth, i + 1 == copies ? last_leaf : leaf);
                }) +
         "}";
}

// A JSON object of count members "k0": item(0), ...
template <typename Item>
std::string object_of(std::size_t count, Item item) {
  return "{" + joined(count, ",", [&](std::size_t i) { return "\"k" + std::to_string(i) + "\":" + item(i); }) + "}";
}

// A JSON string of `bytes` plain letters.
inline std::string long_json_string(std::size_t bytes) { return "\"" + std::string(bytes, 'x') + "\""; }

// A JSON string of about `bytes` bytes of escapes (\u00e9, \n, \", \\, a surrogate pair).
inline std::string escaped_json_string(std::size_t bytes) {
  static constexpr std::string_view kEscapes[] = {"\\u00e9", "\\n", "\\\"", "\\\\", "\\ud83d\\ude00"};
  std::string text = "\"";
  for (std::size_t i = 0; text.size() < bytes + 1; ++i) text += kEscapes[i % std::size(kEscapes)];
  return text + "\"";
}

// A Cedar string literal of about `bytes` bytes of escapes (\u{e9}, \n, \", \\, \u{1f600}).
inline std::string escaped_cedar_string(std::size_t bytes) {
  static constexpr std::string_view kEscapes[] = {"\\u{e9}", "\\n", "\\\"", "\\\\", "\\u{1f600}"};
  std::string text = "\"";
  for (std::size_t i = 0; text.size() < bytes + 1; ++i) text += kEscapes[i % std::size(kEscapes)];
  return text + "\"";
}

// An identifier of `bytes` characters.
inline std::string long_identifier(std::size_t bytes) { return "a" + std::string(bytes - 1, 'b'); }

// --- Texts of a size -------------------------------------------------------------

// prefix + inner(size) + suffix.
inline TextOf wrapped(std::string prefix, TextOf inner, std::string suffix) {
  return [prefix = std::move(prefix), inner = std::move(inner), suffix = std::move(suffix)](std::size_t size) {
    return prefix + inner(size) + suffix;
  };
}

// A JSON object {"<member>": inner(size)}.
inline TextOf member(std::string_view name, TextOf inner) {
  return wrapped("{\"" + std::string(name) + "\":", std::move(inner), "}");
}

// A JSON object of the given members (their text, without braces) and one
// more, "<name>": value(size).
inline TextOf object_with(std::string_view members, std::string_view name, TextOf value) {
  return wrapped("{" + std::string(members) + ",\"" + std::string(name) + "\":", std::move(value), "}");
}

// Depth shapes: `copies` nested objects (or arrays) of the size's depth, the
// last ending in last_leaf (see nests).
inline TextOf object_nests(std::size_t copies, std::string leaf, std::string last_leaf) {
  return [=](std::size_t depth) { return nests(copies, depth, leaf, last_leaf, nested_objects); };
}
inline TextOf array_nests(std::size_t copies, std::string leaf, std::string last_leaf) {
  return [=](std::size_t depth) { return nests(copies, depth, leaf, last_leaf, nested_arrays); };
}

// Width shapes: an object of size members "k{i}": item(i) (object_of), an
// object that gives the one member "a" size times, an array of size items.
inline TextOf object_of_size(std::function<std::string(std::size_t)> item) {
  return [item = std::move(item)](std::size_t count) { return object_of(count, item); };
}
inline TextOf repeated_member() {
  return [](std::size_t repeats) {
    return "{" + joined(repeats, ",", [](std::size_t i) { return "\"a\":" + std::to_string(i); }) + "}";
  };
}
inline TextOf array_of_size(std::function<std::string(std::size_t)> item) {
  return [item = std::move(item)](std::size_t count) { return "[" + joined(count, ",", item) + "]"; };
}

// Length shapes: one string of size bytes, plain or all escapes, and an
// object whose one key is that long.
inline TextOf long_string() { return long_json_string; }
inline TextOf escaped_string() { return escaped_json_string; }
inline TextOf long_key() {
  return [](std::size_t bytes) { return "{" + long_json_string(bytes) + ":1}"; };
}

// Item builders for the width shapes.
inline std::string number_item(std::size_t i) { return std::to_string(i); }
inline std::string string_item(std::size_t i) { return "\"v" + std::to_string(i) + "\""; }

}  // namespace halvern::growth
