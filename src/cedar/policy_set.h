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
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cedar/entities.h"
#include "cedar/error.h"
#include "cedar/policy.h"
#include "cedar/request.h"
#include "platform/text_index.h"

namespace halvern::cedar {

namespace internal {
class Evaluator;
class ScopeIndex;
struct RequestAncestors;

}  // namespace internal

class PolicySet {
 public:
  // The policies in insertion order: a forward range over the set's slots
  // that skips the free ones (which never outnumber the policies).
  class Policies {
   public:
    class Iterator {
     public:
      using value_type = Policy;
      using difference_type = std::ptrdiff_t;
      using reference = const Policy&;
      using pointer = const Policy*;
      using iterator_category = std::forward_iterator_tag;

      Iterator() = default;
      reference operator*() const { return **slot_; }
      pointer operator->() const { return &**slot_; }
      Iterator& operator++() {
        ++slot_;
        skip_free();
        return *this;
      }
      Iterator operator++(int) {
        Iterator before = *this;
        ++*this;
        return before;
      }
      friend bool operator==(const Iterator& a, const Iterator& b) { return a.slot_ == b.slot_; }

     private:
      friend class Policies;
      using Slot = const std::optional<Policy>*;
      Iterator(Slot slot, Slot end) : slot_(slot), end_(end) { skip_free(); }
      void skip_free() {
        while (slot_ != end_ && !slot_->has_value()) ++slot_;
      }
      Slot slot_ = nullptr;
      Slot end_ = nullptr;
    };

    [[nodiscard]] Iterator begin() const { return Iterator(slots_.data(), slots_.data() + slots_.size()); }
    [[nodiscard]] Iterator end() const {
      return Iterator(slots_.data() + slots_.size(), slots_.data() + slots_.size());
    }
    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] bool empty() const { return size_ == 0; }

   private:
    friend class PolicySet;
    Policies(std::span<const std::optional<Policy>> slots, std::size_t size) : slots_(slots), size_(size) {}
    std::span<const std::optional<Policy>> slots_;
    std::size_t size_;
  };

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
  // The error add gives for an id the set already holds.
  [[nodiscard]] static Error duplicate_id_error(std::string_view id);
  // Removes and returns the policy with the id; ErrorKind::PolicyNotFound
  // when there is none. Constant time: the policy's slot is freed in place
  // and left out of the index; once free slots outnumber the policies they
  // are squeezed out in one linear pass, so the cost per removal stays
  // constant on average.
  [[nodiscard]] std::expected<Policy, Error> remove(std::string_view id);

  // Null when absent; valid until the set is next changed.
  [[nodiscard]] const Policy* find(std::string_view id) const;
  // In insertion order; valid until the set is next changed.
  [[nodiscard]] Policies policies() const { return Policies(slots_, size_); }
  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] bool empty() const { return size_ == 0; }

  // Positions of the policies whose scope can match the request, ascending
  // (insertion order); at() gives each policy. A superset of the matching
  // ones: the caller still checks each scope. out is cleared first.
  void candidates(const Request& request, const Entities& entities, std::vector<std::uint32_t>& out) const;
  // The same with the ancestors of the request's entities looked up already.
  void candidates(const Request& request, const internal::RequestAncestors& ancestors,
                  std::vector<std::uint32_t>& out) const;
  // For the engine's internals: the positions, ascending, of the policies
  // whose scope matches the evaluator's request, each distinct scope
  // checked once. out is cleared first.
  void matching(const internal::Evaluator& evaluator, std::vector<std::uint32_t>& out) const;
  // The policy at a position that candidates() or matching() gave; valid
  // until the set is next changed.
  [[nodiscard]] const Policy& at(std::uint32_t position) const { return *slots_[position]; }

 private:
  // Fills the index again over the policies, squeezing out free slots.
  void rebuild_index();
  // The id of the policy at a position that holds one.
  [[nodiscard]] auto id_at() const {
    return [this](std::size_t position) -> std::string_view { return slots_[position]->id(); };
  }

  std::vector<std::optional<Policy>> slots_;  // insertion order; empty once removed
  std::size_t size_ = 0;                      // policies, not counting free slots
  TextIndex<> positions_;  // by id, keyed: whoever loads policies chooses their ids
  std::unique_ptr<internal::ScopeIndex> index_;
};

}  // namespace halvern::cedar
