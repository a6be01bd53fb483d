// ExpiringRecord: a record that the expiring record store creates itself,
// with its own id, creation time and expiry, listed under its subject's id
// and its target id. RecordSubject and RecordTerms are carried whole; the
// store reads only the subject's id. Plain value types with deep copies.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "models/intent.h"
#include "models/opaque.h"
#include "platform/json_value.h"
#include "platform/time.h"

namespace halvern {

struct RecordSubject {
  std::string id{};                        // key of the subject index
  std::optional<std::string> extra_text_a{};
  std::optional<std::string> extra_text_b{};
  std::string extra_text_c{};
  std::vector<std::string> extra_list_a{};
  std::vector<std::string> extra_list_b{};
  std::optional<std::string> extra_text_d{};
  std::optional<std::string> extra_text_e{};
  std::map<std::string, json::Value> extra_map{};
  OpaqueBlock extra_values{};

  friend bool operator==(const RecordSubject&, const RecordSubject&) = default;
};

struct RecordTerms {
  std::vector<std::string> extra_list_a{};
  std::vector<std::string> extra_list_b{};
  std::vector<IntentCategory> categories{};
  OpaqueBlock extra_values{};

  friend bool operator==(const RecordTerms&, const RecordTerms&) = default;
};

// Live while expires_at is strictly later than now (a record whose expiry
// equals now is expired); active while live and not marked.
struct ExpiringRecord {
  std::string id{};                        // fresh UUID v4, lower-case hyphenated
  RecordSubject subject{};
  std::string label{};
  std::string target_id{};                 // key of the target index
  std::optional<std::string> note{};       // never set by the in-memory store
  RecordTerms terms{};
  std::optional<std::string> tag{};
  std::optional<std::string> detail{};
  UtcTime created_at{};
  UtcTime expires_at{};
  bool marked = false;                     // one-way: false to true

  friend bool operator==(const ExpiringRecord&, const ExpiringRecord&) = default;
};

struct ExpiringRecordStats {
  std::uint64_t total_count = 0;
  std::uint64_t active_count = 0;          // live and not marked
  std::uint64_t marked_count = 0;          // live or expired
  std::uint64_t expired_count = 0;         // marked or not

  friend bool operator==(const ExpiringRecordStats&, const ExpiringRecordStats&) = default;
};

}  // namespace halvern
