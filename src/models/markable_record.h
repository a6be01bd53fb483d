// MarkableRecord: a record of a group, naming a subject, that may expire and
// can be marked; kept by the markable record store. Active while unmarked and
// unexpired (an expiry equal to now is still unexpired). Plain value type.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/time.h"

namespace halvern {

struct MarkableRecord {
  std::string id{};                      // store key
  std::string group_key{};
  std::string subject_key{};
  std::string extra_text_a{};
  std::string extra_text_b{};
  std::vector<std::string> extra_list_a{};
  std::vector<std::string> extra_list_b{};
  std::optional<std::string> mark_text{};  // set by mark
  std::string extra_text_c{};
  std::optional<std::string> extra_text_d{};
  UtcTime extra_time_a{};
  UtcTime extra_time_b{};
  std::optional<UtcTime> expires_at{};   // absent: never expires
  std::optional<UtcTime> touched_at{};   // set by touch
  std::optional<UtcTime> marked_at{};    // set by mark
  bool marked = false;

  friend bool operator==(const MarkableRecord&, const MarkableRecord&) = default;
};

}  // namespace halvern
