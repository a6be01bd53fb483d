#include "cedar/internal/attribute_paths.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "cedar/schema/name_table.h"
#include "platform/thread_kept.h"

namespace halvern::cedar::internal {
namespace {

// Longer chains are rare and are read as before.
constexpr std::size_t kMaxPathSteps = 8;
// The bytes of all numbered paths' keys together, and of one key: a path
// of long names (rare) is looked up on each read.
constexpr std::size_t kMaxPathBytes = std::size_t{4} << 20;
constexpr std::size_t kMaxKeyBytes = 1024;

struct PathTable {
  std::mutex mutex;
  // Each numbered path's key at its number - 1; a position whose path was
  // forgotten is empty until add_reusing gives it to the next new path.
  NameTable keys;
  // By number: the nodes holding it. Counted without the lock; a count
  // that reaches zero is looked at again under it.
  std::unique_ptr<std::atomic<std::uint32_t>[]> users{new std::atomic<std::uint32_t>[kMaxPathNumber + 1]()};
  std::size_t bytes = 0;
  std::atomic<std::size_t> limit{1};
};

PathTable& path_table() {
  static PathTable* table = new PathTable();  // never destroyed: evaluations may outlive static destruction
  return *table;
}

// The path's identity, written into `key`: each step's name (with its
// length, so that names cannot run together), outermost first, then the
// variable. False for a chain that is too long or not on a variable.
bool write_path_key(const Expr& node, std::string& key) {
  key.clear();
  const Expr* step = &node;
  for (std::size_t steps = 1;; ++steps) {
    if (steps > kMaxPathSteps || step->kind != ExprKind::GetAttribute) return false;
    if (key.size() + step->name.size() > kMaxKeyBytes) return false;
    const auto size = static_cast<std::uint32_t>(step->name.size());
    key.append(reinterpret_cast<const char*>(&size), sizeof size);
    key += step->name;
    if (step->on_variable) break;
    step = &step->operands[0];
  }
  key += static_cast<char>(step->var);
  return true;
}

// One thread_local, so that taking the memo looks the thread's storage up
// once (each one is a lookup of its own in a shared library).
struct ThreadMemo {
  std::vector<PathMemo::Entry> entries;
  std::uint64_t evaluations = 0;  // 64 bits: never wraps, so a stale entry never passes for a fresh one
};
thread_local ThreadKept<ThreadMemo> thread_memo;

// The number of the path `node` reads, given now if it has none yet, held
// for the caller.
std::uint16_t path_number(const Expr& node) {
  // The thread's key buffer: numbering a known path allocates nothing.
  thread_local ThreadKept<std::string> kept_key;
  std::string& key = kept_key.get();
  if (!write_path_key(node, key)) return kNoPath;
  PathTable& table = path_table();
  std::lock_guard lock(table.mutex);
  std::size_t position = table.keys.find(key);
  if (position == NameTable::kAbsent) {
    if (table.keys.size() >= kMaxPathNumber || table.bytes + key.size() > kMaxPathBytes) return kNoPath;
    position = table.keys.add_reusing(key);  // a number freed before, else the next
    table.bytes += key.size();
    const std::size_t limit = std::max(table.limit.load(std::memory_order_relaxed), position + 2);
    table.limit.store(limit, std::memory_order_release);
  }
  const auto number = static_cast<std::uint16_t>(position + 1);
  table.users[number].fetch_add(1, std::memory_order_relaxed);
  return number;
}

}  // namespace

void hold_path_number(std::uint16_t number) noexcept {
  path_table().users[number].fetch_add(1, std::memory_order_relaxed);
}

void release_path_number(std::uint16_t number) noexcept {
  PathTable& table = path_table();
  if (table.users[number].fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  // Numbered again meanwhile, or forgotten by another release: left alone.
  std::lock_guard lock(table.mutex);
  const std::size_t key_bytes = table.keys.name_at(number - 1).size();
  if (table.users[number].load(std::memory_order_acquire) != 0 || key_bytes == 0) return;
  table.bytes -= key_bytes;
  table.keys.remove_at(number - 1);
}

void number_attribute_path(const Expr& node) {
  const std::uint16_t number = path_number(node);
  if (!node.path.claim(number) && is_path_number(number)) release_path_number(number);
}

std::size_t attribute_path_limit() { return path_table().limit.load(std::memory_order_acquire); }

PathMemo::PathMemo(bool wanted) {
  if (!wanted) return;
  ThreadMemo* const lent = thread_memo.lend();
  if (lent == nullptr) return;
  ThreadMemo& memo = *lent;
  if (const std::size_t limit = attribute_path_limit(); memo.entries.size() < limit) memo.entries.resize(limit);
  entries_ = memo.entries.data();
  size_ = memo.entries.size();
  evaluation_ = ++memo.evaluations;
}

PathMemo::~PathMemo() {
  if (entries_ != nullptr) thread_memo.give_back();
}

}  // namespace halvern::cedar::internal
