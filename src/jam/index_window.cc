// SPDX-License-Identifier: MIT
#include "jam/index_window.h"

#include <algorithm>
#include <cstring>

namespace quarvel {

namespace {

constexpr std::size_t kWindowBytes = kIndexWindowRecords * kIndexRecordSize;
// 8192 records, of about 16 windows.
constexpr std::size_t kBlockBytes = 64u << 10;

}  // namespace

int IndexWindow::FailLookup() {
  Reset();
  return -1;
}

long long IndexWindow::FillWindow(platform::FileHandle file, std::uint64_t offset, std::size_t* at) {
  if (blockRead_ && offset >= blockStart_ && offset - blockStart_ + kWindowBytes <= blockBytes_) {
    *at = static_cast<std::size_t>(offset - blockStart_);
    return static_cast<long long>(kWindowBytes);
  }
  if (block_.size() < kBlockBytes) block_.resize(kBlockBytes);
  blockRead_ = false;
  long long bytes = platform::ReadFileAt(file, offset, block_.data(), kBlockBytes);
  if (bytes < 0) return -1;  // positioning or reading failed
  blockRead_ = true;
  blockStart_ = offset;
  blockBytes_ = static_cast<std::size_t>(bytes);
  *at = 0;
  return static_cast<long long>(std::min(blockBytes_, kWindowBytes));
}

int IndexWindow::LookupAndRefill(platform::FileHandle file, const JamMessageHeader& header,
                                 const JamFixedHeader& fixedHeader, JamIndexRecord* record) {
  std::uint32_t n = header.MsgNum() - fixedHeader.BaseMsgNum();
  if (idle_ || n < firstIndex_ || n > lastIndex_) {
    // Refill from exactly this record: windows are not aligned.
    idle_ = false;
    std::size_t at = 0;
    long long bytes = FillWindow(file, static_cast<std::uint64_t>(n) * kIndexRecordSize, &at);
    ++readCount_;
    if (bytes < 0) return FailLookup();
    if (bytes % static_cast<long long>(kIndexRecordSize) != 0) {
      reporter_.Found(findings::IndexLength(static_cast<std::uint64_t>(bytes)));
    }
    std::uint64_t whole = static_cast<std::uint64_t>(bytes) / kIndexRecordSize;
    // At or past the end of .JDX there is no record to serve; a record that
    // was not read from the file is never handed out.
    if (whole == 0) return FailLookup();
    records_ = block_.data() + at;
    firstIndex_ = n;
    lastIndex_ = n + whole - 1;
  }

  std::memcpy(record->bytes, records_ + (n - firstIndex_) * kIndexRecordSize, kIndexRecordSize);
  return 0;
}

// An idle window reads afresh: the block read before is forgotten too.
void IndexWindow::Reset() {
  idle_ = true;
  blockRead_ = false;
  firstIndex_ = 0;
  lastIndex_ = 0;
}

}  // namespace quarvel
