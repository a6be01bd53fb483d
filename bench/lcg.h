// A small deterministic generator for benchmark workloads, so that every run
// sees the same policies.
#pragma once

#include <cstdint>

namespace halvern::bench {

class Lcg {
 public:
  explicit Lcg(std::uint64_t seed) : state_(seed) {}
  // A number in [0, bound).
  std::uint64_t next(std::uint64_t bound) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return (state_ >> 33) % bound;
  }

 private:
  std::uint64_t state_;
};

}  // namespace halvern::bench
