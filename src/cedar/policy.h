// Cedar policies: parsing policy text into static policies.
//
// A Policy is immutable; copies share the parsed body, so a Policy stays valid
// on its own (no source text or parser needs to outlive it) and can be read
// from any thread.
//
// Templates (policies with the slots ?principal or ?resource) are refused: this
// engine evaluates static policies only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cedar/error.h"

namespace halvern::cedar {

namespace internal {
struct PolicyBody;
}

enum class Effect : std::uint8_t { Permit, Forbid };

struct Annotation {
  std::string name;
  std::string value;  // "" for an annotation written without a value

  friend bool operator==(const Annotation&, const Annotation&) = default;
};

// Limits of the parser.
struct ParseOptions {
  // How deeply expressions may nest (parentheses, brackets, braces, calls,
  // attribute chains, if-then-else): deeper text is refused with
  // ErrorKind::NestingLimit, so no input can exhaust the stack of the parser
  // or the evaluator. Long chains of the same operator (a || b || c ...) do
  // not count as nesting. Each level costs the parser and, later, the
  // evaluator a few hundred bytes of stack (under 500) in an optimized
  // build, so the default is safe on a thread with a 256 KiB stack (tested;
  // sanitizer builds need several times more); lower it for smaller stacks.
  std::size_t max_nesting = 256;
};

class Policy {
 public:
  [[nodiscard]] const std::string& id() const { return id_; }
  [[nodiscard]] Effect effect() const;
  // In ascending byte order of their names; names are unique.
  [[nodiscard]] std::span<const Annotation> annotations() const;
  [[nodiscard]] std::optional<std::string_view> annotation(std::string_view name) const;
  // The policy's source text, from its first annotation to its semicolon.
  [[nodiscard]] std::string_view text() const;

  // The same policy under another id (shares the parsed body).
  [[nodiscard]] Policy with_id(std::string id) const { return Policy(std::move(id), body_); }

  // The parsed form, for the engine's internals.
  [[nodiscard]] const internal::PolicyBody& body() const { return *body_; }

 private:
  // Only the parser makes policies, so that every policy has a body.
  friend std::expected<Policy, Error> parse_policy(std::string_view, std::string_view, const ParseOptions&);
  friend std::expected<std::vector<Policy>, Error> parse_policies(std::string_view, const ParseOptions&);
  Policy(std::string id, std::shared_ptr<const internal::PolicyBody> body)
      : id_(std::move(id)), body_(std::move(body)) {}

  std::string id_;
  std::shared_ptr<const internal::PolicyBody> body_;
};

// Which parsed policy a Policy is, as a small value: equal for a policy and
// its copies (they share the parsed body, with_id's included), without its
// id compared or hashed. Refers, never owns: compare it while some copy of
// the policy lives. A default PolicyRef refers to no policy.
class PolicyRef {
 public:
  PolicyRef() = default;
  explicit PolicyRef(const Policy& policy) : body_(&policy.body()) {}

  [[nodiscard]] explicit operator bool() const { return body_ != nullptr; }
  // Addresses are the program's own, not chosen by whoever writes policies:
  // a multiplicative hash spreads them over all 64 bits.
  [[nodiscard]] std::uint64_t hash() const {
    return (reinterpret_cast<std::uintptr_t>(body_) >> 4) * 0x9E3779B97F4A7C15ULL;
  }
  friend bool operator==(PolicyRef, PolicyRef) = default;

 private:
  const internal::PolicyBody* body_ = nullptr;
};

// Parses text holding exactly one static policy and gives it the id.
// Fails with ErrorKind::Syntax (with the position), ErrorKind::Template or
// ErrorKind::NestingLimit.
[[nodiscard]] std::expected<Policy, Error> parse_policy(std::string_view id, std::string_view text,
                                                        const ParseOptions& options = {});

// Parses a policy-set text: zero or more static policies, given the ids
// "policy0", "policy1", ... in source order. Fails as parse_policy does.
[[nodiscard]] std::expected<std::vector<Policy>, Error> parse_policies(std::string_view text,
                                                                       const ParseOptions& options = {});

}  // namespace halvern::cedar

template <>
struct std::hash<halvern::cedar::PolicyRef> {
  std::size_t operator()(halvern::cedar::PolicyRef ref) const { return static_cast<std::size_t>(ref.hash()); }
};
