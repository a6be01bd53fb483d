// Views over simdjson's tape (the layout json_fast_read.cc describes). Before
// a text is shown, one walk over its tape checks what parse() would see
// differently: nesting beyond the limit, an integer zero that may have been
// written "-0", and objects that repeat a key (parse() keeps one member per
// key). Keys are told apart by a one-bit fingerprint each (json_walk.h); only
// an object whose fingerprints collide has its keys compared.
//
// Tests: tests/platform/json_fast_read_test.cc (agreement with parse()).
#include "platform/json_view.h"

#include <simdjson.h>

#include <algorithm>
#include <vector>

#include "platform/internal/json_fast_read.h"
#include "platform/json_reader.h"
#include "platform/internal/json_walk.h"

namespace halvern::json {

std::size_t View::counted() const {
  std::size_t count = 0;
  const bool object = type() == '{';
  for (std::size_t at = at_ + 1; at < end(); ++count) {
    at = tape_->view(object ? at + 1 : at).next();
  }
  return count;
}

namespace detail {
namespace {

// Whether two members of the object share a key.
bool repeats_a_key(ObjectView object) {
  std::uint64_t fingerprints = 0;
  bool may_repeat = false;
  for (const auto& [key, value] : object) {
    const std::uint64_t fingerprint = key_fingerprint(key);
    may_repeat = may_repeat || (fingerprints & fingerprint) != 0;
    fingerprints |= fingerprint;
  }
  if (!may_repeat) return false;
  std::vector<std::string_view> keys;
  keys.reserve(object.size());
  for (const auto& [key, value] : object) keys.push_back(key);
  std::sort(keys.begin(), keys.end());
  return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
}

// Whether parse() would build the value the tape shows (see the top of the
// file). One pass over the words; each object's keys are checked when it opens.
bool shows_what_parse_builds(const Tape& tape, std::string_view text, std::size_t max_depth) {
  std::size_t depth = 0;
  bool saw_integer_zero = false;
  std::size_t at = 1;
  do {
    switch (static_cast<char>(tape.words[at] >> 56)) {
      case '{':
        if (repeats_a_key(tape.view(at).as_object())) return false;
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
        saw_integer_zero = saw_integer_zero || tape.words[at + 1] == 0;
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
  simdjson::dom::parser& parser = lease.parser();
  // The parser copies the text into its padded buffer.
  if (parser.parse(text.data(), text.size()).error()) return false;
  const Tape tape{parser.doc.tape.get(), parser.doc.string_buf.get()};
  if (!shows_what_parse_builds(tape, text, std::min(max_depth, kMaxSupportedDepth))) return false;
  read(context, tape.view(1));
  return true;
}

}  // namespace detail
}  // namespace halvern::json
