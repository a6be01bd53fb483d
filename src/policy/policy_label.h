// PolicyLabel: a policy's id and its record's name, as the evaluator's
// analyses and results hold them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

namespace halvern {

// The id and name that every result reporting a policy shares, so that
// reporting a policy copies no text and allocates nothing, however long its
// id. Count, lengths and texts are one allocation, and the handle is a
// shared pointer's size: what a written result reads of its policy lies on
// one line that a writer can fetch ahead (block()).
class PolicyLabel {
 public:
  PolicyLabel() = default;  // empty id, no name
  // A new label; `name` is none when no policy record is loaded.
  [[nodiscard]] static PolicyLabel of(std::string_view id, std::optional<std::string_view> name);

  [[nodiscard]] std::string_view id() const { return block_ ? text(sizeof(Sizes), sizes().id) : std::string_view(); }
  [[nodiscard]] std::optional<std::string_view> name() const {
    if (!block_ || sizes().name == kNoName) return std::nullopt;
    return text(sizeof(Sizes) + sizes().id, sizes().name);
  }
  // The allocation that holds the texts: equal for labels shared, not copied.
  [[nodiscard]] const void* block() const { return block_.get(); }

 private:
  struct Sizes {
    std::size_t id;
    std::size_t name;  // kNoName without a name
  };
  static constexpr std::size_t kNoName = SIZE_MAX;

  [[nodiscard]] Sizes sizes() const {
    Sizes sizes;
    std::memcpy(&sizes, block_.get(), sizeof sizes);
    return sizes;
  }
  [[nodiscard]] std::string_view text(std::size_t at, std::size_t size) const { return {block_.get() + at, size}; }

  std::shared_ptr<const char[]> block_;  // Sizes, then the id, then the name
};

}  // namespace halvern
