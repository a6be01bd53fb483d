// Counts the instructions this thread runs in user space, through the
// kernel's performance counters (perf_event_open). A count is steadier than
// any clock: on a busy machine another process's work moves the time a call
// takes, while the instructions it runs stay within a fraction of a percent.
//
// The counter may be refused (a kernel with perf_event_paranoid above 2, a
// container or virtual machine without the hardware counters): available()
// then says false and the caller times calls instead.
//
// Thread-safety: counts the thread that opened it; one thread uses it.
#pragma once

#include <cstdint>

namespace halvern::growth {

class InstructionCounter {
 public:
  // Opens and starts the counter, when the kernel allows it.
  InstructionCounter();
  ~InstructionCounter();
  InstructionCounter(const InstructionCounter&) = delete;
  InstructionCounter& operator=(const InstructionCounter&) = delete;

  [[nodiscard]] bool available() const { return fd_ >= 0; }
  // The instructions counted since it was opened; 0 when not available.
  [[nodiscard]] std::uint64_t read() const;

 private:
  int fd_ = -1;
};

}  // namespace halvern::growth
