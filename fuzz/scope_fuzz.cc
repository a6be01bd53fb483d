// attenuate_scope on any pair of texts (the input's first line is the
// parent's granted scope, the rest the requested scope): a result or an input
// error, never a crash. Checked: each scope that reads writes back to a text
// that reads as the same scope; the result is JSON; and a granted child never
// holds more than its parent.
#include <cstddef>
#include <cstdint>
#include <string>

#include "attenuation/attenuate_scope.h"
#include "attenuation/scope_json.h"
#include "attenuation/scope_narrowing.h"
#include "fuzz_support.h"
#include "platform/json_reader.h"
#include "platform/json_writer.h"

namespace {

using namespace halvern;

const UtcTime kNow{1738324800, 0};  // 2025-01-31T12:00:00Z

template <typename Scope>
void check_round_trip(const json::Result<Scope>& scope, void (*write)(std::string&, const Scope&),
                      json::Result<Scope> (*parse)(std::string_view)) {
  if (!scope) return;
  std::string written;
  write(written, *scope);
  const auto read_back = parse(written);
  fuzz::check(read_back.has_value(), "a written scope reads back");
  fuzz::check(*read_back == *scope, "a written scope reads back the same");
}

bool holds_wildcard(const GrantedScope& scope) {
  const auto wildcard = [](std::string_view text) { return text == "*"; };
  for (const auto& tool : scope.allowed_tools) if (wildcard(tool)) return true;
  for (const auto& resource : scope.allowed_resources) if (wildcard(resource.matcher)) return true;
  for (const auto& intent : scope.allowed_intents) if (wildcard(intent)) return true;
  return false;
}

void check_child_within(const std::string& result, GrantedScope parent) {
  const auto answer = json::parse(result);
  fuzz::check(answer.has_value() && answer->is_object(), "the result is a JSON object");
  const json::Value* granted = answer->as_object().find("granted_scope");
  if (granted == nullptr) return;  // a Deny
  const auto child = parse_granted_scope(json::to_string(*granted));
  fuzz::check(child.has_value(), "the granted scope reads back");
  if (!parent.deadline) parent.deadline = add_seconds(kNow, parent.time_budget_seconds);
  fuzz::check(child->max_depth < parent.max_depth, "the child may spawn fewer levels");
  fuzz::check(child->time_budget_seconds <= parent.time_budget_seconds, "the child's budget is within the parent's");
  fuzz::check(child->deadline && *child->deadline > kNow && *child->deadline <= *parent.deadline,
              "the child's deadline lies between now and the parent's");
  if (!holds_wildcard(parent)) fuzz::check(scope_is_subset(*child, parent), "the child lies within its parent");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [parent_text, requested_text] = fuzz::split_at_first_line(fuzz::as_text(data, size));
  const auto parent = parse_granted_scope(parent_text);
  check_round_trip(parent, &write_granted_scope, &parse_granted_scope);
  check_round_trip(parse_requested_scope(requested_text), &write_requested_scope, &parse_requested_scope);

  const auto result = attenuate_scope(parent_text, requested_text, kNow);
  if (!result) {
    fuzz::check(result.error().message.starts_with(parent ? "invalid requested scope JSON: "
                                                          : "invalid parent scope JSON: "),
                "an input error names the text at fault");
    return 0;
  }
  fuzz::check(parent.has_value(), "a result only for a parent that reads");
  check_child_within(*result, *parent);
  return 0;
}
