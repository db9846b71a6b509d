// SPDX-License-Identifier: MIT
#include "jam/index_window.h"

#include <cstring>

namespace quarvel {

namespace {

constexpr std::size_t kWindowBytes = kIndexWindowRecords * kIndexRecordSize;

}  // namespace

int IndexWindow::FailLookup() {
  Reset();
  return -1;
}

int IndexWindow::LookupAndRefill(platform::FileHandle file, const JamMessageHeader& header,
                                 const JamFixedHeader& fixedHeader, JamIndexRecord* record) {
  bool isNew = idle_;
  if (isNew) {
    if (records_.size() < kWindowBytes) records_.resize(kWindowBytes);
    idle_ = false;
  }

  std::uint32_t n = header.MsgNum() - fixedHeader.BaseMsgNum();
  if (isNew || n < firstIndex_ || n > lastIndex_) {
    // Refill from exactly this record: windows are not aligned.
    std::uint64_t offset = static_cast<std::uint64_t>(n) * kIndexRecordSize;
    long long bytes = platform::ReadFileAt(file, offset, records_.data(), kWindowBytes);
    ++readCount_;
    if (bytes < 0) return FailLookup();  // positioning or reading failed
    if (bytes % static_cast<long long>(kIndexRecordSize) != 0) {
      reporter_.Found(findings::IndexLength(static_cast<std::uint64_t>(bytes)));
    }
    std::uint64_t whole = static_cast<std::uint64_t>(bytes) / kIndexRecordSize;
    // At or past the end of .JDX there is no record to serve; a record that
    // was not read from the file is never handed out.
    if (whole == 0) return FailLookup();
    firstIndex_ = n;
    lastIndex_ = n + whole - 1;
  }

  std::memcpy(record->bytes, records_.data() + (n - firstIndex_) * kIndexRecordSize, kIndexRecordSize);
  return 0;
}

void IndexWindow::Reset() {
  idle_ = true;
  firstIndex_ = 0;
  lastIndex_ = 0;
}

}  // namespace quarvel
