// The process-wide recorder is held in an atomic shared_ptr: increment() takes
// a counted reference for the duration of one call, so a concurrent install()
// never frees a recorder that is still counting.
#include "platform/metrics.h"

#include <atomic>

namespace halvern::metrics {
namespace {

std::atomic<std::shared_ptr<Recorder>>& installed_recorder() {
  static std::atomic<std::shared_ptr<Recorder>> recorder;
  return recorder;
}

}  // namespace

std::shared_ptr<Recorder> install(std::shared_ptr<Recorder> recorder) {
  return installed_recorder().exchange(std::move(recorder));
}

void increment(std::string_view name, const Labels& labels, std::uint64_t by) {
  if (const auto recorder = installed_recorder().load()) recorder->increment(name, labels, by);
}

void CountingRecorder::increment(std::string_view name, const Labels& labels, std::uint64_t by) {
  std::lock_guard lock(mutex_);
  counts_[{std::string(name), labels}] += by;
}

std::uint64_t CountingRecorder::count(std::string_view name, const Labels& labels) const {
  std::lock_guard lock(mutex_);
  const auto it = counts_.find({std::string(name), labels});
  return it == counts_.end() ? 0 : it->second;
}

std::uint64_t CountingRecorder::total(std::string_view name) const {
  std::lock_guard lock(mutex_);
  std::uint64_t sum = 0;
  for (const auto& [key, value] : counts_) {
    if (key.first == name) sum += value;
  }
  return sum;
}

}  // namespace halvern::metrics
