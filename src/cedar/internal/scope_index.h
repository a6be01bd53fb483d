// An index of policies by their scope, so that an authorization evaluates
// only the policies whose scope can match the request.
//
// Each policy is filed under one of its constraints: the principal or
// resource uid of an `==`, `in` or `is ... in` constraint, the uids of its
// action constraint, or the entity type of an `is` constraint, whichever
// bucket is smallest when it is added; a policy with an unconstrained scope
// is always a candidate. A request looks up its principal, action and
// resource uids together with their ancestors (for `in`) and their types.
// Scope constraints cannot fail, so skipping a policy whose scope cannot
// match changes no decision and no error.
// Covered by tests/cedar/policy_set_test.cc and the conformance corpus.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "cedar/entities.h"
#include "cedar/internal/ast.h"
#include "cedar/request.h"

namespace halvern::cedar::internal {

class ScopeIndex {
 public:
  void add(const PolicyBody& policy, std::uint32_t position);
  void clear();
  // Appends the candidate positions to out, then sorts out and removes
  // duplicates.
  void collect(const Request& request, const Entities& entities, std::vector<std::uint32_t>& out) const;

 private:
  using Positions = std::vector<std::uint32_t>;
  using UidBuckets = std::unordered_map<EntityUid, Positions, EntityUidHash>;
  using TypeBuckets = std::unordered_map<std::string, Positions>;

  static void collect_uid(const UidBuckets& buckets, const EntityUid& uid, const Entities& entities,
                          std::vector<std::uint32_t>& out);

  UidBuckets principal_uids_;
  UidBuckets action_uids_;
  UidBuckets resource_uids_;
  TypeBuckets principal_types_;
  TypeBuckets resource_types_;
  Positions unconstrained_;
};

}  // namespace halvern::cedar::internal
