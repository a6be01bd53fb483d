// A set of static policies, kept in insertion order and indexed by scope.
//
// Build it with add() (and remove()), then share it read-only: the const
// members may run concurrently from any number of threads; add and remove
// need exclusive access. Copies are independent and cheap in the policies
// themselves (policy bodies are shared).
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cedar/entities.h"
#include "cedar/error.h"
#include "cedar/policy.h"
#include "cedar/request.h"

namespace halvern::cedar {

namespace internal {
class ScopeIndex;
struct RequestAncestors;
}  // namespace internal

class PolicySet {
 public:
  PolicySet();
  ~PolicySet();
  PolicySet(const PolicySet& other);
  PolicySet& operator=(const PolicySet& other);
  PolicySet(PolicySet&&) noexcept;
  PolicySet& operator=(PolicySet&&) noexcept;

  // Parses a policy-set text (ids "policy0", "policy1", ...); fails as
  // parse_policies does.
  [[nodiscard]] static std::expected<PolicySet, Error> parse(std::string_view text, const ParseOptions& options = {});

  // Adds the policy at the end. An id already present is refused with
  // ErrorKind::DuplicatePolicyId, "duplicate template or policy id `{id}`",
  // and the set is unchanged.
  [[nodiscard]] std::expected<void, Error> add(Policy policy);
  // Removes and returns the policy with the id; ErrorKind::PolicyNotFound
  // when there is none. Linear in the size of the set.
  [[nodiscard]] std::expected<Policy, Error> remove(std::string_view id);

  // Null when absent; valid until the set is next changed.
  [[nodiscard]] const Policy* find(std::string_view id) const;
  // In insertion order; valid until the set is next changed.
  [[nodiscard]] std::span<const Policy> policies() const { return policies_; }
  [[nodiscard]] std::size_t size() const { return policies_.size(); }
  [[nodiscard]] bool empty() const { return policies_.empty(); }

  // Positions (in policies()) of the policies whose scope can match the
  // request, ascending. A superset of the matching ones: the caller still
  // checks each scope. out is cleared first.
  void candidates(const Request& request, const Entities& entities, std::vector<std::uint32_t>& out) const;
  // The same with the ancestors of the request's entities looked up already.
  void candidates(const Request& request, const internal::RequestAncestors& ancestors,
                  std::vector<std::uint32_t>& out) const;

 private:
  void rebuild_index();

  std::vector<Policy> policies_;
  std::unordered_map<std::string, std::uint32_t> positions_;
  std::unique_ptr<internal::ScopeIndex> index_;
};

}  // namespace halvern::cedar
