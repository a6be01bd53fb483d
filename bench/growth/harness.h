// The growth harness: times one operation on inputs of one adversarial shape
// at growing sizes and judges how the time grows per doubling of the size.
//
// Measuring: a shape names its sizes and builds, for each size, a trial; the
// input is made outside the measuring. Each size runs in a child process, so
// that its memory goes with it and a size that runs away can be stopped: the
// first call is stopped by a CPU-time alarm at the size budget, and the child
// is killed when the shape's budget is spent. Calls are measured in the
// user-space instructions they run (instruction_counter.h), which another
// process's load does not move, and in CPU time (waiting for a CPU on a busy
// machine does not count), each as the least of several runs (noise only
// ever adds); a run repeats the call until it takes Settings::run_ms, and a
// size's cost is per call, so that even calls of microseconds (a nest as
// deep as the readers allow) are measured over a millisecond.
//
// Judging: sizes grow until one call takes Settings::enough_ms or the
// shape's sizes end. For each of the last three sizes whose half was
// measured, c(n) / c(n / 2) is one step, where c is the instructions of a
// call, or its CPU time where the kernel refuses the counter (or
// Settings::count_instructions is off); the shape's growth per doubling is
// the lesser of their median and their geometric mean. Linear time gives 2, n log n a little more, a quadratic cost
// 4. A growth over the limit is measured once more, after the other shapes,
// before it fails the shape; a call over the size budget or a shape out of
// time fails it outright.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace halvern::growth {

// What every run of a shape's operation must answer, checked on each size so
// that a shape keeps exercising the path it was built for.
enum class Outcome { Accepted, Refused, Either };

// One size of a shape, ready to run.
struct Trial {
  // Untimed, before every run: restores what a run consumes (a fresh service
  // to load policies into, say). May be empty.
  std::function<void()> prepare;
  // The timed operation; true when the input was accepted, false when it was
  // refused with an error.
  std::function<bool()> run;
};

struct Shape {
  std::string name;       // "<reader or path>.<shape>", e.g. "cedar_context.depth_bad_decimal"
  std::string size_unit;  // what a size counts: "depth", "keys", "bytes", "policies", ...
  Outcome expected = Outcome::Either;
  std::vector<std::size_t> sizes;  // ascending; the harness may stop before the last
  std::function<Trial(std::size_t size)> make;
  // Untimed set-up that every child of a size inherits: run in the harness's
  // own process before the size's children are made, outside the shape's
  // budget, so that costly inputs (names crafted against a hash) are made
  // once per process and may be kept for later passes and other shapes.
  // May be empty.
  std::function<void(std::size_t size)> shared_setup = nullptr;
  // A limit below Settings' for a cost that must not grow with the size at
  // all (a standing request after ever more add/remove cycles); 0: none.
  double max_growth = 0;
};

// first, 2 first, 4 first, ... up to last.
[[nodiscard]] std::vector<std::size_t> doubling(std::size_t first, std::size_t last);
// Nesting depths 8, 12, 16, 24, 32, 48, 64, 96, ... up to deepest: small steps
// first, so that a cost that doubles per level is caught (and stopped) while
// one run still takes milliseconds, then whole doublings.
[[nodiscard]] std::vector<std::size_t> depths(std::size_t deepest);

struct Settings {
  int repetitions = 5;             // runs per size at least; the fastest counts
  int max_repetitions = 40;        // runs per size at most: quick sizes repeat until
  double repeat_ms = 150;          // this much time was spent on their runs
  double run_ms = 1.0;             // a run repeats the call until it takes this long
  double enough_ms = 5.0;          // stop growing once one call takes this long (and two doublings are judged)
  double size_budget_ms = 1000;    // one call slower than this is stopped and fails the shape
  double shape_budget_ms = 20000;  // all sizes of one shape, set-up included (but Shape::shared_setup)
  double max_growth = 2.6;         // per doubling in instructions; more fails the shape
  double max_time_growth = 2.6;    // the same in CPU time, where instructions are not counted
  bool count_instructions = true;  // judge on instructions where the kernel counts them
  double stop_growth = 8.0;        // per doubling; past this the shape stops growing (it fails anyway)
  bool require_judgement = true;   // a shape with no two sizes a doubling apart fails
};

// Runs the shapes in order, printing their rows (one per size) and verdicts,
// then the shapes measured again, then a summary. Returns the number of
// shapes that failed.
[[nodiscard]] int run_shapes(const std::vector<Shape>& shapes, const Settings& settings);

// Runs one shape at one size in this process, over and over for the given
// time, and prints the fastest call: for a profiler (perf record) to see
// where the time of a size goes.
void repeat_shape(const Shape& shape, std::size_t size, double seconds);

}  // namespace halvern::growth
