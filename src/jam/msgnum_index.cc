#include "jam/msgnum_index.h"

namespace quarvel {

namespace {

// Fibonacci hashing spreads consecutive message numbers over the table.
inline std::size_t Slot(std::uint32_t key, std::size_t mask) {
  return static_cast<std::size_t>((static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

constexpr std::size_t kInitialSlots = 2048;

}  // namespace

void MsgNumIndex::Clear() {
  std::vector<std::uint32_t>().swap(keys_);
  std::vector<std::uint32_t>().swap(latest_);
  std::vector<std::uint32_t>().swap(previous_);
  used_ = 0;
}

void MsgNumIndex::Grow() {
  std::size_t slots = keys_.empty() ? kInitialSlots : keys_.size() * 2;
  std::vector<std::uint32_t> oldKeys;
  std::vector<std::uint32_t> oldLatest;
  oldKeys.swap(keys_);
  oldLatest.swap(latest_);
  keys_.assign(slots, 0);
  latest_.assign(slots, kNone);
  std::size_t mask = slots - 1;
  for (std::size_t i = 0; i < oldKeys.size(); ++i) {
    if (oldLatest[i] == kNone) continue;
    std::size_t slot = Slot(oldKeys[i], mask);
    while (latest_[slot] != kNone) slot = (slot + 1) & mask;
    keys_[slot] = oldKeys[i];
    latest_[slot] = oldLatest[i];
  }
}

std::uint32_t MsgNumIndex::Add(std::uint32_t msgNum, std::uint32_t position) {
  // Keep the table at most half full so that probe runs stay short.
  if ((static_cast<std::size_t>(used_) + 1) * 2 > keys_.size()) Grow();
  std::size_t mask = keys_.size() - 1;
  std::size_t slot = Slot(msgNum, mask);
  while (latest_[slot] != kNone && keys_[slot] != msgNum) slot = (slot + 1) & mask;

  std::uint32_t earlier = latest_[slot];
  if (earlier == kNone) {
    keys_[slot] = msgNum;
    ++used_;
  }
  latest_[slot] = position;
  if (previous_.size() <= position) previous_.resize(static_cast<std::size_t>(position) + 1, kNone);
  previous_[position] = earlier;
  return earlier;
}

}  // namespace quarvel
