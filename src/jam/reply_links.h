// SPDX-License-Identifier: MIT
// Whether a header's ReplyTo names the message it answers. A reply keeps the
// CRC of its REPLY kludge (REPLYcrc), the message it answers the CRC of its
// MSGID (MSGIDcrc): ReplyTo holds when some header with that number has a
// MSGIDcrc equal to the reply's REPLYcrc, or when either CRC is not set
// (FFFFFFFFh, or 0 from writers that leave the field empty), and does not
// when no header has the number at all. The deep check tests the links this
// way and a fix relinks the headers it finds failing.
#ifndef QUARVEL_JAM_REPLY_LINKS_H_
#define QUARVEL_JAM_REPLY_LINKS_H_

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "jam/jam_format.h"

namespace quarvel {

inline bool ReplyCrcIsSet(std::uint32_t crc) { return crc != kJamCrcOfNothing && crc != 0; }

// The message numbers of an area's headers with their MSGIDcrc.
class ReplyLinkTable {
 public:
  void Clear() { entries_.clear(); sorted_ = true; }
  void Add(std::uint32_t msgNum, std::uint32_t msgIdCrc) {
    if (!entries_.empty() && entries_.back().first > msgNum) sorted_ = false;
    entries_.emplace_back(msgNum, msgIdCrc);
  }
  bool empty() const { return entries_.empty(); }

  // Whether a ReplyTo of `replyTo` (not 0) holds for a header with this
  // REPLYcrc. Every header must have been added first.
  bool Holds(std::uint32_t replyTo, std::uint32_t replyCrc) {
    if (!sorted_) {
      std::sort(entries_.begin(), entries_.end());
      sorted_ = true;
    }
    auto at = std::lower_bound(entries_.begin(), entries_.end(), std::make_pair(replyTo, std::uint32_t{0}));
    if (at == entries_.end() || at->first != replyTo) return false;
    if (!ReplyCrcIsSet(replyCrc)) return true;
    for (; at != entries_.end() && at->first == replyTo; ++at) {
      if (!ReplyCrcIsSet(at->second) || at->second == replyCrc) return true;
    }
    return false;
  }

 private:
  std::vector<std::pair<std::uint32_t, std::uint32_t>> entries_;
  bool sorted_ = true;
};

}  // namespace quarvel

#endif  // QUARVEL_JAM_REPLY_LINKS_H_
