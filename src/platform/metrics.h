// A metrics facade of named counters with labels. A counter may also carry
// its target, the component that counts it (as "hv_apdp::authz"; empty when
// it names none): it is not part of the counter's identity, but a recorder
// may route or filter by it.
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
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace halvern::metrics {

using Labels = std::vector<std::pair<std::string, std::string>>;

class Recorder {
 public:
  virtual ~Recorder() = default;
  virtual void increment(std::string_view name, const Labels& labels, std::uint64_t by, std::string_view target) = 0;
};

// Installs the process-wide recorder (nullptr uninstalls). Returns the previous one.
std::shared_ptr<Recorder> install(std::shared_ptr<Recorder> recorder);

void increment(std::string_view name, const Labels& labels = {}, std::uint64_t by = 1, std::string_view target = {});

// Keeps counts in memory, keyed by name and labels (the label list compares
// in order: {a, b} and {b, a} are different keys).
class CountingRecorder final : public Recorder {
 public:
  void increment(std::string_view name, const Labels& labels, std::uint64_t by, std::string_view target) override;
  [[nodiscard]] std::uint64_t count(std::string_view name, const Labels& labels = {}) const;
  // Sum over every label set of the name.
  [[nodiscard]] std::uint64_t total(std::string_view name) const;
  // Every target the name was counted with (an empty text for none).
  [[nodiscard]] std::set<std::string> targets(std::string_view name) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, Labels>, std::uint64_t> counts_;
  std::map<std::string, std::set<std::string>, std::less<>> targets_;
};

}  // namespace halvern::metrics
