/*
 * Packs both lengths, the id and any name into one shared block that the accessors read by offset.
 */
#include "policy/policy_label.h"

#include <utility>

namespace halvern {

PolicyLabel PolicyLabel::of(std::string_view id, std::optional<std::string_view> name) {
  // The sentinel keeps an absent name distinct from an empty one.
  const Sizes sizes{id.size(), name ? name->size() : kNoName};
  const std::size_t name_size = name ? name->size() : 0;
  auto block = std::make_shared_for_overwrite<char[]>(sizeof sizes + id.size() + name_size);
  std::memcpy(block.get(), &sizes, sizeof sizes);
  // An empty view may hold a null pointer, which memcpy must not receive even for zero bytes.
  if (!id.empty()) std::memcpy(block.get() + sizeof sizes, id.data(), id.size());
  if (name_size != 0) std::memcpy(block.get() + sizeof sizes + id.size(), name->data(), name_size);
  PolicyLabel label;
  label.block_ = std::move(block);
  return label;
}

}  // namespace halvern
