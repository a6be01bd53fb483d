// Runs growth shapes (harness.h): one child process per size, measured there,
// judged here.
#include "growth/harness.h"

#include "growth/instruction_counter.h"

#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace halvern::growth {
namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The CPU time this thread has used, in milliseconds. Calls are timed by it,
// not by the wall clock: on a busy machine the time a process waits for a
// CPU would otherwise count, and that is most of the noise.
double cpu_ms() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// What the child reports for one size: a plain record written whole into a
// pipe.
struct Sample {
  enum class Status : int { Measured, Threw, Crashed, TimedOut, OverBudget };
  Status status = Status::Crashed;
  bool accepted = false;
  double fastest_ms = 0;  // per call
  double fewest_instructions = 0;  // per call; 0 where the kernel refused the counter
  char message[240] = {};  // what went wrong, for Threw and Crashed
};

void set_message(Sample& sample, std::string_view text) {
  const std::size_t length = std::min(text.size(), sizeof sample.message - 1);
  std::memcpy(sample.message, text.data(), length);
  sample.message[length] = '\0';
}

// What some calls cost: CPU time, and the instructions run (0 without a
// counter).
struct Cost {
  double ms = 0;
  double instructions = 0;

  Cost& operator+=(const Cost& other) {
    ms += other.ms;
    instructions += other.instructions;
    return *this;
  }
};

// The measuring child's instruction counter, or null where the kernel
// refused it.
const InstructionCounter* instruction_counter = nullptr;

// The CPU time and instructions used so far.
Cost reading() {
  const double instructions =
      instruction_counter == nullptr ? 0 : static_cast<double>(instruction_counter->read());
  return Cost{cpu_ms(), instructions};
}

Cost since(const Cost& start) {
  const Cost end = reading();
  return Cost{end.ms - start.ms, end.instructions - start.instructions};
}

// One call of the trial, prepared unmeasured; what it cost.
Cost measured_call(const Trial& trial, bool& accepted) {
  if (trial.prepare) trial.prepare();
  const Cost start = reading();
  accepted = trial.run();
  return since(start);
}

// A run of calls; what it cost. Without anything to prepare, the run is
// measured whole, so that reading the clock and the counter (system calls)
// does not weigh on quick calls.
Cost measured_run(const Trial& trial, int calls) {
  bool accepted = false;
  if (trial.prepare) {
    Cost total;
    for (int call = 0; call < calls; ++call) total += measured_call(trial, accepted);
    return total;
  }
  const Cost start = reading();
  for (int call = 0; call < calls; ++call) accepted = trial.run();
  return since(start);
}

// The child's answer when its first call runs over the size budget: written
// by the CPU-time alarm's handler, which then ends the child (a call cannot
// be stopped any other way). Set before the alarm is armed.
int answer_fd = -1;
Sample over_budget_answer;

extern "C" void answer_over_budget(int) {
  const ssize_t written = write(answer_fd, &over_budget_answer, sizeof over_budget_answer);
  _exit(written == static_cast<ssize_t>(sizeof over_budget_answer) ? 0 : 1);
}

// Arms (or, with 0, disarms) the alarm after ms of the process's CPU time.
void set_cpu_alarm(double ms) {
  itimerval timer{};
  timer.it_value.tv_sec = static_cast<time_t>(ms / 1000);
  timer.it_value.tv_usec = static_cast<suseconds_t>(std::fmod(ms, 1000.0) * 1000);
  setitimer(ITIMER_PROF, &timer, nullptr);
}

