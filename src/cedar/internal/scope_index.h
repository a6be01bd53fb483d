// An index of policies by their scope, so that an authorization evaluates
// only the policies whose scope can match the request.
//
// Each policy is filed under one of its constraints: the principal or
// resource uid of an `==`, `in` or `is ... in` constraint, the uids of its
// action constraint, or the entity type of an `is` constraint, whichever
// bucket is smallest when it is added; a policy with an unconstrained scope
// is always a candidate. A request looks up its principal, action and
// resource uids together with their ancestors (for `in`) and their types,
// marks the positions found in a bitmap (which also orders them), and drops
// those whose compact scope summary (hashes of the constrained uids and
// types) cannot match, without touching the policies themselves. Both steps
// ask the ancestors by hash, so an entity with many ancestors costs no more
// per candidate than one with a few.
// Scope constraints cannot fail, so skipping a policy whose scope cannot
// match changes no decision and no error. Hash collisions only let a
// policy through to the full scope check.
// Policies share few distinct scopes: each distinct scope gets an id when
// a policy with it is added, and collect_matching checks each scope once
// per request (compact summary, then the evaluator's full check), then
// each policy by its scope's verdict.
// Covered by tests/cedar/authorizer_test.cc (against a full scan) and the
// conformance corpus.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "cedar/entities.h"
#include "cedar/internal/ancestor_set.h"
#include "cedar/internal/ast.h"
#include "cedar/internal/request_ancestors.h"
#include "cedar/request.h"

namespace halvern::cedar::internal {

class Evaluator;

class ScopeIndex {
 public:
  void add(const PolicyBody& policy, std::uint32_t position);
  // Leaves the policy at position out of every later collect(); its bucket
  // entries stay until the next clear().
  void remove(std::uint32_t position) { summaries_[position].removed = true; }
  void clear();
  // Replaces out with the candidate positions, ascending.
  void collect(const Request& request, const RequestAncestors& ancestors, std::vector<std::uint32_t>& out) const;
  // Replaces out with the positions, ascending, of the policies whose scope
  // matches the evaluator's request (Evaluator::scope_matches): no caller
  // check is left.
  void collect_matching(const Evaluator& evaluator, std::vector<std::uint32_t>& out) const;

 private:
  using Positions = std::vector<std::uint32_t>;
  using UidBuckets = std::unordered_map<EntityUid, Positions, EntityUidHash>;
  using TypeBuckets = std::unordered_map<std::string, Positions>;

  // What the scope of one policy needs, as hashes: 48 bytes per policy, so
  // that checking thousands of candidates stays in cache.
  struct Summary {
    std::uint64_t principal_uid = 0;
    std::uint64_t principal_type = 0;
    std::uint64_t action_uid = 0;  // for `==` and a one-element `in`
    std::uint64_t resource_uid = 0;
    std::uint64_t resource_type = 0;
    EntityConstraint::Kind principal = EntityConstraint::Kind::Any;
    EntityConstraint::Kind resource = EntityConstraint::Kind::Any;
    ActionConstraint::Kind action = ActionConstraint::Kind::Any;
    bool action_list = false;  // an `in` over several uids: left to the full check
    bool removed = false;      // the policy left the set
  };
  // A request entity: the hashes of its uid and type, and its ancestors.
  struct Keys {
    std::uint64_t uid;
    std::uint64_t type;
    const AncestorSet& ancestors;
  };

  // A scope as the evaluator checks it, kept once for all policies that share it.
  struct Scope {
    EntityConstraint principal;
    ActionConstraint action;
    EntityConstraint resource;
  };

  // Marks every position whose bucket the request reaches (a superset of the candidates).
  void mark_reached(const Request& request, const RequestAncestors& ancestors,
                    std::vector<std::uint64_t>& bitmap) const;
  static void mark(const UidBuckets& buckets, const EntityUid& uid, const AncestorSet& ancestors,
                   std::vector<std::uint64_t>& bitmap);
  // The id of the policy's scope, a new one for a scope not met before.
  std::uint32_t scope_id(const PolicyBody& policy);
  static bool same_constraint(const EntityConstraint& a, const EntityConstraint& b);
  static std::uint64_t scope_hash(const PolicyBody& policy);
  // Inlined into collect's loop over every candidate.
  [[gnu::always_inline]] static inline bool may_match(EntityConstraint::Kind kind, std::uint64_t uid,
                                                      std::uint64_t type, const Keys& keys);
  [[gnu::always_inline]] static inline bool may_match(const Summary& summary, const Keys& principal,
                                                      const Keys& action, const Keys& resource);

  UidBuckets principal_uids_;
  UidBuckets action_uids_;
  UidBuckets resource_uids_;
  TypeBuckets principal_types_;
  TypeBuckets resource_types_;
  Positions unconstrained_;
  std::vector<Summary> summaries_;  // by position
  std::vector<std::uint32_t> scope_of_;  // by position: the id of its scope
  std::vector<Scope> scopes_;            // by id
  std::unordered_multimap<std::uint64_t, std::uint32_t> scope_ids_;  // by scope_hash
};

}  // namespace halvern::cedar::internal
