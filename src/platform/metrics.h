// A metrics facade of named counters with labels.
//
// Until a recorder is installed, increments are no-ops. Tests install a
// CountingRecorder and read the counts back. Thread-safe: a recorder may be
// installed or removed while other threads count; each increment reaches
// either the old or the new recorder, and a replaced recorder stays alive
// until its last in-flight increment returns. Recorders must not throw.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace halvern::metrics {

using Labels = std::vector<std::pair<std::string, std::string>>;

class Recorder {
 public:
  virtual ~Recorder() = default;
  virtual void increment(std::string_view name, const Labels& labels, std::uint64_t by) = 0;
};

// Installs the process-wide recorder (nullptr uninstalls). Returns the previous one.
std::shared_ptr<Recorder> install(std::shared_ptr<Recorder> recorder);

void increment(std::string_view name, const Labels& labels = {}, std::uint64_t by = 1);

// Keeps counts in memory, keyed by name and labels (the label list compares
// in order: {a, b} and {b, a} are different keys).
class CountingRecorder final : public Recorder {
 public:
  void increment(std::string_view name, const Labels& labels, std::uint64_t by) override;
  [[nodiscard]] std::uint64_t count(std::string_view name, const Labels& labels = {}) const;
  // Sum over every label set of the name.
  [[nodiscard]] std::uint64_t total(std::string_view name) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, Labels>, std::uint64_t> counts_;
};

}  // namespace halvern::metrics
