// SPDX-License-Identifier: MIT
// The .JDX records asked for by the area check, served from a window of up to
// 500 consecutive records read in one piece. A window starts at the index
// number that caused the refill. A window belongs to the check of one area.
//
// The file is read in blocks of many windows, since a system call costs as
// much as copying some 15 KB here and a window refills every 500 headers: a
// refill whose 500 records all lie in the block read last takes them from
// there; any other reads a block afresh from its first record, so a window
// that reaches the end of the file is always read when it is filled. Which
// records a window holds, and when a refill reads a partial record, are the
// same as when each window was read by itself.
#ifndef QUARVEL_JAM_INDEX_WINDOW_H_
#define QUARVEL_JAM_INDEX_WINDOW_H_

#include <cstdint>
#include <cstring>
#include <vector>

#include "jam/check_reporter.h"
#include "jam/jam_records.h"
#include "platform/file.h"

namespace quarvel {

constexpr std::uint32_t kIndexWindowRecords = 500;

class IndexWindow {
 public:
  // The length notice goes to `reporter`. The window's block is `block`,
  // which the caller may keep for the next window; both must outlive it.
  IndexWindow(CheckReporter& reporter, std::vector<std::uint8_t>& block) : reporter_(reporter), block_(block) {}
  // A window with a block of its own.
  explicit IndexWindow(CheckReporter& reporter) : IndexWindow(reporter, ownBlock_) {}
  IndexWindow(const IndexWindow&) = delete;
  IndexWindow& operator=(const IndexWindow&) = delete;

  // Copies the index record of `header`'s message (number MsgNum -
  // BaseMsgNum) from `file` into `record` and returns 0; returns -1, leaving
  // `record` unchanged, when the record could not be read from the file
  // (positioning or reading failed, or the record lies at or past the end of
  // the file). Reports "Error in length of index file!?" when a refill reads
  // a partial record at the end of the file. The window's block comes from
  // the heap through a container: an exhausted heap throws std::bad_alloc.
  int Lookup(platform::FileHandle file, const JamMessageHeader& header, const JamFixedHeader& fixedHeader,
             JamIndexRecord* record) {
    // Inline for a record in the window, as nearly every header's is.
    if (Peek(header, fixedHeader, record)) return 0;
    return LookupAndRefill(file, header, fixedHeader, record);
  }

  // Copies the index record of `header`'s message into `record` when the
  // window holds it; false, with no read and nothing else changed, when it
  // does not.
  bool Peek(const JamMessageHeader& header, const JamFixedHeader& fixedHeader, JamIndexRecord* record) const {
    const std::uint32_t n = header.MsgNum() - fixedHeader.BaseMsgNum();
    if (idle_ || n < firstIndex_ || n > lastIndex_) return false;
    std::memcpy(record->bytes, records_ + (n - firstIndex_) * kIndexRecordSize, kIndexRecordSize);
    return true;
  }

  // Makes the window idle; the next lookup reads afresh.
  void Reset();

  // How many times the window was filled afresh.
  std::uint64_t readCount() const { return readCount_; }

 private:
  int LookupAndRefill(platform::FileHandle file, const JamMessageHeader& header, const JamFixedHeader& fixedHeader,
                      JamIndexRecord* record);
  int FailLookup();
  // The bytes a read of a window at `offset` gives (-1 when it fails), and
  // where in block_ they start.
  long long FillWindow(platform::FileHandle file, std::uint64_t offset, std::size_t* at);

  CheckReporter& reporter_;
  // The block read last: the bytes of .JDX from blockStart_ on, blockBytes_
  // of them (fewer than the block holds where the file ended), while
  // blockRead_.
  std::vector<std::uint8_t> ownBlock_;
  std::vector<std::uint8_t>& block_;
  bool blockRead_ = false;
  std::uint64_t blockStart_ = 0;
  std::size_t blockBytes_ = 0;
  // The records firstIndex_ to lastIndex_ (inclusive), record k at
  // records_ + (k - firstIndex_) * 8, while the window is not idle.
  const std::uint8_t* records_ = nullptr;
  bool idle_ = true;
  std::uint64_t firstIndex_ = 0;
  std::uint64_t lastIndex_ = 0;
  std::uint64_t readCount_ = 0;
};

}  // namespace quarvel

#endif  // QUARVEL_JAM_INDEX_WINDOW_H_
