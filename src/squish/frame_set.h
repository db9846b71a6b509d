// SPDX-License-Identifier: MIT
// The frames a walk of the chains has passed, by offset: a hash table of
// its own (open addressing over 32-bit offsets), since a base may hold a
// million frames and a node-based set would take five times the memory.
#ifndef QUARVEL_SQUISH_FRAME_SET_H_
#define QUARVEL_SQUISH_FRAME_SET_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "util/heap_bytes.h"

namespace quarvel {

class FrameSet {
 public:
  static constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;

  // Empties the set, keeping its memory.
  void Clear();

  // The value kept with `offset`, or kAbsent. Offset 0 is never a frame
  // (it holds the base header) and is never in the set.
  std::uint32_t Find(std::uint32_t offset) const;

  // Keeps `value` (not kAbsent) with `offset` (not 0, not yet in the set).
  void Insert(std::uint32_t offset, std::uint32_t value);

  std::size_t size() const { return count_; }

  // The bytes its slots take.
  std::size_t HeldBytes() const {
    return HeapBytes(keys_) + HeapBytes(values_);
  }

 private:
  std::size_t Slot(std::uint32_t offset) const;
  void Grow();

  std::vector<std::uint32_t> keys_;    // 0: a free slot
  std::vector<std::uint32_t> values_;
  std::size_t count_ = 0;
};

}  // namespace quarvel

#endif  // QUARVEL_SQUISH_FRAME_SET_H_
