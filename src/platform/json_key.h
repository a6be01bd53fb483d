// json::Key: the key of an object member, an immutable text of 24 bytes.
//
// Keys are mostly short names written in code or read from requests, built
// and copied on every object made. A std::string keeps only 15 bytes inline
// and takes 32; a Key keeps up to kInlineSize (23) bytes inline, so the usual
// longer names ("evaluation_time_ms", "intent_enforcement_mode") cost no
// allocation to build or copy; only longer keys own a heap copy of their
// text. Any bytes may be held, NUL included.
//
// A Key reads like a std::string_view (view(), or the implicit conversion)
// and compares and hashes as its text does, so it can be looked up wherever
// the text can.
//
// json::Name: a member name written in code, "decision"_name. What a writer
// needs of it is worked out when the program is compiled: the text written
// before the member's value (`,"decision":`, quoted once for good), and the
// bytes of the Key that holds it, so that an object built in code copies its
// keys as fixed 24-byte blocks. A name is printable ASCII without '"' or
// '\\', so it needs no escape; the literal checks that when it compiles.
//
// Thread-safety: a plain value type; concurrent reads are safe.
#pragma once

#include <compare>
#include <cstddef>
#include <cstring>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/internal/copy_bytes.h"
#include "platform/short_text.h"

namespace halvern::json {

class Key;

namespace internal {

// A string literal as a template argument.
template <std::size_t N>
struct Literal {
  char text[N];  // with the closing NUL
  consteval Literal(const char (&literal)[N]) {  // NOLINT(google-explicit-constructor)
    for (std::size_t i = 0; i < N; ++i) text[i] = literal[i];
  }
  [[nodiscard]] static constexpr std::size_t size() { return N - 1; }
  [[nodiscard]] consteval bool is_plain() const {
    for (std::size_t i = 0; i < size(); ++i) {
      if (text[i] < 0x20 || text[i] > 0x7E || text[i] == '"' || text[i] == '\\') return false;
    }
    return true;
  }
};

// A name's bytes, made when compiling: the image of a Key holding it (when
// it fits inline; zeros otherwise), then the head `,"name":`.
inline constexpr std::size_t kKeyImageSize = 24;
template <std::size_t Size>
struct Bytes {
  alignas(char*) char bytes[kKeyImageSize + Size + 4];
};

}  // namespace internal

class Name {
 public:
  [[nodiscard]] constexpr std::size_t size() const { return size_; }
  [[nodiscard]] constexpr std::string_view text() const { return {head_start() + 2, size_}; }
  // What is written before the member's value: `,"name":`, or `"name":` for
  // an object's first member.
  [[nodiscard]] constexpr std::string_view head(bool first) const {
    return first ? std::string_view(head_start() + 1, size_ + 3) : std::string_view(head_start(), size_ + 4);
  }

 private:
  friend class Key;
  template <internal::Literal L>
  friend consteval Name name_of();

  constexpr Name(const char* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
  [[nodiscard]] constexpr const char* head_start() const { return bytes_ + internal::kKeyImageSize; }

  const char* bytes_;  // internal::Bytes
  std::size_t size_;
};

class Key {
 public:
  static constexpr std::size_t kInlineSize = 23;
  static_assert(kInlineSize <= kShortBytes, "an inline key is copied as a short run");

  Key() noexcept = default;  // empty
  // Implicit, as strings are: a key is built wherever its text is given.
  Key(std::string_view text) { assign(text); }
  Key(const char* text) : Key(std::string_view(text)) {}
  Key(const std::string& text) : Key(std::string_view(text)) {}
  // A name written in code: one fixed-size copy of the bytes made when
  // compiling, for a name short enough to be held inline.
  Key(Name name) {
    if (name.size_ <= kInlineSize) {
      std::memcpy(bytes_, name.bytes_, sizeof bytes_);
    } else {
      assign(name.text());
    }
  }

  Key(const Key& other) {
    if (other.on_heap()) {
      assign(other.view());
    } else {
      std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    }
  }
  Key(Key&& other) noexcept { take(other); }
  Key& operator=(const Key& other) {
    if (this != &other) *this = Key(other);
    return *this;
  }
  Key& operator=(Key&& other) noexcept {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }
  ~Key() { release(); }

  [[nodiscard]] std::string_view view() const noexcept {
    return on_heap() ? std::string_view(heap_data(), heap_size()) : std::string_view(bytes_, tag());
  }
  operator std::string_view() const noexcept { return view(); }
  [[nodiscard]] const char* data() const noexcept { return on_heap() ? heap_data() : bytes_; }
  [[nodiscard]] std::size_t size() const noexcept { return on_heap() ? heap_size() : tag(); }
  [[nodiscard]] bool empty() const noexcept { return tag() == 0; }  // a key on the heap is long

