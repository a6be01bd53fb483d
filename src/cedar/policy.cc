/*
 * Wraps the bodies that the internal parser reads from text in Policy values, each holding its
 * body by shared pointer. The accessors read straight from that body, so the spans and views they
 * return last only while some copy of the policy lives.
 */
#include "cedar/policy.h"

#include <algorithm>

#include "cedar/internal/ast.h"
#include "cedar/internal/parser.h"

namespace halvern::cedar {

Effect Policy::effect() const { return body_->effect; }

std::span<const Annotation> Policy::annotations() const { return body_->annotations; }

std::optional<std::string_view> Policy::annotation(std::string_view name) const {
  const auto& annotations = body_->annotations;
  auto it = std::lower_bound(annotations.begin(), annotations.end(), name,
                             [](const Annotation& a, std::string_view key) { return a.name < key; });
  // The search stops at the first name not less than the one asked for: with "a" and "c" held, "b"
  // lands on "c", which this check rejects.
  if (it == annotations.end() || it->name != name) return std::nullopt;
  return std::string_view(it->value);
}

std::string_view Policy::text() const { return body_->text; }

std::expected<Policy, Error> parse_policy(std::string_view id, std::string_view text, const ParseOptions& options) {
  auto bodies = internal::parse_policy_bodies(text, options);
  if (!bodies) return std::unexpected(std::move(bodies.error()));
  // Text without a policy is refused here too, while parse_policies returns an empty vector for
  // it.
  if (bodies->size() != 1) {
    return std::unexpected(Error(ErrorKind::Syntax, "expected exactly one policy, found " +
                                                        std::to_string(bodies->size())));
  }
  return Policy(std::string(id), std::make_shared<const internal::PolicyBody>(std::move(bodies->front())));
}

std::expected<std::vector<Policy>, Error> parse_policies(std::string_view text, const ParseOptions& options) {
  auto bodies = internal::parse_policy_bodies(text, options);
  if (!bodies) return std::unexpected(std::move(bodies.error()));
  std::vector<Policy> policies;
  policies.reserve(bodies->size());
  for (std::size_t i = 0; i < bodies->size(); ++i) {
    // Built here, not by emplace_back, because the constructor is private and only friends may
    // call it.
    policies.push_back(Policy("policy" + std::to_string(i),
                              std::make_shared<const internal::PolicyBody>(std::move((*bodies)[i]))));
  }
  return policies;
}

}  // namespace halvern::cedar
