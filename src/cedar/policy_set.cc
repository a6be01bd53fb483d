#include "cedar/policy_set.h"

#include "cedar/internal/ast.h"
#include "cedar/internal/scope_index.h"

namespace halvern::cedar {

PolicySet::PolicySet() : index_(std::make_unique<internal::ScopeIndex>()) {}
PolicySet::~PolicySet() = default;
PolicySet::PolicySet(const PolicySet& other)
    : policies_(other.policies_),
      positions_(other.positions_),
      index_(std::make_unique<internal::ScopeIndex>(*other.index_)) {}
PolicySet& PolicySet::operator=(const PolicySet& other) {
  if (this != &other) *this = PolicySet(other);
  return *this;
}
PolicySet::PolicySet(PolicySet&&) noexcept = default;
PolicySet& PolicySet::operator=(PolicySet&&) noexcept = default;

std::expected<PolicySet, Error> PolicySet::parse(std::string_view text, const ParseOptions& options) {
  auto policies = parse_policies(text, options);
  if (!policies) return std::unexpected(std::move(policies.error()));
  PolicySet set;
  for (Policy& policy : *policies) {
    auto added = set.add(std::move(policy));
    if (!added) return std::unexpected(std::move(added.error()));
  }
  return set;
}

std::expected<void, Error> PolicySet::add(Policy policy) {
  if (positions_.contains(policy.id())) {
    return std::unexpected(
        Error(ErrorKind::DuplicatePolicyId, "duplicate template or policy id `" + policy.id() + "`"));
  }
  auto position = static_cast<std::uint32_t>(policies_.size());
  positions_.emplace(policy.id(), position);
  index_->add(policy.body(), position);
  policies_.push_back(std::move(policy));
  return {};
}

std::expected<Policy, Error> PolicySet::remove(std::string_view id) {
  auto it = positions_.find(std::string(id));
  if (it == positions_.end()) {
    return std::unexpected(Error(ErrorKind::PolicyNotFound, "no policy with id `" + std::string(id) + "`"));
  }
  std::uint32_t position = it->second;
  Policy removed = std::move(policies_[position]);
  policies_.erase(policies_.begin() + position);
  rebuild_index();
  return removed;
}

void PolicySet::rebuild_index() {
  positions_.clear();
  index_->clear();
  for (std::uint32_t i = 0; i < policies_.size(); ++i) {
    positions_.emplace(policies_[i].id(), i);
    index_->add(policies_[i].body(), i);
  }
}

const Policy* PolicySet::find(std::string_view id) const {
  auto it = positions_.find(std::string(id));
  return it == positions_.end() ? nullptr : &policies_[it->second];
}

void PolicySet::candidates(const Request& request, const Entities& entities, std::vector<std::uint32_t>& out) const {
  internal::AncestorSet scratch[3];
  internal::RequestAncestors ancestors{&entities.ancestor_set(request.principal(), scratch[0]),
                                      &entities.ancestor_set(request.action(), scratch[1]),
                                      &entities.ancestor_set(request.resource(), scratch[2])};
  candidates(request, ancestors, out);
}

void PolicySet::candidates(const Request& request, const internal::RequestAncestors& ancestors,
                           std::vector<std::uint32_t>& out) const {
  index_->collect(request, ancestors, out);
}

}  // namespace halvern::cedar
