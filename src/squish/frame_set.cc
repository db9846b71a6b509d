// SPDX-License-Identifier: MIT
#include "squish/frame_set.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace quarvel {

void FrameSet::Clear() {
  std::fill(keys_.begin(), keys_.end(), 0u);
  count_ = 0;
}

std::size_t FrameSet::Slot(std::uint32_t offset) const {
  // Fibonacci hashing: frame offsets are spread by the texts' lengths, but
  // their low bits are far from random.
  return static_cast<std::size_t>((offset * 0x9E3779B97F4A7C15ull) >> 20) & (keys_.size() - 1);
}

std::uint32_t FrameSet::Find(std::uint32_t offset) const {
  if (keys_.empty() || offset == 0) return kAbsent;
  for (std::size_t slot = Slot(offset);; slot = (slot + 1) & (keys_.size() - 1)) {
    if (keys_[slot] == offset) return values_[slot];
    if (keys_[slot] == 0) return kAbsent;
  }
}

void FrameSet::Insert(std::uint32_t offset, std::uint32_t value) {
  assert(offset != 0 && value != kAbsent);
  // At most half full, so that a search meets a free slot soon.
  if ((count_ + 1) * 2 > keys_.size()) Grow();
  std::size_t slot = Slot(offset);
  while (keys_[slot] != 0) slot = (slot + 1) & (keys_.size() - 1);
  keys_[slot] = offset;
  values_[slot] = value;
  ++count_;
}

void FrameSet::Grow() {
  std::vector<std::uint32_t> keys = std::move(keys_);
  std::vector<std::uint32_t> values = std::move(values_);
  keys_.assign(keys.empty() ? 1024 : keys.size() * 2, 0u);
  values_.assign(keys_.size(), 0u);
  count_ = 0;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != 0) Insert(keys[i], values[i]);
  }
}

}  // namespace quarvel
