// The create and update of the keyed stores, with their standard refusals:
// "<Kind> '<id>' already exists" (EntityAlreadyExists) and "<Kind> '<id>'
// not found" (EntityNotFound). The record is handed back on success.
#pragma once

#include <string_view>
#include <utility>

#include "models/authz_error.h"
#include "storage/internal/record_map.h"
#include "storage/store_errors.h"

namespace halvern::storage::internal {

template <typename Record, RecordHolding holding>
[[nodiscard]] AuthzResult<Record> create_record(RecordMap<Record, holding>& records, Record record,
                                                std::string_view kind) {
  if (!records.insert_new(record)) return std::unexpected(already_exists_error(kind, record.id));
  return record;
}

template <typename Record, RecordHolding holding>
[[nodiscard]] AuthzResult<Record> update_record(RecordMap<Record, holding>& records, Record record,
                                                std::string_view kind) {
  if (!records.replace_existing(record)) return std::unexpected(not_found_error(kind, record.id));
  return record;
}

}  // namespace halvern::storage::internal
