// Attribute paths on the request's variables (`context.a`, `context.a.b`,
// `principal.tools`), numbered once for the whole process, and a thread's
// memo of what each numbered path reads in the request being evaluated.
//
// Why: across a policy set the same few paths are read by hundreds of
// policies (`context.risk_score`, ...), and within one request a path always
// reads the same value (the request and the entities do not change while it
// is decided). The evaluator resolves each numbered path once per request and
// reads the memo after, instead of one record lookup per step per policy.
//
// The numbering is shared by every policy set (a policy's body is shared by
// the sets that hold it, so its nodes cannot carry a set's own numbers). A
// node is numbered at its first evaluation, not when parsed: parsing stays
// as cheap as it was, and a path no request reads takes no number. Each
// numbered node holds its number (path_number.h); when the last node of a
// path goes with its policy, the path is forgotten and its number given to
// the next new path, so that policies coming and going leave the numbering,
// and every thread's memo, as large as the most paths read at once. A
// number is never given again while an evaluation can read it: an
// evaluation reads the nodes of policies that stay alive while it runs. The
// numbering is bounded: past kMaxPathNumber paths, or kMaxPathBytes of their
// names, a new path gets none and is looked up on each read. Worst case:
// probe-bounded, keyed past the bound (the paths are found through a
// NameTable).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cedar/internal/ast.h"
#include "cedar/internal/path_number.h"

namespace halvern::cedar::internal {

// Numbers the attribute access `node` (a GetAttribute whose chain of at
// most kMaxPathSteps accesses starts at a variable) and stores the number
// in it, or kNoPath when it has none. Thread-safe; a node numbered twice at
// once gets one number.
void number_attribute_path(const Expr& node);

// One past the highest number given so far (numbers given again included).
[[nodiscard]] std::size_t attribute_path_limit();

// What an evaluator knows of the paths in its request: per number, the
// value read (null: the path does not resolve, and evaluating it gives the
// error) and the evaluation it was read for. A thread keeps one memo for
// its evaluations, lent to one evaluator at a time; another one alive on the
// thread meanwhile gets none and reads every path. At most 16 bytes per
// numbered path, kept by the thread.
class PathMemo {
 public:
  struct Entry {
    std::uint64_t evaluation = 0;
    const Value* value = nullptr;
  };

  // Takes the thread's memo when `wanted` (and it is not lent).
  explicit PathMemo(bool wanted);
  ~PathMemo();
  PathMemo(const PathMemo&) = delete;
  PathMemo& operator=(const PathMemo&) = delete;

  // Null when the memo is lent elsewhere; else room for every number given
  // when this evaluation began.
  [[nodiscard]] Entry* entries() const { return entries_; }
  [[nodiscard]] std::size_t size() const { return size_; }
  // This evaluation's stamp: entries with another one are stale.
  [[nodiscard]] std::uint64_t evaluation() const { return evaluation_; }

 private:
  Entry* entries_ = nullptr;
  std::size_t size_ = 0;
  std::uint64_t evaluation_ = 0;
};

}  // namespace halvern::cedar::internal
