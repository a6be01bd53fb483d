// ThreadKept: an object a thread keeps from call to call (a buffer, a
// parser, a small cache), so that a call reuses its storage instead of
// allocating it, and faulting it in, anew. Declared thread_local, one per use:
//
//   thread_local ThreadKept<std::string> text(kKeptBytes);
//
// Binding: in a shared library each use of a thread_local by name, or by a
// reference bound to it (which the compiler reads as the name), inside a
// loop that makes calls looks the thread's storage up again. A walk reads
// the kept object through span() or a pointer taken once, never by name.
//
// Lending: a call that can be re-entered on its thread (a parser lease, a
// memo) takes the object with lend() and returns it with give_back(); a
// call that cannot uses get(). Retention: past the cap given, trim() and
// give_back() let the object's storage go, so that one unusually large use
// does not pin its memory for the thread's life.
//
// Not shared between threads; not to be used during thread exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace halvern {

template <typename T>
class ThreadKept {
 public:
  // No cap: the object keeps whatever storage it grew.
  static constexpr std::size_t kKeepAll = SIZE_MAX;

  // `retained`: the most the object's capacity() may be after trim().
  // Constant when T's construction is (a vector's), so that a thread_local
  // of it needs no first-use check.
  constexpr explicit ThreadKept(std::size_t retained = kKeepAll) : retained_(retained) {}
  ThreadKept(const ThreadKept&) = delete;
  ThreadKept& operator=(const ThreadKept&) = delete;

  // The object, for a call that is never re-entered while it uses it.
  [[nodiscard]] T& get() { return value_; }
  // Its elements (a contiguous T), to be read through once bound.
  [[nodiscard]] auto span() { return std::span(value_); }

  // The object, or null while it is lent (a re-entrant call on the same
  // thread, which then uses one of its own or none).
  [[nodiscard]] T* lend() {
    if (lent_) return nullptr;
    lent_ = true;
    return &value_;
  }
  // Ends the loan of lend(), trimming the object.
  void give_back() {
    trim();
    lent_ = false;
  }

  // Replaces the object by a new one when its capacity() is past the cap.
  void trim() {
    if constexpr (requires(const T& value) { value.capacity(); }) {
      if (value_.capacity() > retained_) value_ = T();
    }
  }

 private:
  T value_{};
  std::size_t retained_;
  bool lent_ = false;
};

}  // namespace halvern
