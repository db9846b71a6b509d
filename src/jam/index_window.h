// SPDX-License-Identifier: MIT
// The .JDX records asked for by the area check, served from a window of up to
// 500 consecutive records read in one piece. A window starts at the index
// number that caused the refill. A window belongs to the check of one area.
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
  IndexWindow(CheckReporter& reporter, std::vector<std::uint8_t>& block) : reporter_(reporter), records_(block) {}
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
    const std::uint32_t n = header.MsgNum() - fixedHeader.BaseMsgNum();
    if (!idle_ && n >= firstIndex_ && n <= lastIndex_) {
      std::memcpy(record->bytes, records_.data() + (n - firstIndex_) * kIndexRecordSize, kIndexRecordSize);
      return 0;
    }
    return LookupAndRefill(file, header, fixedHeader, record);
  }

  // Makes the window idle; the next lookup reads afresh.
  void Reset();

  // How many reads the window has made.
  std::uint64_t readCount() const { return readCount_; }

 private:
  int LookupAndRefill(platform::FileHandle file, const JamMessageHeader& header, const JamFixedHeader& fixedHeader,
                      JamIndexRecord* record);
  int FailLookup();

  CheckReporter& reporter_;
  // Copies of the records firstIndex_ to lastIndex_ (inclusive), record k in
  // slot k - firstIndex_, while the window is not idle.
  std::vector<std::uint8_t> ownBlock_;
  std::vector<std::uint8_t>& records_;
  bool idle_ = true;
  std::uint64_t firstIndex_ = 0;
  std::uint64_t lastIndex_ = 0;
  std::uint64_t readCount_ = 0;
};

}  // namespace quarvel

#endif  // QUARVEL_JAM_INDEX_WINDOW_H_
