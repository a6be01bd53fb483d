// SharedPolicyName: a policy record's name as the evaluator's analyses and
// results hold it.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace halvern {

// The policy record's name, shared by every result that reports it, so that
// reporting a policy copies no text. Its count, its length and its text are
// one allocation, and the handle is a shared pointer's size: a result's
// name is read where its count is, on one line that a writer can fetch
// ahead (block()), not through a second pointer to a text elsewhere.
class SharedPolicyName {
 public:
  SharedPolicyName() = default;
  SharedPolicyName(std::nullptr_t) {}  // NOLINT: null, as a shared pointer is
  // A new shared copy of the text.
  [[nodiscard]] static SharedPolicyName of(std::string_view text);

  [[nodiscard]] explicit operator bool() const { return block_ != nullptr; }
  [[nodiscard]] std::string_view operator*() const {
    std::size_t size = 0;
    std::memcpy(&size, block_.get(), sizeof size);
    return {block_.get() + sizeof size, size};
  }
  // The allocation that holds the name: equal for names shared, not copied.
  [[nodiscard]] const void* block() const { return block_.get(); }
  friend bool operator==(const SharedPolicyName& name, std::nullptr_t) { return name.block_ == nullptr; }

 private:
  std::shared_ptr<const char[]> block_;  // the length (a std::size_t), then the text
};

}  // namespace halvern
