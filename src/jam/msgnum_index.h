// SPDX-License-Identifier: MIT
// Where earlier active headers with a given message number stand: a hash
// from number to the positions (in scan order) that carry it, so that the
// duplicate search costs the same for the millionth header as for the first.
#ifndef QUARVEL_JAM_MSGNUM_INDEX_H_
#define QUARVEL_JAM_MSGNUM_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "util/heap_bytes.h"

namespace quarvel {

class MsgNumIndex {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  // Forgets every number and releases the memory.
  void Clear();

  // Forgets every number but keeps the memory for the next area.
  void Reset();

  // The bytes its tables hold.
  std::size_t HeldBytes() const {
    return HeapBytes(direct_) + HeapBytes(slots_) + HeapBytes(previous_);
  }

  // Keeps the numbers `base` to `base` + `count` - 1 (the numbers the index
  // covers, where nearly every number of a sound base lies) in a plain table
  // by their distance from `base`; other numbers go to the hash. Call before
  // the first Add.
  void UseDirectRange(std::uint32_t base, std::size_t count);

  // Records that scan position `position` (the count of positions added
  // before it) carries `msgNum`. Returns the position of the latest earlier
  // one with the same number, or kNone.
  std::uint32_t Add(std::uint32_t msgNum, std::uint32_t position) {
    // Inline for the number of nearly every header of a sound base: one in
    // the direct range, at the next position.
    const std::uint32_t distance = msgNum - directBase_;
    if (distance < direct_.size() && position == previous_.size()) {
      const std::uint32_t earlier = direct_[distance];
      direct_[distance] = position;
      previous_.push_back(earlier);
      return earlier;
    }
    return AddElsewhere(msgNum, position);
  }

  // The position before `position` with the same number, or kNone.
  std::uint32_t Previous(std::uint32_t position) const { return previous_[position]; }

 private:
  struct Slot {
    std::uint32_t msgNum;
    std::uint32_t latest;  // latest position with this number; kNone: the slot is empty
  };

  std::uint32_t AddElsewhere(std::uint32_t msgNum, std::uint32_t position);
  std::uint32_t AddToHash(std::uint32_t msgNum, std::uint32_t position);
  std::size_t Home(std::uint32_t msgNum) const;
  void Rebuild(std::size_t slotCount);

  std::uint32_t directBase_ = 0;
  std::vector<std::uint32_t> direct_;  // latest position per number in the direct range, or kNone
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> previous_;  // per position: the earlier position with its number
  std::size_t used_ = 0;
  // Message numbers mostly run in order, so a number is first placed at its
  // own value modulo the table size: neighbours share cache lines. Numbers
  // that pile up on a few slots (a damaged or hostile base) switch the table
  // to a seeded scrambling hash for the rest of the area.
  bool scrambled_ = false;
  std::uint64_t seed_ = 0;
};

}  // namespace quarvel

#endif  // QUARVEL_JAM_MSGNUM_INDEX_H_
