// StampedRecord: a record found by a lookup key, naming a subject, ordered by
// its sort time, that may expire and can be unmarked; kept by the stamped
// record store. Listed as active while `active` is set and it is unexpired
// (an expiry equal to now is still unexpired). Plain value type.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/time.h"

namespace halvern {

struct StampedRecord {
  std::string id{};                        // store key
  std::string lookup_key{};
  std::string subject_key{};
  std::string extra_text_a{};
  std::string extra_text_b{};
  std::string extra_text_c{};
  std::vector<std::string> extra_list_a{};
  std::vector<std::string> extra_list_b{};
  std::string extra_text_d{};
  std::optional<std::string> extra_text_e{};
  std::optional<std::string> extra_text_f{};
  std::optional<std::string> unmark_text{};  // set by unmark
  UtcTime sort_time{};                     // full listing order, newest first
  std::optional<UtcTime> expires_at{};     // absent: never expires
  std::optional<UtcTime> touched_at{};     // set by touch
  std::optional<UtcTime> unmarked_at{};    // set by unmark
  bool active = true;

  friend bool operator==(const StampedRecord&, const StampedRecord&) = default;
};

}  // namespace halvern
