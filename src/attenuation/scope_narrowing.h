// Cutting a child run's scope down to its parent's, and the subset test the
// attenuate effect uses. Pure functions; thread-safe.
//
// List semantics follow the per-call check (call_scope_check.h): an empty
// allowed_tools admits no tool, an empty allowed_resources or allowed_intents
// list admits everything. Entries compare as exact texts; "*" is an ordinary
// entry here (it is a wildcard only on the parent side of the spawn check).
#pragma once

#include <optional>

#include "attenuation/scope.h"

namespace halvern {

// The child's scope cut down to what the parent's scope allows:
//   allowed_tools      the child's entries that the parent also lists, in the
//                      child's order, repeats kept (empty under an empty parent);
//   allowed_resources, allowed_intents
//                      under an empty (unrestricted) parent list: the child's
//                      own list; for an empty (unrestricted) child list under a
//                      restricted parent: the parent's list; otherwise the
//                      child's entries the parent also lists;
//   max_depth, time_budget_seconds  the smaller of the two;
//   deadline, parent_run_handle_id, depth  the child's.
// Returns nullopt when a restricted resource or intent list would be cut to
// nothing: an empty list would read as "no restriction", so such a child
// cannot be narrowed and must lose its handle instead.
[[nodiscard]] std::optional<GrantedScope> narrow_to_parent(const GrantedScope& child,
                                                           const GrantedScope& parent);

// Whether `a` grants nothing that `b` does not:
//   every tool of a is a tool of b (an empty b admits only an empty a);
//   a's resources (and intents) lie within b's: any list lies within an empty
//   (unrestricted) b, an empty (unrestricted) a lies only within an empty b,
//   otherwise every entry of a is an entry of b;
//   a's max_depth and time_budget_seconds are not larger than b's.
// Order and repetition do not matter; deadline, parent_run_handle_id and
// depth are not compared.
[[nodiscard]] bool scope_is_subset(const GrantedScope& a, const GrantedScope& b);

}  // namespace halvern
