// The fast path of parse(): simdjson validates the text and lays it out on
// its tape (SIMD scanning, UTF-8 and number checks; json_tape.h), and the
// Value is built from the tape with every container allocated once at its
// final size.
//
// simdjson accepts exactly the texts our reader accepts, with two kinds of
// exceptions, both sent back to our reader: texts simdjson refuses but we
// read (integers beyond 64 bits, which we read as doubles), and one value it
// reads differently: "-0", the integer 0 there and the double -0.0 here, so
// a text with an integer 0 that may have been written "-0" is left to our
// reader. Nesting is counted here against our limit. Everything our reader
// refuses, simdjson refuses too, so error texts and positions always come
// from our reader.
//
// Tests: tests/platform/json_fast_read_test.cc (agreement with our reader).
#include "platform/internal/json_fast_read.h"

#include <simdjson.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>

#include "platform/internal/json_keys.h"
#include "platform/internal/json_walk.h"
#include "platform/internal/simd.h"
#include "platform/thread_kept.h"

namespace halvern::json::internal {
namespace {

namespace dom = simdjson::dom;

constexpr bool is_number_continuation(char c) { return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E'; }

// Whether the '-' at `i` starts the number -0 (no fraction, no exponent).
bool is_negative_zero_at(std::string_view text, std::size_t i) {
  return i + 1 < text.size() && text[i + 1] == '0' && (i + 2 == text.size() || !is_number_continuation(text[i + 2]));
}

}  // namespace

bool may_hold_negative_zero(std::string_view text) {
  const char* data = text.data();
  std::size_t i = 0;
  for (; i + 16 <= text.size(); i += 16) {
    for (unsigned minus = simd::mask(simd::equal(simd::load(data + i), simd::splat('-'))); minus != 0;
         minus &= minus - 1) {
      if (is_negative_zero_at(text, i + static_cast<std::size_t>(std::countr_zero(minus)))) return true;
    }
  }
  for (; i < text.size(); ++i) {
    if (data[i] == '-' && is_negative_zero_at(text, i)) return true;
  }
  return false;
}

namespace {

static_assert(simdjson::SIMDJSON_VERSION_MAJOR == 3, "check the tape layout (json_tape.h) of this simdjson release");

class TapeBuilder {
 public:
  TapeBuilder(const Tape& tape, std::size_t max_depth, RootKeys root_keys)
      : tape_(tape), max_depth_(max_depth), root_keys_(root_keys) {}

  // The value, or nullopt when a container would open level max_depth (or,
  // as asked, when the root object repeats a key).
  std::optional<Value> run() {
    Value root;
    Open top{nullptr, false, {}};  // the innermost open container
    for (std::size_t at = 1;;) {
      char type = tape_.type(at);
      if (type == ']' || type == '}') {
        if (type == '}' && (top.keys.shared() || top.container->as_object().size() > Object::kIndexedSize)) {
          // Folds repeated keys: fewer members left means a key repeated.
          Object& object = top.container->as_object();
          const std::size_t members = object.size();
          ValueAccess::settle_appended_entries(object);
          if (open_.empty() && root_keys_ == RootKeys::Refuse && object.size() != members) return std::nullopt;
        }
        if (open_.empty()) return root;
        top = open_.back();
        open_.pop();
        ++at;
        continue;
      }
      Value* slot = &root;
      if (top.object) {
        const std::string_view key = tape_.string_at(at);
        top.keys.add(key);
        std::vector<Object::Entry>& entries = ValueAccess::entries(top.container->as_object());
        slot = &entries.emplace_back(std::piecewise_construct, std::forward_as_tuple(key), std::tuple<>()).second;
        type = tape_.type(++at);
      } else if (top.container != nullptr) {
        slot = &top.container->as_array().emplace_back();
      }
      // The slot is null: it holds nothing, so a value may be made over it.
      switch (type) {
        case '"': std::construct_at(slot, tape_.string_at(at)); break;
        case 'l': {
          const std::int64_t value = tape_.signed_at(at);
          value >= 0 ? std::construct_at(slot, static_cast<std::uint64_t>(value)) : std::construct_at(slot, value);
          saw_integer_zero_ = saw_integer_zero_ || value == 0;
          break;
        }
        case 'u': std::construct_at(slot, tape_.unsigned_at(at)); break;
        case 'd': std::construct_at(slot, tape_.double_at(at)); break;
        case 't': std::construct_at(slot, true); break;
        case 'f': std::construct_at(slot, false); break;
        case '[':
        case '{': {
          if (open_.size() + (top.container != nullptr ? 1 : 0) + 1 >= max_depth_) return std::nullopt;
          const std::size_t count = tape_.stored_count(at);
          if (type == '{') {
            std::construct_at(slot, Object())->as_object().reserve(count);
          } else {
            std::construct_at(slot, Array())->as_array().reserve(count);
          }
          if (top.container != nullptr) open_.push(top);
          top = {slot, type == '{', {}};
          ++at;
          continue;
        }
        default: break;  // 'n': the slot is null already
      }
      if (top.container == nullptr) return root;  // a scalar text
      at = tape_.next(at);
    }
  }

  // Whether an integer read was zero: it may have been written "-0".
  [[nodiscard]] bool saw_integer_zero() const { return saw_integer_zero_; }

 private:
  // An object is settled (json_value.h) only when two of its keys share a
  // fingerprint (json_keys.h), so that they may repeat, or when it is large
  // enough to need its index: most objects are complete as appended.
  struct Open {
    Value* container;
    bool object;
    KeyFingerprints keys;  // objects: of the keys so far
  };

  const Tape tape_;
  std::size_t max_depth_;
  RootKeys root_keys_;
  // The open containers around the innermost one, outermost first.
  // Children are appended to a container only while it is innermost, so a
  // pointer to it stays valid while it is open, whatever its own parent did
  // before. Each child is appended null, then made where it stands.
  SmallStack<Open, kWalkStackSize> open_;
  bool saw_integer_zero_ = false;
};

thread_local ThreadKept<dom::parser> thread_parser(kRetainedCapacity);

}  // namespace

ParserLease::ParserLease() : parser_(thread_parser.lend()) {
  if (parser_ != nullptr) return;
  own_ = std::make_unique<dom::parser>();
  parser_ = own_.get();
}

ParserLease::~ParserLease() {
  if (!own_) thread_parser.give_back();
}

std::optional<Tape> read_tape(ParserLease& lease, std::string_view text) {
  // An empty text is never JSON (the pull reader words the error), and its
  // data may be null, which the parser would hand to memcpy.
  if (text.empty()) return std::nullopt;
  dom::parser& parser = lease.parser();
  // The parser copies the text into its padded buffer.
  if (parser.parse(text.data(), text.size()).error()) return std::nullopt;
  return Tape{parser.doc.tape.get(), parser.doc.string_buf.get()};
}

std::optional<Value> read_validated(std::string_view text, std::size_t max_depth, RootKeys root_keys) {
  ParserLease lease;
  const std::optional<Tape> tape = read_tape(lease, text);
  if (!tape) return std::nullopt;
  TapeBuilder builder(*tape, max_depth, root_keys);
  std::optional<Value> value = builder.run();
  if (value && builder.saw_integer_zero() && may_hold_negative_zero(text)) value.reset();
  return value;
}

}  // namespace halvern::json::internal
