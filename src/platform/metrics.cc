// The process-wide recorder sits behind a reader-writer lock: increment()
// copies the shared_ptr under a shared lock and counts outside it, so a
// concurrent install() never frees a recorder that is still counting. A flag
// lets increments skip the lock entirely while nothing is installed.
// (std::atomic<std::shared_ptr> would do, but libstdc++ 12 implements it with
// a lock bit that ThreadSanitizer cannot see.)
#include "platform/metrics.h"

#include <atomic>
#include <shared_mutex>

namespace halvern::metrics {
namespace {

struct RecorderSlot {
  std::shared_mutex mutex;
  std::shared_ptr<Recorder> recorder;
  std::atomic<bool> installed{false};
};

RecorderSlot& slot() {
  static RecorderSlot instance;
  return instance;
}

}  // namespace

std::shared_ptr<Recorder> install(std::shared_ptr<Recorder> recorder) {
  RecorderSlot& s = slot();
  std::unique_lock lock(s.mutex);
  s.installed.store(recorder != nullptr, std::memory_order_release);
  s.recorder.swap(recorder);
  return recorder;
}

void increment(std::string_view name, const Labels& labels, std::uint64_t by, std::string_view target) {
  RecorderSlot& s = slot();
  if (!s.installed.load(std::memory_order_acquire)) return;
  std::shared_ptr<Recorder> recorder;
  {
    std::shared_lock lock(s.mutex);
    recorder = s.recorder;
  }
  if (recorder) recorder->increment(name, labels, by, target);
}

void CountingRecorder::increment(std::string_view name, const Labels& labels, std::uint64_t by,
                                 std::string_view target) {
  std::lock_guard lock(mutex_);
  counts_[{std::string(name), labels}] += by;
  targets_[std::string(name)].emplace(target);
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

std::set<std::string> CountingRecorder::targets(std::string_view name) const {
  std::lock_guard lock(mutex_);
  const auto it = targets_.find(name);
  return it == targets_.end() ? std::set<std::string>{} : it->second;
}

}  // namespace halvern::metrics
