// Internal to the JSON reader: the fast path of parse(). Not for use outside
// src/platform/json_*.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/internal/json_tape.h"
#include "platform/json_value.h"

namespace simdjson::dom {
class parser;
}  // namespace simdjson::dom

namespace halvern::json::internal {

// A parser keeps its buffers between texts (about 15 bytes per byte of the
// largest text read); one that grew beyond this many bytes of text is let go
// after its text, so a thread keeps at most a few MiB.
inline constexpr std::size_t kRetainedCapacity = 256 * 1024;

// The calling thread's simdjson parser, lent for one text: it keeps its
// buffers between texts, up to a bound. A lease taken while the thread's
// parser is out (a read inside a read) gets a parser of its own.
class ParserLease {
 public:
  ParserLease();
  ~ParserLease();
  ParserLease(const ParserLease&) = delete;
  ParserLease& operator=(const ParserLease&) = delete;

  [[nodiscard]] simdjson::dom::parser& parser() { return *parser_; }

 private:
  simdjson::dom::parser* parser_;
  std::unique_ptr<simdjson::dom::parser> own_;
};

// The tape of `text` as the lease's parser reads it, or nullopt when
// simdjson refuses the text (or it is empty). The tape lives as long as the
// lease, until its parser reads another text.
[[nodiscard]] std::optional<Tape> read_tape(ParserLease& lease, std::string_view text);

// Whether the text may hold the number -0 (which simdjson reads as the
// integer 0 and our reader as the double -0.0): some "-0" not followed by a
// digit, '.', 'e' or 'E'. Such bytes inside a string give a false alarm.
[[nodiscard]] bool may_hold_negative_zero(std::string_view text);

// What to do when the root value is an object that repeats a key: fold the
// members as our reader does, or give up (for callers that refuse such texts).
enum class RootKeys : bool { Fold, Refuse };

// Reads a whole text, validated by simdjson, into the Value our own reader
// would build from it. Returns nullopt when simdjson refuses the text, when
// a container would open level `max_depth`, when the text may hold a number
// that simdjson reads differently from ours ("-0"), or when the root object
// repeats a key and `root_keys` says Refuse: the caller then reads the text
// with its own reader, which gives the value or the exact error.
[[nodiscard]] std::optional<Value> read_validated(std::string_view text, std::size_t max_depth,
                                                  RootKeys root_keys = RootKeys::Fold);

}  // namespace halvern::json::internal
