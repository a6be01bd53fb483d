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
// Policies share few distinct scopes: a policy added with the scope of a
// policy in the set gets that scope's id, and collect_matching checks each
// scope once per request (the evaluator's full check, at its first policy
// reached) and every other policy by that verdict. Ids are found through a
// table of scope hashes whose probes are bounded, and a scope is compared
// with the policy it was first met in (while that one stays in the set);
// where either fails the policy gets a new id, which only costs a check.
// Covered by tests/cedar/authorizer_test.cc (against a full scan) and the
// conformance corpus.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "cedar/entities.h"
#include "cedar/internal/ancestor_set.h"
#include "cedar/internal/ast.h"
#include "cedar/internal/request_ancestors.h"
#include "cedar/request.h"
#include "platform/text_index.h"

namespace halvern::cedar::internal {

class Evaluator;

class ScopeIndex {
 public:
  // The policy set's slots by position (free ones empty).
  using Slots = std::span<const std::optional<Policy>>;

  // slots: the policies added so far, which a new one may share its scope with.
  void add(const PolicyBody& policy, std::uint32_t position, Slots slots);
  // Leaves the policy at position out of every later collect(); its bucket
  // entries stay until the next clear().
  void remove(std::uint32_t position);
  void clear();
  // Replaces out with the candidate positions, ascending.
  void collect(const Request& request, const RequestAncestors& ancestors, std::vector<std::uint32_t>& out) const;
  // Replaces out with the positions, ascending, of the policies whose scope
  // matches the evaluator's request (Evaluator::scope_matches): no caller
  // check is left.
  void collect_matching(const Evaluator& evaluator, Slots slots, std::vector<std::uint32_t>& out) const;

 private:
  using Positions = std::vector<std::uint32_t>;

  // Positions filed under keys that policy authors choose (uids, type
  // names); a key stays until clear(). Found through a TextIndex by Hash,
  // keyed (a uid's hash) or probe-bounded (a type's), so that nobody can
  // choose keys that make a long probe run. A uid's hash is kept beside it:
  // the index reads it to place a uid again, and a probe reaches a uid's
  // text only when the hashes agree. A type is hashed as the index hashes
  // now, since a probe-bounded index may turn keyed: no hash is kept.
  template <typename Key, typename Hash>
  class Buckets {
    static constexpr bool kKeepsHashes = !ProbeBoundedHash<Hash>;

   public:
    [[nodiscard]] bool empty() const { return keys_.empty(); }
    [[nodiscard]] std::size_t size() const { return keys_.size(); }
    [[nodiscard]] const std::vector<Key>& keys() const { return keys_; }
    [[nodiscard]] const Positions& at(std::size_t bucket) const { return positions_[bucket]; }
    // Null when no position is filed under the key.
    template <typename Probe>
    [[nodiscard]] const Positions* find(const Probe& key) const {
      const std::size_t bucket = index_.find(key, key_at());
      return bucket == kAbsent ? nullptr : &positions_[bucket];
    }
    // The key's positions, made empty the first time.
    Positions& file(const Key& key) {
      const std::size_t hash = index_.hash()(key);
      if (const std::size_t known = index_.find_hashed(key, hash, key_at()); known != kAbsent) {
        return positions_[known];
      }
      const std::size_t bucket = keys_.size();
      keys_.push_back(key);
      if constexpr (kKeepsHashes) hashes_.push_back(hash);
      positions_.emplace_back();
      index_.add(bucket, key_at());
      return positions_[bucket];
    }

   private:
    // A filed key as the index reads it: where it is held, and its hash
    // when the buckets keep one.
    struct Filed {
      std::size_t hash;
      const Key* key;

      template <typename Probe>
      friend bool operator==(const Filed& filed, const Probe& probe) {
        // A uid carries the hash the uid buckets file it by.
        if constexpr (kKeepsHashes) {
          if (filed.hash != probe.hash()) return false;
        }
        return *filed.key == probe;
      }
    };
    struct FiledHash : Hash {
      using Hash::operator();
      std::size_t operator()(const Filed& filed) const {
        if constexpr (kKeepsHashes) {
          return filed.hash;
        } else {
          return Hash::operator()(*filed.key);
        }
      }
    };
    static constexpr std::size_t kAbsent = TextIndex<FiledHash>::kAbsent;

    [[nodiscard]] auto key_at() const {
      return [this](std::size_t bucket) { return Filed{kKeepsHashes ? hashes_[bucket] : 0, &keys_[bucket]}; };
    }
    std::vector<Key> keys_;  // by bucket
    std::vector<std::size_t> hashes_;  // by bucket, its key's hash when filed; empty unless kKeepsHashes
    std::vector<Positions> positions_;
    TextIndex<FiledHash> index_;
  };
  using UidBuckets = Buckets<EntityUid, EntityUidHash>;
  using TypeBuckets = Buckets<std::string, ProbeBoundedTextHash>;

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

  static constexpr std::uint32_t kNone = 0xffffffffU;
  // A slot of the table of scopes by hash: free while id is kNone.
  struct ScopeSlot {
    std::uint64_t hash = 0;
    std::uint32_t id = kNone;
  };
  static constexpr std::size_t kMaxScopeProbes = 16;

  // Marks every position whose bucket the request reaches (a superset of the candidates).
  void mark_reached(const Request& request, const RequestAncestors& ancestors,
                    std::vector<std::uint64_t>& bitmap) const;
  static void mark(const UidBuckets& buckets, const EntityUid& uid, const AncestorSet& ancestors,
                   std::vector<std::uint64_t>& bitmap);
  // The id of the policy's scope: that of a policy in slots with the same
  // scope, else a new one.
  std::uint32_t scope_id(const PolicyBody& policy, std::uint32_t position, Slots slots);
  // Files a scope's id under its hash; false when its probe is too long.
  bool file_scope(ScopeSlot entry);
  static bool same_scope(const PolicyBody& a, const PolicyBody& b);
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
  std::vector<std::uint32_t> scope_of_;         // by position: the id of its scope
  std::vector<std::uint32_t> representatives_;  // by id: the position it was met at; kNone once that left
  std::vector<ScopeSlot> scope_table_;          // by scope_hash; a power of two, at most half used
  std::size_t scope_table_used_ = 0;
};

}  // namespace halvern::cedar::internal
