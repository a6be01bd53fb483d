// RunEndStore: remembers when runs ended, under a run key and optionally a
// secondary key, keeping the earliest end per key: a later report can move a
// recorded end earlier, never later. MemoryRunEndStore is the in-memory
// implementation.
//
// Contract for every implementation:
// - The two key spaces (run keys, secondary keys) are independent. Keys are
//   compared byte for byte; the empty text is never a key (recording it
//   stores nothing there, looking it up finds nothing).
// - record reports success only when every end it was given is stored; when
//   a table cannot take it, record returns an error (retrying is safe: the
//   earliest end wins).
// - Thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/authz_error.h"
#include "platform/time.h"

namespace halvern {

struct RunEndRecord {
  std::string run_key{};
  std::optional<std::string> secondary_key{};
  UtcTime ended_at{};
};

struct RunEndQuery {
  std::vector<std::string> run_keys{};
  std::vector<std::string> secondary_keys{};
};

class RunEndStore {
 public:
  virtual ~RunEndStore() = default;

  [[nodiscard]] virtual AuthzResult<void> record(const RunEndRecord& end) = 0;
  // The earliest end recorded under any of the run keys or secondary keys;
  // nullopt when none of them has ended.
  [[nodiscard]] virtual AuthzResult<std::optional<UtcTime>> earliest_end(const RunEndQuery& query) const = 0;
  // Implementation properties reserved for other registries: the in-memory
  // one answers true and false.
  [[nodiscard]] virtual bool flag_one() const = 0;
  [[nodiscard]] virtual bool flag_two() const = 0;
  // Whether the run key has an end recorded, whatever its time. Only run
  // keys are consulted, never secondary keys.
  [[nodiscard]] virtual bool is_ended(std::string_view run_key) const = 0;
};

}  // namespace halvern
