// How the time of every reader and of the service's paths grows with the
// size of adversarial inputs: nesting with a failing leaf at the bottom and
// without one, width, text length, many policies with distinct names, deep
// and wide hierarchies, annotations and conditions per policy. For each
// shape it prints the fastest time at each size and the growth per doubling,
// and fails a shape that grows faster than near-linear (growth/harness.h
// says how it measures and judges; scripts/growth.sh runs it).
//
//   growth_bench [--quick] [--list] [--at=SIZE] [SUBSTRING...]
//
// SUBSTRINGs select the shapes whose names hold one of them. --at=SIZE runs
// each selected shape at that size only, over and over for three seconds in
// this process, for a profiler (`perf record -g build/bench/growth_bench
// --at=4096 cedar_context.keys`). --quick is the
// form CI runs: fewer repetitions and smaller sizes, and a shape fails over
// 3x per doubling in instructions, or where the kernel does not count them
// over 3.3x in CPU time (a quadratic cost shows 4x, while a linear one on a
// busy two-core machine stays under 3x), or on a run over two seconds.
// Exits 1 when a shape fails.
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "growth/harness.h"
#include "growth/shapes.h"

namespace {

using namespace halvern::growth;

std::vector<Shape> all_shapes() {
  std::vector<Shape> shapes;
  for (auto part : {record_reader_shapes, cedar_shapes, service_shapes, chosen_name_shapes}) {
    for (Shape& shape : part()) shapes.push_back(std::move(shape));
  }
  return shapes;
}

Settings quick_settings() {
  return Settings{.repetitions = 3,
                  .max_repetitions = 10,
                  .repeat_ms = 20,
                  .run_ms = 1.0,
                  .enough_ms = 4.0,
                  .size_budget_ms = 2000,
                  .shape_budget_ms = 10000,
                  .max_growth = 3.0,
                  .max_time_growth = 3.3,
                  .count_instructions = true,
                  .stop_growth = 8.0,
                  .require_judgement = false};
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  bool list = false;
  std::size_t profile_size = 0;
  std::vector<std::string_view> wanted;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--quick") {
      settings = quick_settings();
    } else if (argument == "--list") {
      list = true;
    } else if (argument.starts_with("--at=")) {
      profile_size = std::strtoull(argument.substr(5).data(), nullptr, 10);
    } else if (argument.starts_with("-")) {
      std::fprintf(stderr, "usage: growth_bench [--quick] [--list] [--at=SIZE] [SUBSTRING...]\n");
      return 2;
    } else {
      wanted.push_back(argument);
    }
  }
  std::vector<Shape> shapes;
  for (Shape& shape : all_shapes()) {
    bool selected = wanted.empty();
    for (const std::string_view part : wanted) selected |= shape.name.find(part) != std::string::npos;
    if (selected) shapes.push_back(std::move(shape));
  }
  if (list) {
    for (const Shape& shape : shapes) std::printf("%s (%s)\n", shape.name.c_str(), shape.size_unit.c_str());
    return 0;
  }
  if (shapes.empty()) {
    std::fprintf(stderr, "growth_bench: no shape matches\n");
    return 2;
  }
  if (profile_size > 0) {
    for (const Shape& shape : shapes) repeat_shape(shape, profile_size, 3.0);
    return 0;
  }
  return run_shapes(shapes, settings) == 0 ? 0 : 1;
}
