/*
 * Narrows a policy set to the policies whose scope can match a request. add() files each policy
 * under one constraint of its scope and gives policies with equal scopes a shared scope id where
 * it can; a lookup marks in a bitmap what the request's uids, types and ancestors reach, then
 * filters the marked positions. collect() filters by hashes alone, so it may let through a policy
 * that does not match, while collect_matching() asks the evaluator, at most once per scope id.
 * Both give positions in ascending order. remove() only flags a position: its bucket entries stay,
 * and lookups skip them.
 */
#include "cedar/internal/scope_index.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <utility>

#include "cedar/internal/evaluator.h"
#include "platform/thread_kept.h"

namespace halvern::cedar::internal {

namespace {

std::size_t bucket_size(const auto& buckets, const auto& key) {
  const auto* positions = buckets.find(key);
  return positions == nullptr ? 0 : positions->size();
}

// Null for the kinds that name no uid. The other three dereference constraint.uid, so it must be
// set for them.
const EntityUid* constraint_uid(const EntityConstraint& constraint) {
  switch (constraint.kind) {
    case EntityConstraint::Kind::Equal:
    case EntityConstraint::Kind::In:
    case EntityConstraint::Kind::IsIn: return &*constraint.uid;
    case EntityConstraint::Kind::Any:
    case EntityConstraint::Kind::Is: return nullptr;
  }
  return nullptr;
}

// IsIn gives null here: it is filed by its uid, and its type is checked when a lookup filters.
const std::string* constraint_type(const EntityConstraint& constraint) {
  return constraint.kind == EntityConstraint::Kind::Is ? &constraint.type : nullptr;
}

std::uint64_t type_hash(std::string_view type) { return std::hash<std::string_view>{}(type); }

// The 0 for a constraint without a uid is not compared for a match: may_match reads the uid only
// for Equal, In and IsIn.
std::uint64_t uid_hash(const EntityConstraint& constraint) {
  const EntityUid* uid = constraint_uid(constraint);
  return uid != nullptr ? uid->hash() : 0;
}

// Each scope's verdict in the current call on this thread, stamped with the
// call's number: a stamp from an earlier call reads as not yet known, so no
// call clears the array (at thousands of scopes, clearing it cost more than
// the few verdicts a request needs).
class ScopeVerdicts {
 public:
  // One call's verdicts, read through this view, bound once.
  struct Call {
    std::span<std::uint32_t> stamped;  // by scope: call number * 2 + whether it matches
    std::uint32_t stamp;               // this call's number * 2

    // The scope's verdict, found by `matches()` the first time the call asks.
    template <typename Matches>
    bool verdict(std::uint32_t scope, Matches matches) const {
      std::uint32_t& stamped_scope = stamped[scope];
      // The low bit holds the verdict, so setting it on both sides compares the call numbers
      // alone. In call 5 the stamp is 10: a stored 10 or 11 is this call's answer, while 9, left
      // by call 4, differs from 11 and runs matches().
      if ((stamped_scope | 1) != (stamp | 1)) stamped_scope = stamp | (matches() ? 1U : 0U);
      return (stamped_scope & 1) != 0;
    }
  };

  // Starts a call over `scopes` scopes; every verdict is unknown.
  Call start(std::size_t scopes) {
    // The number is shifted left by one, so it must fit in 31 bits. Past that the stamps are
    // cleared and counting restarts, or an old stamp could pass for a current one. It restarts at
    // 1, not 0, because a zeroed entry must read as unknown.
    if (++call_ > kLastCall) {
      std::ranges::fill(stamped_, 0);
      call_ = 1;
    }
    // Only grows, since indexes of different sizes may use the same thread's array. Growing may
    // move it, so a Call must not be used after the next start().
    if (stamped_.size() < scopes) stamped_.resize(scopes, 0);
    return Call{std::span(stamped_).first(scopes), call_ << 1};
  }

