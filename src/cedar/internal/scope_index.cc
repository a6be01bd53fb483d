#include "cedar/internal/scope_index.h"

#include <algorithm>
#include <limits>

namespace halvern::cedar::internal {

namespace {

std::size_t bucket_size(const auto& buckets, const auto& key) {
  auto it = buckets.find(key);
  return it == buckets.end() ? 0 : it->second.size();
}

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

const std::string* constraint_type(const EntityConstraint& constraint) {
  return constraint.kind == EntityConstraint::Kind::Is ? &constraint.type : nullptr;
}

}  // namespace

void ScopeIndex::add(const PolicyBody& policy, std::uint32_t position) {
  constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  enum class Choice { Unconstrained, PrincipalUid, ResourceUid, ActionUids, PrincipalType, ResourceType };
  Choice choice = Choice::Unconstrained;
  std::size_t best = kNone;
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
    case Choice::PrincipalUid: principal_uids_[*principal].push_back(position); break;
    case Choice::ResourceUid: resource_uids_[*resource].push_back(position); break;
    case Choice::ActionUids:
      for (const EntityUid& uid : policy.action.uids) action_uids_[uid].push_back(position);
      break;
    case Choice::PrincipalType: principal_types_[policy.principal.type].push_back(position); break;
    case Choice::ResourceType: resource_types_[policy.resource.type].push_back(position); break;
  }
}

void ScopeIndex::clear() { *this = ScopeIndex(); }

void ScopeIndex::collect_uid(const UidBuckets& buckets, const EntityUid& uid, const Entities& entities,
                             std::vector<std::uint32_t>& out) {
  if (buckets.empty()) return;
  auto append = [&](const EntityUid& key) {
    if (auto it = buckets.find(key); it != buckets.end()) out.insert(out.end(), it->second.begin(), it->second.end());
  };
  append(uid);
  for (const EntityUid& ancestor : entities.ancestors(uid)) append(ancestor);
}

void ScopeIndex::collect(const Request& request, const Entities& entities, std::vector<std::uint32_t>& out) const {
  out.insert(out.end(), unconstrained_.begin(), unconstrained_.end());
  collect_uid(principal_uids_, request.principal(), entities, out);
  collect_uid(action_uids_, request.action(), entities, out);
  collect_uid(resource_uids_, request.resource(), entities, out);
  auto append_type = [&](const TypeBuckets& buckets, std::string_view type) {
    if (buckets.empty()) return;
    if (auto it = buckets.find(std::string(type)); it != buckets.end()) {
      out.insert(out.end(), it->second.begin(), it->second.end());
    }
  };
  append_type(principal_types_, request.principal().type());
  append_type(resource_types_, request.resource().type());
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace halvern::cedar::internal
