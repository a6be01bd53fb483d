// Views over simdjson's tape (json_tape.h). Before a text is shown, one walk
// over its tape checks what parse() would see differently: nesting beyond
// the limit, an integer zero that may have been written "-0", and objects
// that repeat a key (parse() keeps one member per key; json_keys.h).
//
// Tests: tests/platform/json_fast_read_test.cc (agreement with parse()).
#include "platform/json_view.h"

#include <algorithm>
#include <vector>

#include "platform/internal/json_fast_read.h"
#include "platform/internal/json_keys.h"
#include "platform/json_reader.h"

namespace halvern::json {

std::size_t View::counted() const {
  std::size_t count = 0;
  const bool object = type() == '{';
  for (View child = first_child(); child.at_ < end().at_; ++count) {
    child = (object ? child.first_child() : child).next();  // past a member's key and value
  }
  return count;
}

namespace internal {
namespace {

// Whether two members of the object at word `object` share a key
// (json_keys.h). Only an object in which two keys share a fingerprint is
// checked, its keys' words gathered first: the check compares a key with
// earlier ones by their place.
bool repeats_a_key(const Tape& tape, std::size_t object) {
  const std::size_t end = tape.end_of(object);
  KeyFingerprints fingerprints;
  std::size_t count = 0;
  for (std::size_t key = object + 1; key < end; key = tape.next(key + 1), ++count) fingerprints.add(tape.string_at(key));
  if (!fingerprints.shared()) return false;
  std::vector<std::size_t> keys;
  keys.reserve(count);
  for (std::size_t key = object + 1; key < end; key = tape.next(key + 1)) keys.push_back(key);
  return has_repeated_key(count, [&tape, &keys](std::size_t i) { return tape.string_at(keys[i]); });
}

// Whether parse() would build the value the tape shows (see the top of the
// file). One pass over the words; each object's keys are checked when it opens.
bool shows_what_parse_builds(const Tape& tape, std::string_view text, std::size_t max_depth) {
  std::size_t depth = 0;
  bool saw_integer_zero = false;
  std::size_t at = 1;
  do {
    switch (tape.type(at)) {
      case '{':
        if (repeats_a_key(tape, at)) return false;
        [[fallthrough]];
      case '[':
        if (++depth >= max_depth) return false;
        ++at;
        break;
      case '}':
      case ']':
        --depth;
        ++at;
        break;
      case 'l':
        saw_integer_zero = saw_integer_zero || tape.signed_at(at) == 0;
        at += 2;
        break;
      case 'u':
      case 'd': at += 2; break;
      default: ++at; break;  // a key, or a value of one word
    }
  } while (depth > 0);
  return !(saw_integer_zero && may_hold_negative_zero(text));
}

}  // namespace

bool read_view(std::string_view text, std::size_t max_depth, void* context, void (*read)(void*, View)) {
  ParserLease lease;
  const std::optional<Tape> tape = read_tape(lease, text);
  if (!tape || !shows_what_parse_builds(*tape, text, std::min(max_depth, kMaxSupportedDepth))) return false;
  read(context, View(&*tape, 1));
  return true;
}

}  // namespace internal
}  // namespace halvern::json