 private:
  static constexpr std::uint32_t kLastCall = UINT32_MAX >> 1;
  std::vector<std::uint32_t> stamped_;
  std::uint32_t call_ = 0;
};

}  // namespace

// Any one constraint will do for filing, as all of them must hold for a match; the one whose
// buckets hold the fewest policies so far is chosen. With 40 policies under the principal's uid
// and 3 under the resource's, the resource's is taken. On a tie the candidate considered first
// stays, so uids go before types.
void ScopeIndex::add(const PolicyBody& policy, std::uint32_t position, Slots slots) {
  constexpr std::size_t kNoCost = std::numeric_limits<std::size_t>::max();
  enum class Choice { Unconstrained, PrincipalUid, ResourceUid, ActionUids, PrincipalType, ResourceType };
  Choice choice = Choice::Unconstrained;
  std::size_t best = kNoCost;
  auto consider = [&](Choice candidate, std::size_t cost) {
    if (cost < best) {
      best = cost;
      choice = candidate;
    }
  };
  const EntityUid* principal = constraint_uid(policy.principal);
  const EntityUid* resource = constraint_uid(policy.resource);
  if (principal != nullptr) consider(Choice::PrincipalUid, bucket_size(principal_uids_, *principal));
  if (resource != nullptr) consider(Choice::ResourceUid, bucket_size(resource_uids_, *resource));
  if (policy.action.kind != ActionConstraint::Kind::Any) {
    // The policy would be filed under each listed uid, so the costs add up. An empty list costs 0
    // and, if chosen, files the policy nowhere: no lookup reaches it.
    std::size_t cost = 0;
    for (const EntityUid& uid : policy.action.uids) cost += bucket_size(action_uids_, uid);
    consider(Choice::ActionUids, cost);
  }
  if (const std::string* type = constraint_type(policy.principal)) {
    consider(Choice::PrincipalType, bucket_size(principal_types_, *type));
  }
  if (const std::string* type = constraint_type(policy.resource)) {
    consider(Choice::ResourceType, bucket_size(resource_types_, *type));
  }
  switch (choice) {
    case Choice::Unconstrained: unconstrained_.push_back(position); break;
    case Choice::PrincipalUid: principal_uids_.file(*principal).push_back(position); break;
    case Choice::ResourceUid: resource_uids_.file(*resource).push_back(position); break;
    case Choice::ActionUids:
      for (const EntityUid& uid : policy.action.uids) action_uids_.file(uid).push_back(position);
      break;
    case Choice::PrincipalType: principal_types_.file(policy.principal.type).push_back(position); break;
    case Choice::ResourceType: resource_types_.file(policy.resource.type).push_back(position); break;
  }

  Summary summary;
  summary.principal = policy.principal.kind;
  summary.principal_uid = uid_hash(policy.principal);
  summary.principal_type = type_hash(policy.principal.type);
  summary.resource = policy.resource.kind;
  summary.resource_uid = uid_hash(policy.resource);
  summary.resource_type = type_hash(policy.resource.type);
  summary.action = policy.action.kind;
  // A summary has room for one action hash, so with any other number of uids the flag tells
  // may_match not to compare it.
  summary.action_list = policy.action.uids.size() != 1;
  if (!summary.action_list) summary.action_uid = policy.action.uids.front().hash();
  if (summaries_.size() <= position) summaries_.resize(position + 1);
  summaries_[position] = summary;

  if (scope_of_.size() <= position) scope_of_.resize(position + 1);
  scope_of_[position] = scope_id(policy, position, slots);
}

// The position must have been added, as both arrays are indexed unchecked. Clearing the
// representative keeps scope_id() from reading the body of a removed policy; policies that share
// the id keep it, but a later one with the same scope gets a new id.
void ScopeIndex::remove(std::uint32_t position) {
  summaries_[position].removed = true;
  std::uint32_t& representative = representatives_[scope_of_[position]];
  if (representative == position) representative = kNone;
}

// Missing an equal scope only costs one more evaluation per request, so the probe may be short.
// Joining two different scopes would give wrong answers, so a matching hash is confirmed by
// comparing the scopes in full.
std::uint32_t ScopeIndex::scope_id(const PolicyBody& policy, std::uint32_t position, Slots slots) {
  const std::uint64_t hash = scope_hash(policy);
  if (!scope_table_.empty()) {
    const std::size_t mask = scope_table_.size() - 1;
    std::size_t slot = hash & mask;
    for (std::size_t probe = 0; probe < kMaxScopeProbes; ++probe, slot = (slot + 1) & mask) {
      const ScopeSlot& entry = scope_table_[slot];
      // Entries are not taken out of the table one by one, so an empty slot means the scope was
      // not filed further on.
      if (entry.id == kNone) break;
      if (entry.hash != hash) continue;
      const std::uint32_t representative = representatives_[entry.id];
      if (representative != kNone && same_scope(slots[representative]->body(), policy)) return entry.id;
    }
  }
  const auto id = static_cast<std::uint32_t>(representatives_.size());
  representatives_.push_back(position);
  // Keeps the table at most half full: 64 slots take 32 entries, and the 33rd (66 > 64) doubles
  // them. The first scope ever added gets its 64 slots here too. Sizes stay powers of two, which
  // the masks rely on.
  if ((scope_table_used_ + 1) * 2 > scope_table_.size()) {
    // Twice the slots, the entries filed again (one whose probe is now too
    // long is dropped: its policies keep their id, a later one gets a new).
    std::vector<ScopeSlot> old = std::exchange(scope_table_, std::vector<ScopeSlot>(std::max<std::size_t>(64, scope_table_.size() * 2)));
    scope_table_used_ = 0;
    for (const ScopeSlot& entry : old) {
      if (entry.id != kNone) file_scope(entry);
    }
  }
  // The result may be ignored: an id that found no slot is still valid, only not found again.
  file_scope(ScopeSlot{hash, id});
  return id;
}

// The table must not be empty, or the mask would be all ones and index past it.
bool ScopeIndex::file_scope(ScopeSlot entry) {
  const std::size_t mask = scope_table_.size() - 1;
  std::size_t slot = entry.hash & mask;
  for (std::size_t probe = 0; probe < kMaxScopeProbes; ++probe, slot = (slot + 1) & mask) {
    if (scope_table_[slot].id == kNone) {
      scope_table_[slot] = entry;
      ++scope_table_used_;
      return true;
    }
  }
  return false;
}

// Action lists are compared in order, so the same uids listed differently count as two scopes, at
// the cost of a second id.
bool ScopeIndex::same_scope(const PolicyBody& a, const PolicyBody& b) {
  auto same_constraint = [](const EntityConstraint& x, const EntityConstraint& y) {
    return x.kind == y.kind && x.uid == y.uid && x.type == y.type;
  };
  return same_constraint(a.principal, b.principal) && same_constraint(a.resource, b.resource) &&
         a.action.kind == b.action.kind && a.action.uids == b.action.uids;
}

// Must depend on nothing that same_scope() ignores, or equal scopes would land in different slots.
std::uint64_t ScopeIndex::scope_hash(const PolicyBody& policy) {
  auto mix = [](std::uint64_t hash, std::uint64_t part) {
    // Multiplying carries bits only upward, while slots are picked by the low bits; the shifted
    // term brings high bits back down.
    return (hash ^ part) * 0x9E3779B97F4A7C15ULL + (hash >> 29);
  };
  auto constraint_hash = [&](std::uint64_t hash, const EntityConstraint& constraint) {
    hash = mix(hash, static_cast<std::uint64_t>(constraint.kind));
    return mix(mix(hash, uid_hash(constraint)), type_hash(constraint.type));
  };
  std::uint64_t hash = constraint_hash(constraint_hash(0, policy.principal), policy.resource);
  hash = mix(hash, static_cast<std::uint64_t>(policy.action.kind));
  for (const EntityUid& uid : policy.action.uids) hash = mix(hash, uid.hash());
  return hash;
}

void ScopeIndex::clear() { *this = ScopeIndex(); }

// Marks more than matches: a bucket mixes Equal and In policies, so an Equal one filed under an
// ancestor is marked too and must be filtered out afterwards. The bitmap must already cover every
// filed position.
void ScopeIndex::mark(const UidBuckets& buckets, const EntityUid& uid, const AncestorSet& ancestors,
                      std::vector<std::uint64_t>& bitmap) {
  if (buckets.empty()) return;
  auto mark_positions = [&](const Positions& positions) {
    for (std::uint32_t position : positions) bitmap[position / 64] |= std::uint64_t{1} << (position % 64);
  };
  // The entity's own uid is looked up apart from its ancestors, since `in` holds for the entity
  // itself.
  if (const Positions* positions = buckets.find(uid)) mark_positions(*positions);
  // Whichever is smaller is walked, the other asked.
  if (ancestors.size() <= buckets.size()) {
    for (const EntityUid* ancestor : ancestors.members()) {
      if (const Positions* positions = buckets.find(*ancestor)) mark_positions(*positions);
    }
  } else {
    for (std::size_t bucket = 0; bucket < buckets.size(); ++bucket) {
      if (ancestors.contains(buckets.keys()[bucket])) mark_positions(buckets.at(bucket));
    }
  }
}

// Equal uids and types have equal hashes, so false is certain; true may come from a collision and
// is only a maybe.
bool ScopeIndex::may_match(EntityConstraint::Kind kind, std::uint64_t uid, std::uint64_t type, const Keys& keys) {
  auto in = [&] { return uid == keys.uid || keys.ancestors.contains_hash(uid); };
  switch (kind) {
    case EntityConstraint::Kind::Any: return true;
    case EntityConstraint::Kind::Equal: return uid == keys.uid;
    case EntityConstraint::Kind::In: return in();
    case EntityConstraint::Kind::Is: return type == keys.type;
    case EntityConstraint::Kind::IsIn: return type == keys.type && in();
  }
  return true;
}

bool ScopeIndex::may_match(const Summary& summary, const Keys& principal, const Keys& action, const Keys& resource) {
  if (summary.removed) return false;
  if (!may_match(summary.principal, summary.principal_uid, summary.principal_type, principal)) return false;
  if (!may_match(summary.resource, summary.resource_uid, summary.resource_type, resource)) return false;
  switch (summary.action) {
    case ActionConstraint::Kind::Any: return true;
    case ActionConstraint::Kind::Equal: return summary.action_uid == action.uid;
    case ActionConstraint::Kind::In:
      // A list passes unchecked, even when the policy was reached through its principal or
      // resource, so the caller still has to test the action.
      return summary.action_list || may_match(EntityConstraint::Kind::In, summary.action_uid, 0, action);
  }
  return true;
}

void ScopeIndex::mark_reached(const Request& request, const RequestAncestors& ancestors,
                              std::vector<std::uint64_t>& bitmap) const {
  // One bit per policy: marking sorts and removes duplicates in one pass.
  bitmap.assign((summaries_.size() + 63) / 64, 0);
  for (std::uint32_t position : unconstrained_) bitmap[position / 64] |= std::uint64_t{1} << (position % 64);
  mark(principal_uids_, request.principal(), *ancestors.principal, bitmap);
  mark(action_uids_, request.action(), *ancestors.action, bitmap);
  mark(resource_uids_, request.resource(), *ancestors.resource, bitmap);
  auto mark_type = [&](const TypeBuckets& buckets, std::string_view type) {
    if (buckets.empty()) return;
    if (const Positions* positions = buckets.find(type)) {
      for (std::uint32_t position : *positions) bitmap[position / 64] |= std::uint64_t{1} << (position % 64);
    }
  };
  mark_type(principal_types_, request.principal().type());
  mark_type(resource_types_, request.resource().type());
}

// The ancestors must be those of this request's entities, as they are not checked against it.
void ScopeIndex::collect(const Request& request, const RequestAncestors& ancestors,
                         std::vector<std::uint32_t>& out) const {
  out.clear();
  thread_local ThreadKept<std::vector<std::uint64_t>> thread_bitmap;
  mark_reached(request, ancestors, thread_bitmap.get());
  const std::span<const std::uint64_t> bitmap = thread_bitmap.span();
  Keys principal{request.principal().hash(), type_hash(request.principal().type()), *ancestors.principal};
  Keys action{request.action().hash(), 0, *ancestors.action};
  Keys resource{request.resource().hash(), type_hash(request.resource().type()), *ancestors.resource};
  for (std::size_t word = 0; word < bitmap.size(); ++word) {
    // Clearing the lowest set bit each round visits only marked policies. Bits 4 and 6 of word 1
    // give positions 68 and 70.
    for (std::uint64_t bits = bitmap[word]; bits != 0; bits &= bits - 1) {
      auto position = static_cast<std::uint32_t>(word * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
      if (may_match(summaries_[position], principal, action, resource)) out.push_back(position);
    }
  }
}

void ScopeIndex::collect_matching(const Evaluator& evaluator, Slots slots, std::vector<std::uint32_t>& out) const {
  out.clear();
  thread_local ThreadKept<std::vector<std::uint64_t>> thread_bitmap;
  thread_local ThreadKept<ScopeVerdicts> thread_verdicts;
  mark_reached(evaluator.request(), evaluator.request_ancestors(), thread_bitmap.get());
  const ScopeVerdicts::Call verdicts = thread_verdicts.get().start(representatives_.size());
  const std::span<const std::uint64_t> bitmap = thread_bitmap.span();
  for (std::size_t word = 0; word < bitmap.size(); ++word) {
    for (std::uint64_t bits = bitmap[word]; bits != 0; bits &= bits - 1) {
      auto position = static_cast<std::uint32_t>(word * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
      // Comes before the verdict, so that the slot of a removed policy is not read.
      if (summaries_[position].removed) continue;
      // The first policy of a scope to be asked answers for the others with its id, which is sound
      // because they passed same_scope().
      const bool matches = verdicts.verdict(scope_of_[position],
                                            [&] { return evaluator.scope_matches(slots[position]->body()); });
      if (matches) out.push_back(position);
    }
  }
}

}  // namespace halvern::cedar::internal