  // Whether the key's text is `text`. For a text short enough to be held
  // inline, the tag byte alone tells whether the sizes agree.
  [[nodiscard]] bool equals(std::string_view text) const noexcept {
    if (text.size() <= kInlineSize) return equals_short(text);
    return on_heap() && heap_size() == text.size() && std::memcmp(heap_data(), text.data(), text.size()) == 0;
  }
  // equals() for a text of at most kInlineSize bytes, for a caller that
  // compares one such text with many keys.
  [[nodiscard]] bool equals_short(std::string_view text) const noexcept {
    return tag() == text.size() && same_bytes(bytes_, text.data(), text.size());
  }

  friend bool operator==(const Key& a, const Key& b) noexcept { return a.equals(b.view()); }
  friend std::strong_ordering operator<=>(const Key& a, const Key& b) noexcept { return a.view() <=> b.view(); }
  // Any other text (string_view, std::string, a literal) is compared as it
  // stands: no Key is built for the comparison. A template, so that a
  // literal picks it rather than a conversion to either Key or string_view.
  template <typename Text>
    requires std::is_convertible_v<const Text&, std::string_view>
  friend bool operator==(const Key& a, const Text& b) noexcept {
    return a.equals(std::string_view(b));
  }
  template <typename Text>
    requires std::is_convertible_v<const Text&, std::string_view>
  friend std::strong_ordering operator<=>(const Key& a, const Text& b) noexcept {
    return a.view() <=> std::string_view(b);
  }

  // Writes the text (failure messages of tests, logs).
  friend std::ostream& operator<<(std::ostream& out, const Key& key);

 private:
  // bytes_[kInlineSize] is the tag: the size of an inline text, or kOnHeap,
  // in which case bytes_ begin with the text's address and size.
  static constexpr unsigned char kOnHeap = 0xFF;

  [[nodiscard]] unsigned char tag() const noexcept { return static_cast<unsigned char>(bytes_[kInlineSize]); }
  [[nodiscard]] bool on_heap() const noexcept { return tag() == kOnHeap; }
  [[nodiscard]] char* heap_data() const noexcept {
    char* data = nullptr;
    std::memcpy(&data, bytes_, sizeof data);
    return data;
  }
  [[nodiscard]] std::size_t heap_size() const noexcept {
    std::size_t size = 0;
    std::memcpy(&size, bytes_ + sizeof(char*), sizeof size);
    return size;
  }

  // This holds nothing (all bytes zero).
  void assign(std::string_view text) {
    if (text.size() <= kInlineSize) {
      copy_short_bytes(bytes_, text.data(), text.size());
      bytes_[kInlineSize] = static_cast<char>(text.size());
      return;
    }
    char* data = new char[text.size()];
    std::memcpy(data, text.data(), text.size());
    const std::size_t size = text.size();
    std::memcpy(bytes_, &data, sizeof data);
    std::memcpy(bytes_ + sizeof data, &size, sizeof size);
    bytes_[kInlineSize] = static_cast<char>(kOnHeap);
  }
  // This holds nothing of its own: takes what `other` holds and leaves it empty.
  void take(Key& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.bytes_[kInlineSize] = 0;
  }
  void release() noexcept {
    if (on_heap()) delete[] heap_data();
  }

  alignas(char*) char bytes_[kInlineSize + 1] = {};
};

static_assert(sizeof(Key) == internal::kKeyImageSize);
static_assert(std::is_nothrow_move_constructible_v<Key> && std::is_nothrow_move_assignable_v<Key>);

namespace internal {

// The bytes of the name L, made once for the program.
template <Literal L>
inline constexpr Bytes<L.size()> kBytes = [] {
  Bytes<L.size()> made{};
  constexpr std::size_t size = L.size();
  if (size <= Key::kInlineSize) {
    for (std::size_t i = 0; i < size; ++i) made.bytes[i] = L.text[i];
    made.bytes[Key::kInlineSize] = static_cast<char>(size);  // the tag of an inline key
  }
  char* head = made.bytes + kKeyImageSize;
  head[0] = ',';
  head[1] = '"';
  for (std::size_t i = 0; i < size; ++i) head[2 + i] = L.text[i];
  head[2 + size] = '"';
  head[3 + size] = ':';
  return made;
}();

}  // namespace internal

template <internal::Literal L>
consteval Name name_of() {
  static_assert(L.is_plain(), "a member name is printable ASCII without '\"' or '\\\\'");
  return Name(internal::kBytes<L>.bytes, L.size());
}

inline namespace literals {
// "decision"_name: the member name, quoted when compiling.
template <internal::Literal L>
consteval Name operator""_name() {
  return name_of<L>();
}
}  // namespace literals

}  // namespace halvern::json

// Hashes as the key's text does.
template <>
struct std::hash<halvern::json::Key> {
  std::size_t operator()(const halvern::json::Key& key) const noexcept { return std::hash<std::string_view>{}(key); }
};
