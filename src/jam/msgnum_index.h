// Where earlier active headers with a given message number stand: a hash
// from number to the positions (in scan order) that carry it, so that the
// duplicate search costs the same for the millionth header as for the first.
#ifndef QUARVEL_JAM_MSGNUM_INDEX_H_
#define QUARVEL_JAM_MSGNUM_INDEX_H_

#include <cstdint>
#include <vector>

namespace quarvel {

class MsgNumIndex {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  // Forgets every number and releases the memory.
  void Clear();

  // Records that scan position `position` (the count of positions added
  // before it) carries `msgNum`. Returns the position of the latest earlier
  // one with the same number, or kNone.
  std::uint32_t Add(std::uint32_t msgNum, std::uint32_t position);

  // The position before `position` with the same number, or kNone.
  std::uint32_t Previous(std::uint32_t position) const { return previous_[position]; }

 private:
  void Grow();

  std::vector<std::uint32_t> keys_;    // message number in each slot
  std::vector<std::uint32_t> latest_;  // latest position with that number, kNone for an empty slot
  std::vector<std::uint32_t> previous_;  // per position: the earlier position with its number
  std::uint32_t used_ = 0;
};

}  // namespace quarvel

#endif  // QUARVEL_JAM_MSGNUM_INDEX_H_
