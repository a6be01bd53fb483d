// The fast path of parse(): simdjson validates the text and lays it out on
// its tape (SIMD scanning, UTF-8 and number checks), and the Value is built
// from the tape with every container allocated once at its final size.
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

#include "platform/internal/json_walk.h"
#include "platform/internal/simd.h"

namespace halvern::json::detail {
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

// simdjson's tape, the DOM layout its documentation describes: one 64-bit
// word per value with the type in the top byte, in text order; a container
// opens with '[' or '{' (its child count in bits 32-55, saturating) and
// closes with ']' or '}'; an object's words alternate key and value; a
// string word holds the offset of [32-bit length][bytes] in the string
// buffer; a number's value is the next word. Words 0 and last are the root.
static_assert(simdjson::SIMDJSON_VERSION_MAJOR == 3, "check the tape layout of this simdjson release");

constexpr std::uint64_t kPayloadMask = 0x00FFFFFFFFFFFFFF;
constexpr std::uint64_t kCountMask = 0xFFFFFF;

class TapeBuilder {
 public:
  TapeBuilder(const dom::document& document, std::size_t max_depth, RootKeys root_keys)
      : tape_(document.tape.get()),
        strings_(document.string_buf.get()),
        max_depth_(max_depth),
        root_keys_(root_keys) {}

  // The value, or nullopt when a container would open level max_depth (or,
  // as asked, when the root object repeats a key).
  std::optional<Value> run() {
    Value root;
    Open top{nullptr, false, 0, false};  // the innermost open container
    for (std::size_t i = 1;;) {
      std::uint64_t word = tape_[i++];
      auto type = static_cast<char>(word >> 56);
      if (type == ']' || type == '}') {
        if (type == '}' && (top.repeated_key || top.container->as_object().size() > Object::kIndexedSize)) {
          Object& object = top.container->as_object();
          const std::size_t members = object.size();
          ValueAccess::settle_appended_entries(object);
          // Settling folds repeated keys: fewer members left means a key repeated.
          if (open_.empty() && root_keys_ == RootKeys::Refuse && object.size() != members) return std::nullopt;
        }
        if (open_.empty()) return root;
        top = open_.back();
        open_.pop();
        continue;
      }
      Value* slot = &root;
      if (top.object) {
        const std::string_view key = string_at(word);
        const std::uint64_t fingerprint = key_fingerprint(key);
        std::vector<Object::Entry>& entries = ValueAccess::entries(top.container->as_object());
        if ((top.fingerprints & fingerprint) != 0 && !top.repeated_key) top.repeated_key = repeats(entries, key);
        top.fingerprints |= fingerprint;
        slot = &entries.emplace_back(std::piecewise_construct, std::forward_as_tuple(key), std::tuple<>()).second;
        word = tape_[i++];
        type = static_cast<char>(word >> 56);
      } else if (top.container != nullptr) {
        slot = &top.container->as_array().emplace_back();
      }
      // The slot is null: it holds nothing, so a value may be made over it.
      switch (type) {
        case '"': std::construct_at(slot, string_at(word)); break;
        case 'l': {
          const auto value = static_cast<std::int64_t>(tape_[i++]);
          value >= 0 ? std::construct_at(slot, static_cast<std::uint64_t>(value)) : std::construct_at(slot, value);
          saw_integer_zero_ = saw_integer_zero_ || value == 0;
          break;
        }
        case 'u': std::construct_at(slot, tape_[i++]); break;
        case 'd': std::construct_at(slot, std::bit_cast<double>(tape_[i++])); break;
        case 't': std::construct_at(slot, true); break;
        case 'f': std::construct_at(slot, false); break;
        case '[':
        case '{': {
          if (open_.size() + (top.container != nullptr ? 1 : 0) + 1 >= max_depth_) return std::nullopt;
          const std::size_t count = (word >> 32) & kCountMask;
          if (type == '{') {
            std::construct_at(slot, Object())->as_object().reserve(count);
          } else {
            std::construct_at(slot, Array())->as_array().reserve(count);
          }
          if (top.container != nullptr) open_.push(top);
          top = {slot, type == '{', 0, false};
          continue;
        }
        default: break;  // 'n': the slot is null already
      }
      if (top.container == nullptr) return root;  // a scalar text
    }
  }

  // Whether an integer read was zero: it may have been written "-0".
  [[nodiscard]] bool saw_integer_zero() const { return saw_integer_zero_; }

 private:
  struct Open {
    Value* container;
    bool object;
    std::uint64_t fingerprints;  // objects: of the keys so far (key_fingerprint)
    bool repeated_key;           // objects: a key repeats (or may: see repeats())
  };

  // Whether `key`, whose fingerprint an earlier key of the object shares,
  // is one of them. Settling the object would find out too, but looks at
  // all its keys; a few such shared fingerprints are usual in an object of
  // a dozen keys. Beyond Object::kIndexedSize keys the object is settled
  // anyway, and the answer is left to that, so that no object costs more
  // than a bounded scan per key.
  static bool repeats(const std::vector<Object::Entry>& entries, std::string_view key) {
    if (entries.size() >= Object::kIndexedSize) return true;
    return std::ranges::any_of(entries, [key](const Object::Entry& entry) { return entry.first == key; });
  }

  [[nodiscard]] std::string_view string_at(std::uint64_t word) const {
    const std::uint8_t* at = strings_ + (word & kPayloadMask);
    std::uint32_t length = 0;
    std::memcpy(&length, at, sizeof length);
    return {reinterpret_cast<const char*>(at + sizeof length), length};
  }

  const std::uint64_t* tape_;
  const std::uint8_t* strings_;
  std::size_t max_depth_;
  RootKeys root_keys_;
  // The open containers around the innermost one, outermost first.
  // Children are appended to a container only while it is innermost, so a
  // pointer to it stays valid while it is open, whatever its own parent did
  // before. Each child is appended null, then made where it stands.
  SmallStack<Open, kWalkStackSize> open_;
  bool saw_integer_zero_ = false;
};

thread_local dom::parser thread_parser;
thread_local bool thread_parser_lent = false;

}  // namespace

ParserLease::ParserLease() {
  if (thread_parser_lent) {
    own_ = std::make_unique<dom::parser>();
    parser_ = own_.get();
    return;
  }
  thread_parser_lent = true;
  parser_ = &thread_parser;
}

ParserLease::~ParserLease() {
  if (own_) return;
  if (thread_parser.capacity() > kRetainedCapacity) thread_parser = dom::parser();
  thread_parser_lent = false;
}

std::optional<Value> read_validated(std::string_view text, std::size_t max_depth, RootKeys root_keys) {
  // An empty text is never JSON (the pull reader words the error), and its
  // data may be null, which the parser would hand to memcpy.
  if (text.empty()) return std::nullopt;
  ParserLease lease;
  dom::parser& parser = lease.parser();
  std::optional<Value> value;
  // The parser copies the text into its padded buffer.
  if (!parser.parse(text.data(), text.size()).error()) {
    TapeBuilder builder(parser.doc, max_depth, root_keys);
    value = builder.run();
    if (value && builder.saw_integer_zero() && may_hold_negative_zero(text)) value.reset();
  }
  return value;
}

}  // namespace halvern::json::detail
