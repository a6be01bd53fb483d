// Policy text on any bytes: the parser gives a policy set or an error, never a
// crash, and whatever parses is decided against the fixed world. Checked:
// every policy's own text parses alone; each decision agrees with its
// reasons; the whole set decides as its policies do one by one (the scope
// index skips no policy that applies); and removing every other policy by id
// leaves exactly the others to be found.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cedar_fixtures.h"
#include "fuzz_support.h"

namespace {

using namespace halvern;
using namespace halvern::cedar;

// Parsing and deciding are linear in the text; the bound keeps each run short.
constexpr std::size_t kMaxInputBytes = 16 * 1024;
// Deciding each policy alone costs a decision per policy and request.
constexpr std::size_t kMaxPoliciesDecidedAlone = 32;

// The decision rebuilt from each policy decided alone, in set order.
void check_matches_policies_alone(const PolicySet& set, const Request& request, const Entities& entities,
                                  const Response& response) {
  std::vector<std::string> permits, forbids, errored;
  for (const Policy& policy : set.policies()) {
    PolicySet alone;
    fuzz::check(alone.add(policy).has_value(), "a policy of a set can be added to an empty set");
    const Response single = is_authorized(request, alone, entities);
    if (!single.errors.empty()) errored.push_back(policy.id());
    if (!single.reasons.empty()) (policy.effect() == Effect::Forbid ? forbids : permits).push_back(policy.id());
  }
  std::vector<std::string> error_ids;
  for (const PolicyError& error : response.errors) error_ids.push_back(error.policy_id);
  fuzz::check(error_ids == errored, "the set reports the errors its policies report alone");
  fuzz::check(response.reasons == (forbids.empty() ? permits : forbids),
              "the set gives the reasons its policies give alone");
}

// Removes every other policy by id from a copy of the set.
void check_removal(PolicySet set) {
  std::vector<std::string> ids;
  for (const Policy& policy : set.policies()) ids.push_back(policy.id());
  for (std::size_t i = 0; i < ids.size(); i += 2) {
    fuzz::check(set.remove(ids[i]).has_value(), "a policy of the set can be removed by its id");
  }
  for (std::size_t i = 0; i < ids.size(); ++i) {
    fuzz::check((set.find(ids[i]) != nullptr) == (i % 2 == 1), "removal takes out exactly the policies removed");
  }
  fuzz::check(set.size() == ids.size() / 2, "the set counts the policies left");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInputBytes) return 0;
  const auto set = PolicySet::parse(fuzz::as_text(data, size));
  if (!set) {
    fuzz::check(!set.error().message().empty(), "a refusal says why");
    return 0;
  }
  for (const Policy& policy : set->policies()) {
    fuzz::check(parse_policy(policy.id(), policy.text()).has_value(), "a policy's own text parses alone");
  }
  const fuzz::CedarWorld& world = fuzz::cedar_world();
  for (const Request& request : world.requests(world.context)) {
    const Response response = is_authorized(request, *set, world.entities);
    fuzz::check_response(*set, response);
    if (set->size() <= kMaxPoliciesDecidedAlone) {
      check_matches_policies_alone(*set, request, world.entities, response);
    }
  }
  check_removal(*set);
  return 0;
}
