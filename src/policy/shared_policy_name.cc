/*
 * Stores a name's length and text in one shared block, laid out as operator* reads it.
 */
#include "policy/shared_policy_name.h"

#include <utility>

namespace halvern {

SharedPolicyName SharedPolicyName::of(std::string_view text) {
  const std::size_t size = text.size();
  // With 8-byte sizes, "admin" takes 13 bytes, no terminator.
  auto block = std::make_shared_for_overwrite<char[]>(sizeof size + size);
  std::memcpy(block.get(), &size, sizeof size);
  std::memcpy(block.get() + sizeof size, text.data(), size);
  SharedPolicyName name;
  name.block_ = std::move(block);
  return name;
}

}  // namespace halvern
