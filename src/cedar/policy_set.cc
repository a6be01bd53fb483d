/*
 * Keeps policies in numbered slots, beside two structures that work with slot positions:
 * positions_ finds a policy by id, and index_ narrows a request down to the slots whose scope may
 * match. add fills all three, and remove frees a slot in place, so other policies keep their
 * positions until rebuild_index renumbers them. positions_ is handed id_at, which reads ids out of
 * the slots, so a slot must hold its policy whenever its position is added or removed.
 */
#include "cedar/policy_set.h"

#include "cedar/internal/ast.h"
#include "cedar/internal/scope_index.h"

namespace halvern::cedar {

PolicySet::PolicySet() : index_(std::make_unique<internal::ScopeIndex>()) {}
PolicySet::~PolicySet() = default;
// The index is copied as it stands: it was filled with slot positions, and the copied slots keep
// the same ones, free slots included.
PolicySet::PolicySet(const PolicySet& other)
    : slots_(other.slots_),
      size_(other.size_),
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
  set.slots_.reserve(policies->size());
  for (Policy& policy : *policies) {
    auto added = set.add(std::move(policy));
    if (!added) return std::unexpected(std::move(added.error()));
  }
  return set;
}

Error PolicySet::duplicate_id_error(std::string_view id) {
  return Error(ErrorKind::DuplicatePolicyId, "duplicate template or policy id `" + std::string(id) + "`");
}

std::expected<void, Error> PolicySet::add(Policy policy) {
  if (positions_.find(policy.id(), id_at()) != positions_.kAbsent) {
    return std::unexpected(duplicate_id_error(policy.id()));
  }
  // Free slots count too, so a freed position is not reused: with three slots, one of them free,
  // the new policy gets position 3 and stays last in insertion order.
  auto position = static_cast<std::uint32_t>(slots_.size());
  index_->add(policy.body(), position, slots_);
  slots_.emplace_back(std::move(policy));
  positions_.add(position, id_at());
  ++size_;
  return {};
}

std::expected<Policy, Error> PolicySet::remove(std::string_view id) {
  const std::size_t found = positions_.find(id, id_at());
  if (found == positions_.kAbsent) {
    return std::unexpected(Error(ErrorKind::PolicyNotFound, "no policy with id `" + std::string(id) + "`"));
  }
  const auto position = static_cast<std::uint32_t>(found);
  // Must come before the reset below, while id_at can still read the id from the slot.
  positions_.remove(position, id_at());
  Policy removed = std::move(*slots_[position]);
  // Moving from the optional leaves it engaged; the reset is what marks the slot as free.
  slots_[position].reset();
  index_->remove(position);
  --size_;
  // Free slots cost every authorization a little: squeeze them out once they
  // outnumber the policies (and are not just a few).
  constexpr std::size_t kFewFreeSlots = 64;
  const std::size_t free_slots = slots_.size() - size_;
  // Starting from 100 full slots, the 65th removal triggers this, with 65 free against 35
  // policies. At 51 free the first test already holds, but the second does not.
  if (free_slots > size_ && free_slots > kFewFreeSlots) rebuild_index();
  return removed;
}

void PolicySet::rebuild_index() {
  // Policies behind a free slot move down here, so both lookup structures are emptied and filled
  // with the new positions.
  std::erase_if(slots_, [](const std::optional<Policy>& slot) { return !slot.has_value(); });
  positions_.reset(slots_.size());
  index_->clear();
  for (std::uint32_t i = 0; i < slots_.size(); ++i) {
    positions_.add(i, id_at());
    index_->add(slots_[i]->body(), i, slots_);
  }
}

const Policy* PolicySet::find(std::string_view id) const {
  const std::size_t position = positions_.find(id, id_at());
  return position == positions_.kAbsent ? nullptr : &*slots_[position];
}

void PolicySet::candidates(const Request& request, const Entities& entities, std::vector<std::uint32_t>& out) const {
  std::unique_ptr<internal::AncestorSet> scratch[3];
  internal::RequestAncestors ancestors{&entities.ancestor_set(request.principal(), scratch[0]),
                                      &entities.ancestor_set(request.action(), scratch[1]),
                                      &entities.ancestor_set(request.resource(), scratch[2])};
  candidates(request, ancestors, out);
}

void PolicySet::candidates(const Request& request, const internal::RequestAncestors& ancestors,
                           std::vector<std::uint32_t>& out) const {
  index_->collect(request, ancestors, out);
}

void PolicySet::matching(const internal::Evaluator& evaluator, std::vector<std::uint32_t>& out) const {
  index_->collect_matching(evaluator, slots_, out);
}

}  // namespace halvern::cedar