// Every block comes from the heap and freed memory stays with the process,
// so that every call after the first reuses memory already touched. Left to
// glibc, blocks over its mapping threshold (32 MiB at most) are mapped and
// faulted in afresh on every call: the sizes whose buffers cross it would pay
// page faults the smaller ones do not, a jump in growth that says nothing of
// the code measured.
void keep_memory() {
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

// In the child: builds the trial and measures its runs. The first call,
// which the CPU-time alarm stops at the size budget, sets how many calls a
// run makes (enough for the run to take Settings::run_ms).
Sample measure(const Shape& shape, std::size_t size, const Settings& settings) {
  keep_memory();
  Sample sample;
  const InstructionCounter counter;
  if (settings.count_instructions && counter.available()) instruction_counter = &counter;
  try {
    const Trial trial = shape.make(size);
    over_budget_answer.status = Sample::Status::OverBudget;
    signal(SIGPROF, answer_over_budget);
    set_cpu_alarm(settings.size_budget_ms);
    const Cost first = measured_call(trial, sample.accepted);
    set_cpu_alarm(0);
    sample.fastest_ms = first.ms;
    sample.fewest_instructions = first.instructions;
    sample.status = Sample::Status::Measured;
    const int calls_per_run =
        static_cast<int>(std::clamp(std::ceil(settings.run_ms / std::max(first.ms, 1e-4)), 1.0, 1e6));
    double spent = first.ms;
    for (int run = 0; run < settings.max_repetitions; ++run) {
      if (run >= settings.repetitions && spent >= settings.repeat_ms) break;
      const Cost cost = measured_run(trial, calls_per_run);
      sample.fastest_ms = std::min(sample.fastest_ms, cost.ms / calls_per_run);
      sample.fewest_instructions = std::min(sample.fewest_instructions, cost.instructions / calls_per_run);
      spent += cost.ms;
      if (spent > 2 * settings.size_budget_ms) break;
    }
  } catch (const std::exception& error) {
    sample.status = Sample::Status::Threw;
    set_message(sample, error.what());
  }
  return sample;
}

bool read_whole(int fd, Sample& sample) {
  auto* bytes = reinterpret_cast<char*>(&sample);
  std::size_t got = 0;
  while (got < sizeof sample) {
    const ssize_t n = read(fd, bytes + got, sizeof sample - got);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

// Measures one size in a child process, killed after timeout_ms.
Sample measure_in_child(const Shape& shape, std::size_t size, const Settings& settings, double timeout_ms) {
  int pipe_fds[2];
  Sample failed;
  if (pipe(pipe_fds) != 0) {
    set_message(failed, "pipe failed");
    return failed;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  if (child < 0) {
    set_message(failed, "fork failed");
    return failed;
  }
  if (child == 0) {
    close(pipe_fds[0]);
    answer_fd = pipe_fds[1];
    const Sample sample = measure(shape, size, settings);
    const ssize_t written = write(pipe_fds[1], &sample, sizeof sample);
    // Skip the destructors of what the size built: they can take as long
    // as building it, and the process ends here anyway.
    _exit(written == static_cast<ssize_t>(sizeof sample) ? 0 : 1);
  }
  close(pipe_fds[1]);
  pollfd waiting{.fd = pipe_fds[0], .events = POLLIN, .revents = 0};
  const int timeout = static_cast<int>(std::clamp(timeout_ms, 1.0, 1e9));
  Sample sample;
  int ready;
  do {
    ready = poll(&waiting, 1, timeout);
  } while (ready < 0 && errno == EINTR);
  if (ready == 0) {
    kill(child, SIGKILL);
    sample.status = Sample::Status::TimedOut;
  } else if (!read_whole(pipe_fds[0], sample)) {
    sample = Sample{};
    set_message(sample, "the measuring process ended without an answer");
  }
  close(pipe_fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (sample.status == Sample::Status::Crashed && WIFSIGNALED(status)) {
    set_message(sample, std::string("the measuring process died of signal ") + strsignal(WTERMSIG(status)));
  }
  return sample;
}

struct Point {
  std::size_t size;
  double ms;
  double instructions;  // 0 where not counted
};

// Whether a shape's points are judged on their instructions: when every
// size has them (else on their CPU time).
bool on_instructions(const std::vector<Point>& points) {
  return std::ranges::all_of(points, [](const Point& point) { return point.instructions > 0; });
}

// What a point costs in the measure its shape is judged on.
double cost_of(const Point& point, bool instructions) { return instructions ? point.instructions : point.ms; }

double doublings(std::size_t from, std::size_t to) {
  return std::log2(static_cast<double>(to) / static_cast<double>(from));
}

double growth_per_doubling(const Point& from, const Point& to, bool instructions) {
  return std::pow(cost_of(to, instructions) / cost_of(from, instructions), 1.0 / doublings(from.size, to.size));
}

// The growth per doubling judged for a shape: over the last three sizes that
// each have a size of half theirs measured, c(n) / c(n / 2) for each, and
// the lesser of their median and their geometric mean (with two, the
// geometric mean). One doubling that crosses a cache size, or a noisy run,
// moves one of the three, which the median ignores; a table that grows at
// every other doubling makes steps that alternate high and low, whose
// median is a high one, which the mean evens out; a cost that grows faster
// than the size shows in all of them, and so in both. The growth shown per row
// is between neighbouring sizes, turned into a per-doubling figure.
struct Judgement {
  bool judged = false;
  bool on_instructions = false;  // else on CPU time
  double growth = 0;
  double last_step = 0;          // c(n) / c(n / 2) for the last size
  std::size_t steps = 0;         // how many steps the growth is the median of
  std::size_t from = 0, to = 0;  // the sizes the steps span
};

Judgement judge(const std::vector<Point>& points) {
  std::vector<double> steps;
  Judgement judgement;
  judgement.on_instructions = on_instructions(points);
  for (auto point = points.rbegin(); point != points.rend() && steps.size() < 3; ++point) {
    const auto half = std::find_if(points.begin(), points.end(),
                                   [&](const Point& other) { return other.size * 2 == point->size; });
    if (half == points.end()) continue;
    steps.push_back(cost_of(*point, judgement.on_instructions) / cost_of(*half, judgement.on_instructions));
    if (judgement.to == 0) judgement.to = point->size;
    judgement.from = half->size;
  }
  if (steps.empty()) return judgement;
  judgement.last_step = steps.front();
  judgement.steps = steps.size();
  std::sort(steps.begin(), steps.end());
  judgement.judged = true;
  double product = 1;
  for (const double step : steps) product *= step;
  const double mean = std::pow(product, 1.0 / static_cast<double>(steps.size()));
  judgement.growth = std::min(mean, steps[steps.size() / 2]);
  return judgement;
}

std::string format(const char* pattern, auto... values) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, pattern, values...);
  return buffer;
}

std::string size_text(const Shape& shape, std::size_t size) {
  return shape.size_unit + " " + std::to_string(size);
}

// The growth per doubling over which a judgement fails the shape.
double limit_of(const Shape& shape, const Judgement& judgement, const Settings& settings) {
  const double limit = judgement.on_instructions ? settings.max_growth : settings.max_time_growth;
  return shape.max_growth > 0 ? std::min(limit, shape.max_growth) : limit;
}

// Millions of instructions, or "-" where not counted.
std::string instructions_text(double instructions) {
  return instructions > 0 ? format("%.3f M", instructions / 1e6) : "-";
}

// Milliseconds from 1 ms on, microseconds below.
std::string time_text(double ms) { return ms >= 1 ? format("%.3f ms", ms) : format("%.2f us", ms * 1000); }

const char* outcome_name(bool accepted) { return accepted ? "accepted" : "refused"; }

// What one pass over a shape's sizes found.
struct Pass {
  std::vector<Point> points;           // the sizes measured, in order
  std::optional<std::string> failure;  // a failure that ends the shape whatever its growth
  std::string last_time;               // the time column of a size that failed ("timed out", "failed")
  std::size_t last_size = 0;           // that size
};

// The time of a shape's budget spent since started, but for its shared
// set-up, which each size runs (when it has one) through shared_setup_of.
class BudgetClock {
 public:
  [[nodiscard]] double left_ms(const Settings& settings) const {
    return settings.shape_budget_ms - (ms_since(started_) - setting_up_ms_);
  }

  void shared_setup_of(const Shape& shape, std::size_t size) {
    if (!shape.shared_setup) return;
    const auto started = Clock::now();
    shape.shared_setup(size);
    setting_up_ms_ += ms_since(started);
  }

 private:
  Clock::time_point started_ = Clock::now();
  double setting_up_ms_ = 0;
};

// Measures the shape's sizes in order until one call takes
// Settings::enough_ms over two judged doublings, the growth passes
// Settings::stop_growth, a size fails, or the shape's budget is spent.
Pass measure_sizes(const Shape& shape, const Settings& settings) {
  BudgetClock budget;
  Pass pass;
  for (const std::size_t size : shape.sizes) {
    if (budget.left_ms(settings) <= 0) {
      if (!judge(pass.points).judged) {
        pass.failure = format("the shape's budget of %.0f s ran out before %s", settings.shape_budget_ms / 1000,
                              size_text(shape, size).c_str());
      }
      break;
    }
    budget.shared_setup_of(shape, size);
    const Sample sample = measure_in_child(shape, size, settings, budget.left_ms(settings));
    const std::string at = size_text(shape, size);
    if (sample.status != Sample::Status::Measured) {
      pass.last_size = size;
      switch (sample.status) {
        case Sample::Status::TimedOut:
          pass.last_time = "timed out";
          pass.failure = format("still running when the shape's budget of %.0f s ran out, at %s",
                                settings.shape_budget_ms / 1000, at.c_str());
          break;
        case Sample::Status::OverBudget:
          pass.last_time = format("> %.0f ms", settings.size_budget_ms);
          pass.failure = format("one call ran over the budget of %.0f ms at %s (stopped)", settings.size_budget_ms,
                                at.c_str());
          break;
        case Sample::Status::Measured:
        case Sample::Status::Threw:
        case Sample::Status::Crashed:
          pass.last_time = "failed";
          pass.failure = format("%s at %s", sample.message, at.c_str());
      }
      break;
    }
    pass.points.push_back(Point{size, sample.fastest_ms, sample.fewest_instructions});
    if ((shape.expected == Outcome::Accepted && !sample.accepted) ||
        (shape.expected == Outcome::Refused && sample.accepted)) {
      pass.failure = format("expected the input to be %s, it was %s at %s",
                            outcome_name(shape.expected == Outcome::Accepted), outcome_name(sample.accepted),
                            at.c_str());
      break;
    }
    const Judgement judgement = judge(pass.points);
    if (judgement.judged && judgement.growth >= settings.stop_growth) break;
    // Long enough, unless the last doubling grew too fast while the shape is
    // not over the limit on three steps yet: then the next size tells a cost
    // that starts to dominate (a quadratic one over a linear one) from a
    // noisy step.
    const double limit = limit_of(shape, judgement, settings);
    const bool settled_over = judgement.steps == 3 && judgement.growth > limit;
    const bool last_step_fast = judgement.judged && judgement.last_step > limit && !settled_over;
    if (judgement.judged && sample.fastest_ms >= settings.enough_ms && !last_step_fast &&
        doublings(judgement.from, judgement.to) >= 2.0 - 1e-9) {
      break;
    }
  }
  return pass;
}

// Measures the sizes of a first pass again and keeps the lesser cost of
// each, so that a burst of load on the machine during one pass is not
// taken for growth.
void confirm(const Shape& shape, const Settings& settings, Pass& pass) {
  BudgetClock budget;
  for (Point& point : pass.points) {
    if (budget.left_ms(settings) <= 0) return;
    budget.shared_setup_of(shape, point.size);
    const Sample sample = measure_in_child(shape, point.size, settings, budget.left_ms(settings));
    if (sample.status != Sample::Status::Measured) continue;
    point.ms = std::min(point.ms, sample.fastest_ms);
    point.instructions = std::min(point.instructions, sample.fewest_instructions);
  }
}

// Prints one row: the shape's name on its first row only.
void print_row(const Shape& shape, bool first, const std::string& size, const std::string& time,
               const std::string& instructions, const std::string& growth, const std::string& verdict) {
  std::printf("%-44s %-18s %12s %14s %10s   %s\n", first ? shape.name.c_str() : "", size.c_str(), time.c_str(),
              instructions.c_str(), growth.c_str(), verdict.c_str());
}

void print_shape(const Shape& shape, const Pass& pass, const std::string& verdict) {
  const std::size_t rows = pass.points.size() + (pass.last_time.empty() ? 0 : 1);
  const bool instructions = on_instructions(pass.points);
  for (std::size_t i = 0; i < pass.points.size(); ++i) {
    const Point& point = pass.points[i];
    const std::string growth =
        i == 0 ? "" : format("%.2fx", growth_per_doubling(pass.points[i - 1], point, instructions));
    print_row(shape, i == 0, size_text(shape, point.size), time_text(point.ms), instructions_text(point.instructions),
              growth, i + 1 == rows ? verdict : "");
  }
  if (!pass.last_time.empty()) {
    print_row(shape, pass.points.empty(), size_text(shape, pass.last_size), pass.last_time, "", "", verdict);
  }
  if (rows == 0) print_row(shape, true, "-", "-", "", "", verdict);
  std::fflush(stdout);
}

// A shape's verdict: its failure, if any, and the text of its last row.
struct Verdict {
  std::optional<std::string> failure;
  std::string text;
};

Verdict verdict_of(const Shape& shape, const Pass& pass, const Settings& settings) {
  const Judgement judgement = judge(pass.points);
  std::optional<std::string> failure = pass.failure;
  const char* measure = judgement.on_instructions ? "in instructions" : "in CPU time";
  if (!failure && judgement.judged && judgement.growth > limit_of(shape, judgement, settings)) {
    failure = format("grows %.2fx per doubling %s from %s to %s (limit %.1fx)", judgement.growth, measure,
                     size_text(shape, judgement.from).c_str(), size_text(shape, judgement.to).c_str(),
                     limit_of(shape, judgement, settings));
  } else if (!failure && !judgement.judged && settings.require_judgement) {
    failure = "not judged: no two sizes a doubling apart";
  }
  if (failure) return Verdict{failure, "FAIL: " + *failure};
  return Verdict{std::nullopt,
                 judgement.judged ? format("ok, %.2fx per doubling %s", judgement.growth, measure) : "ok (not judged)"};
}

// Whether the pass grew over the limit, but short of the stopping growth
// and without any other failure: such a shape is measured again before it
// fails.
bool worth_confirming(const Shape& shape, const Pass& pass, const Settings& settings) {
  const Judgement judgement = judge(pass.points);
  return !pass.failure && judgement.judged && judgement.growth > limit_of(shape, judgement, settings) &&
         judgement.growth < settings.stop_growth;
}

}  // namespace

std::vector<std::size_t> doubling(std::size_t first, std::size_t last) {
  std::vector<std::size_t> sizes;
  for (std::size_t size = first; size <= last; size *= 2) sizes.push_back(size);
  return sizes;
}

std::vector<std::size_t> depths(std::size_t deepest) {
  std::vector<std::size_t> sizes;
  for (std::size_t power = 8; power <= deepest; power *= 2) {
    sizes.push_back(power);
    if (power + power / 2 <= deepest) sizes.push_back(power + power / 2);
  }
  return sizes;
}

void repeat_shape(const Shape& shape, std::size_t size, double seconds) {
  keep_memory();
  const auto building = Clock::now();
  if (shape.shared_setup) shape.shared_setup(size);
  const Trial trial = shape.make(size);
  std::printf("%s at %s: built in %.0f ms\n", shape.name.c_str(), size_text(shape, size).c_str(), ms_since(building));
  std::fflush(stdout);
  const auto started = Clock::now();
  double fastest = std::numeric_limits<double>::infinity();
  long calls = 0;
  bool accepted = false;
  while (calls == 0 || ms_since(started) < seconds * 1000) {
    fastest = std::min(fastest, measured_call(trial, accepted).ms);
    ++calls;
  }
  std::printf("%s at %s: %ld calls, fastest %.3f ms, %s\n", shape.name.c_str(), size_text(shape, size).c_str(), calls,
              fastest, outcome_name(accepted));
}

int run_shapes(const std::vector<Shape>& shapes, const Settings& settings) {
  std::printf("%-44s %-18s %12s %14s %10s   %s\n", "shape", "size", "fastest", "instructions", "growth", "verdict");
  std::vector<std::string> failures;
  std::vector<std::pair<const Shape*, Pass>> to_confirm;
  for (const Shape& shape : shapes) {
    Pass pass = measure_sizes(shape, settings);
    if (worth_confirming(shape, pass, settings)) {
      print_shape(shape, pass, "over the limit: measured again at the end");
      to_confirm.emplace_back(&shape, std::move(pass));
      continue;
    }
    const Verdict verdict = verdict_of(shape, pass, settings);
    print_shape(shape, pass, verdict.text);
    if (verdict.failure) failures.push_back(shape.name + ": " + *verdict.failure);
  }
  // Measured again once the others are done, so that a burst of load on
  // the machine while a shape was measured is not taken for its growth.
  if (!to_confirm.empty()) std::printf("\nmeasured again (the faster time of both passes per size):\n");
  for (auto& [shape, pass] : to_confirm) {
    confirm(*shape, settings, pass);
    const Verdict verdict = verdict_of(*shape, pass, settings);
    print_shape(*shape, pass, verdict.text);
    if (verdict.failure) failures.push_back(shape->name + ": " + *verdict.failure);
  }
  std::printf("\nshapes: %zu, failed: %zu (a shape fails over %.1fx per doubling in instructions, or %.1fx in CPU time "
              "where they are not counted, over its last doublings, each size measured as the least of at least %d "
              "runs of at least %.1f ms, or when a call takes over %.0f ms)\n",
              shapes.size(), failures.size(), settings.max_growth, settings.max_time_growth, settings.repetitions,
              settings.run_ms, settings.size_budget_ms);
  for (const std::string& failure : failures) std::printf("  FAIL %s\n", failure.c_str());
  return static_cast<int>(failures.size());
}

}  // namespace halvern::growth
