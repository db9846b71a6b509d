// SPDX-License-Identifier: MIT
#include "jam/area_check.h"

#include <algorithm>
#include <new>
#include <optional>
#include <vector>

#include "jam/deep_check.h"
#include "jam/header_stream.h"
#include "jam/index_window.h"
#include "jam/jam_format.h"
#include "jam/jam_records.h"
#include "jam/msgnum_index.h"
#include "platform/file.h"
#include "util/fatal_stop.h"
#include "util/heap_bytes.h"

namespace quarvel {

struct CheckScratch::Buffers {
  std::vector<std::uint8_t> chunk;
  std::vector<std::uint8_t> indexBlock;
  std::vector<std::uint32_t> offsets;
  MsgNumIndex numbers;
  DeepCheck::Memory deep;
};

CheckScratch::CheckScratch() : buffers_(std::make_unique<Buffers>()) {}
CheckScratch::~CheckScratch() = default;

std::size_t CheckScratch::HeldBytes() const {
  const Buffers& b = *buffers_;
  const DeepCheck::Memory& d = b.deep;
  return HeapBytes(b.chunk) + HeapBytes(b.indexBlock) + HeapBytes(b.offsets) + b.numbers.HeldBytes() +
         HeapBytes(d.walked) + HeapBytes(d.kinds) + HeapBytes(d.cutRecipientCrcs) + HeapBytes(d.recordsSeen) +
         HeapBytes(d.indexBlock) + (part_ ? part_->HeldBytes() : 0);
}

// Empty tables take nothing from the heap: giving back never fails.
void CheckScratch::Release() {
  *buffers_ = Buffers();
  part_.reset();
}

std::size_t EstimatedCheckBytes(long long jhrBytes, bool deep) {
  // The chunk, and beside it the index window's block, the deep check's
  // block of index records and room for what the tables start with.
  constexpr std::size_t kBuffers = kHeaderChunkSize + (256u << 10);
  // Per header, grown to twice the bytes each table uses: the offsets of
  // the active headers (4) and the earlier position with the same number
  // (4) twice over, the direct table of numbers (4, made to size), and the
  // hash of other numbers: at most half full, and while it doubles the old
  // slots beside the new, six 8-byte slots a number at the peak.
  constexpr std::size_t kStandardPerHeader = 2 * (4 + 4) + 4 + 6 * 8;
  // The deep check's tables of headers walked (offset, number, recipient
  // CRC and MSGIDcrc: 16, and the kind: 1), of the records seen in the scan
  // (4) and of the records with a wrong UserCRC (two a header at the most:
  // 8), twice over.
  constexpr std::size_t kDeepPerHeader = 2 * (16 + 1 + 4 + 8);
  const std::uint64_t headers =
      jhrBytes > static_cast<long long>(kFixedHeaderSize)
          ? static_cast<std::uint64_t>(jhrBytes - static_cast<long long>(kFixedHeaderSize)) / kMessageHeaderSize + 1
          : 1;
  const std::uint64_t perHeader = kStandardPerHeader + (deep ? kDeepPerHeader : 0);
  return static_cast<std::size_t>(std::min<std::uint64_t>(kBuffers + headers * perHeader, SIZE_MAX));
}

namespace {

// The active headers met so far, in scan order: their offsets, with an index
// over their numbers for the duplicate search.
class ActiveHeaders {
 public:
  ActiveHeaders(CheckScratch::Buffers& buffers, std::uint32_t baseMsgNum, std::size_t directRange)
      : offsets_(buffers.offsets), numbers_(buffers.numbers) {
    offsets_.clear();
    // Made to size for the headers the index covers, as the number table
    // is: a table that doubles holds its old and its new copy at once.
    offsets_.reserve(std::max<std::size_t>(directRange, 1000));
    numbers_.Reset();
    numbers_.UseDirectRange(baseMsgNum, directRange);
  }

  // Adds the header at scan position offsets().size() and returns the
  // position of the latest earlier active header with the same number, or
  // MsgNumIndex::kNone.
  std::uint32_t Add(std::uint32_t msgNum, std::uint32_t offset) {
    std::uint32_t earlier = numbers_.Add(msgNum, static_cast<std::uint32_t>(offsets_.size()));
    offsets_.push_back(offset);
    return earlier;
  }

  std::uint32_t OffsetAt(std::uint32_t position) const { return offsets_[position]; }
  std::uint32_t Previous(std::uint32_t position) const { return numbers_.Previous(position); }

 private:
  std::vector<std::uint32_t>& offsets_;
  MsgNumIndex& numbers_;
};

// The state of one area's check.
class AreaScan {
 public:
  // `deep`, when given, makes the deep tests of each header; the scan then
  // runs on a stream that takes the subfields apart.
  AreaScan(const CheckOptions& options, CheckReporter& reporter, CheckScratch::Buffers& buffers,
           const JamFixedHeader& fixed, platform::FileHandle jdx, std::uint32_t jdtSize, std::uint32_t indexRecords,
           DeepCheck* deep)
      : options_(options),
        buffers_(buffers),
        reporter_(reporter),
        fixed_(fixed),
        jdx_(jdx),
        jdtSize_(jdtSize),
        indexRecords_(indexRecords),
        deep_(deep),
        window_(reporter, buffers.indexBlock) {}

  // Walks every header of `stream` over `jhr` (with the deep tests when
  // kDeep: the stream then examines the subfields); returns a fatal status
  // when the run must stop.
  template <bool kDeep>
  Status Run(HeaderStream& stream, platform::FileHandle jhr, ScanProgress& progress);

  // Where the scan met a header without a signature, or 0.
  std::uint32_t brokeAt() const { return brokeAt_; }

 private:
  void Report(const Finding& finding, ScanProgress& progress) { ReportFinding(reporter_, progress, finding); }
  void ReportDuplicates(ActiveHeaders& active, const JamMessageHeader& header, std::uint32_t offset,
                        std::uint32_t earlier, ScanProgress& progress);
  bool CheckActiveHeader(const JamMessageHeader& header, std::uint32_t offset, ScanProgress& progress,
                         JamIndexRecord* record);

  const CheckOptions& options_;
  CheckScratch::Buffers& buffers_;
  CheckReporter& reporter_;
  const JamFixedHeader& fixed_;
  platform::FileHandle jdx_;
  std::uint32_t jdtSize_;
  std::uint32_t indexRecords_;
  DeepCheck* deep_;
  IndexWindow window_;
  std::uint32_t brokeAt_ = 0;
};

// Reports each earlier active header with the same number, oldest first, as
// the plain pass over all earlier headers would; one error each.
// Inlined into both scans: it runs for every active header, where a call
// would cost more than the lookup that usually finds nothing.
[[gnu::always_inline]] inline void AreaScan::ReportDuplicates(ActiveHeaders& active, const JamMessageHeader& header, std::uint32_t offset,
                                std::uint32_t earlier, ScanProgress& progress) {
  if (earlier == MsgNumIndex::kNone) return;
  std::vector<std::uint32_t> positions;
  for (; earlier != MsgNumIndex::kNone; earlier = active.Previous(earlier)) positions.push_back(earlier);
  std::reverse(positions.begin(), positions.end());
  for (std::uint32_t i : positions) {
    Report(findings::DuplicateMsgnum(header.MsgNum(), offset, active.OffsetAt(i)), progress);
  }
}

// The tests of one active header after it is stored: text offset, lowest and
// highest number, index record. The first that fails is the header's one
// error; the later ones are not made. Returns true when the header's index
// record was read and points back at it; `record` then holds it.
[[gnu::always_inline]] inline bool AreaScan::CheckActiveHeader(const JamMessageHeader& header, std::uint32_t offset, ScanProgress& progress,
                                 JamIndexRecord* record) {
  std::uint32_t msgNum = header.MsgNum();
  if (header.TxtOffset() > jdtSize_) {
    Report(findings::TextOffsetPastEnd(offset, msgNum, header.TxtOffset(), jdtSize_), progress);
    return false;
  }
  if (msgNum < fixed_.BaseMsgNum()) {
    Report(findings::MsgnumBelowBase(offset, msgNum, fixed_.BaseMsgNum()), progress);
    return false;
  }
  // Unsigned 32-bit, as stored: with no index record and BaseMsgNum 0 it wraps
  // to 4294967295 and the lookup below reports the missing record.
  std::uint32_t highest = fixed_.BaseMsgNum() + indexRecords_ - 1;
  if (msgNum > highest) {
    Report(findings::MsgnumAboveHighest(offset, msgNum, highest), progress);
    return false;
  }
  if (window_.Lookup(jdx_, header, fixed_, record) == -1) {
    Report(findings::IndexUnreadable(offset, msgNum), progress);
    return false;
  }
  if (record->HdrOffset() != offset) {
    Report(findings::IndexMismatch(offset, msgNum, record->HdrOffset()), progress);
    return false;
  }
  return true;
}

// How many numbers from BaseMsgNum on get a plain table for the duplicate
// search, and how many headers the deep check's tables are made for: those
// the index covers, but no more than the header file could hold headers (a
// damaged index may claim billions) and never more than a few million.
std::size_t DirectRange(platform::FileHandle jhr, std::uint32_t indexRecords) {
  constexpr std::size_t kLargestDirectRange = 1u << 22;
  long long length = platform::FileLength(jhr);
  std::size_t fit = length > kFirstHeaderOffset
                        ? static_cast<std::size_t>((length - kFirstHeaderOffset) / kMessageHeaderSize) + 1
                        : 1;
  return std::min({static_cast<std::size_t>(indexRecords), fit, kLargestDirectRange});
}

// The standard scan is compiled apart from the deep one: it pays nothing for it.
template <bool kDeep>
Status AreaScan::Run(HeaderStream& stream, platform::FileHandle jhr, ScanProgress& progress) {
  ActiveHeaders active(buffers_, fixed_.BaseMsgNum(), DirectRange(jhr, indexRecords_));
  JamMessageHeader header;
  constexpr auto kHow = kDeep ? HeaderStream::Subfields::kExamined : HeaderStream::Subfields::kSkipped;
  while (std::uint32_t offset = stream.NextIn<kHow>(&header)) {
    if (!header.HasValidSignature()) {
      Report(findings::BadHeaderSignature(offset), progress);
      brokeAt_ = offset;
      break;
    }
    ++progress.scanned;
    progress.offset = offset;
    progress.errorsBeforeHeader = progress.errors;
    if (progress.scanned % kProgressInterval == 0) {
      reporter_.Progress();
      if (options_.interruption != nullptr) {
        if (int signal = options_.interruption()) return fatal_stops::Interrupted(signal);
      }
    }

    if (header.IsDeleted()) {
      ++progress.deleted;
      if constexpr (kDeep) {
        // A deleted header's own record, where the window holds it already:
        // the pass over the index after the scan need not look for it among
        // the headers walked. A number below BaseMsgNum has no record of
        // its own (its distance wraps to that of another).
        JamIndexRecord record;
        const bool own = header.MsgNum() >= fixed_.BaseMsgNum() && window_.Peek(header, fixed_, &record) &&
                         record.HdrOffset() == offset;
        deep_->CheckHeader(header, offset, stream.facts(), own ? &record : nullptr);
      }
      continue;
    }

    // The search runs before the limit is met, so the header that is one too
    // many still shows its duplicates.
    std::uint32_t earlier = active.Add(header.MsgNum(), offset);
    ReportDuplicates(active, header, offset, earlier, progress);
    if (options_.messageLimit != 0 && progress.active == options_.messageLimit) {
      return fatal_stops::TooManyMessages(options_.messageLimit);
    }
    ++progress.active;
    JamIndexRecord record;
    [[maybe_unused]] bool pointsBack = CheckActiveHeader(header, offset, progress, &record);
    if constexpr (kDeep) deep_->CheckHeader(header, offset, stream.facts(), pointsBack ? &record : nullptr);
  }
  return stream.status();
}

std::uint32_t ClampTo32(long long value) {
  if (value < 0) return 0;
  return value > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value);
}

class FileCloser {
 public:
  explicit FileCloser(platform::FileHandle file) : file_(file) {}
  ~FileCloser() { platform::CloseFile(file_); }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;

 private:
  platform::FileHandle file_;
};

// The check between opening and closing the files.
Status CheckOpenedArea(platform::FileHandle jhr, platform::FileHandle jdx, long long jdtBytes,
                       const CheckOptions& options, CheckReporter& reporter, CheckScratch& scratch,
                       const AreaResult& result, const std::string& jlrName, const std::string& areaName,
                       ScanProgress& progress) {
  std::uint32_t indexRecords = ClampTo32(platform::FileLength(jdx) / static_cast<long long>(kIndexRecordSize));
  std::uint32_t jdtSize = ClampTo32(jdtBytes);

  JamFixedHeader fixed;
  long long n = platform::ReadFile(jhr, fixed.bytes, kFixedHeaderSize);
  if (n != static_cast<long long>(kFixedHeaderSize)) {
    ++progress.errors;
    reporter.Found(findings::FixedHeaderUnreadable(result.jhrName));
    return Status::Ok();
  }
  if (!fixed.HasValidSignature()) {
    ++progress.errors;
    reporter.Found(findings::BadFixedHeaderSignature(result.jhrName));
    return Status::Ok();
  }
  std::optional<DeepCheck> deep;
  if (options.deep) {
    DeepArea area;
    area.jhrSize = static_cast<std::uint64_t>(std::max(platform::FileLength(jhr), 0ll));
    area.jdtFound = result.jdtFound;
    area.jdtSize = static_cast<std::uint64_t>(std::max(jdtBytes, 0ll));
    area.jdtName = result.jdtName;
    area.indexRecords = indexRecords;
    // As many as the index has records, within what the header file holds.
    area.expectedHeaders = DirectRange(jhr, indexRecords);
    area.jlrName = jlrName;
    area.name = areaName;
    deep.emplace(fixed, std::move(area), reporter, progress, scratch.buffers().deep);
  }
  Status status;
  std::uint32_t brokeAt = 0;
  {
    AreaScan scan(options, reporter, scratch.buffers(), fixed, jdx, jdtSize, indexRecords, deep ? &*deep : nullptr);
    if (deep) {
      HeaderStream stream(jhr, reporter, scratch.buffers().chunk, HeaderStream::Subfields::kExamined);
      status = scan.Run<true>(stream, jhr, progress);
    } else {
      HeaderStream stream(jhr, reporter, scratch.buffers().chunk);
      status = scan.Run<false>(stream, jhr, progress);
    }
    brokeAt = scan.brokeAt();
  }
  if (!status.ok()) return status;
  if (fixed.ActiveMsgs() != progress.active) {
    ++progress.errors;
    reporter.Found(findings::ActiveCountMismatch(fixed.ActiveMsgs(), progress.active));
  }
  // The deep findings of the area come after all the standard ones: the
  // headers past a break first, then those of the whole area.
  if (deep) {
    if (brokeAt != 0) deep->WalkPastBreak(jhr, brokeAt);
    deep->Finish(jhr, jdx);
  }
  return Status::Ok();
}

// `openedJhr`: .JHR as the caller opened it, or kNoFile to open it here.
AreaResult CheckAreaFiles(const AreaFileNames& names, platform::FileHandle openedJhr, const CheckOptions& options,
                          CheckReporter& reporter, CheckScratch& scratch, ScanProgress& progress) {
  AreaResult result;
  const std::string& jhrName = names.jhr;
  const std::string& jdxName = names.jdx;
  result.jdtName = names.jdt;
  result.jhrName = jhrName;
  result.jdxName = jdxName;

  platform::FileHandle jhr = openedJhr;
  if (jhr == platform::kNoFile) jhr = platform::OpenForReading(jhrName);
  if (jhr == platform::kNoFile) {
    reporter.Found(findings::CannotOpenHeaders(jhrName));
    return result;
  }
  FileCloser closeJhr(openedJhr == platform::kNoFile ? jhr : platform::kNoFile);
  // The fixed header is read from the file's position, where the scan then
  // starts.
  if (openedJhr != platform::kNoFile && platform::SeekFile(jhr, 0) != 0) {
    ++progress.errors;
    reporter.Found(findings::FixedHeaderUnreadable(jhrName));
    return result;
  }
  result.jhrName = platform::ResolveNameCase(jhrName);
  platform::FileHandle jdx = platform::OpenForReading(jdxName);
  if (jdx == platform::kNoFile) {
    reporter.Found(findings::CannotOpenIndex(jdxName));
    return result;
  }
  FileCloser closeJdx(jdx);
  result.jdxName = platform::ResolveNameCase(jdxName);
  // Both sizes are taken once, before the scan: a tosser may be writing.
  long long jdtBytes = platform::FileSizeByName(result.jdtName);
  result.jdtFound = jdtBytes >= 0;
  if (result.jdtFound) result.jdtName = platform::ResolveNameCase(result.jdtName);

  // An exhausted heap while the area is checked (the tables growing) is the
  // check's own fatal stop "Out of memory!": containers throw std::bad_alloc,
  // which is caught here, where the tables have been released.
  try {
    result.status =
        CheckOpenedArea(jhr, jdx, jdtBytes, options, reporter, scratch, result, names.jlr,
                        options.areaName.empty() ? names.base : options.areaName, progress);
  } catch (const std::bad_alloc&) {
    // The tables that could not grow are of no use to the next area.
    scratch.buffers() = CheckScratch::Buffers();
    result.status = fatal_stops::CheckOutOfMemory();
  }
  return result;
}

}  // namespace

AreaFileNames AreaFileNamesOf(const std::string& basePath) {
  return AreaFileNames{basePath + ".JHR", basePath + ".JDX", basePath + ".JDT", basePath + ".JLR", basePath};
}

AreaResult CheckArea(const std::string& basePath, platform::FileHandle jhr, const CheckOptions& options,
                     CheckReporter& reporter, CheckScratch* scratch) {
  return CheckArea(AreaFileNamesOf(basePath), jhr, options, reporter, scratch);
}

AreaResult CheckArea(const AreaFileNames& names, platform::FileHandle jhr, const CheckOptions& options,
                     CheckReporter& reporter, CheckScratch* scratch) {
  std::optional<CheckScratch> own;
  if (scratch == nullptr) scratch = &own.emplace();
  ScanProgress progress;
  reporter.ScanStarted(progress);
  AreaResult result = CheckAreaFiles(names, jhr, options, reporter, *scratch, progress);
  result.counts = AreaCounts{progress.scanned, progress.active, progress.deleted, progress.errors};
  reporter.ScanEnded();
  return result;
}

AreaResult CheckArea(const std::string& basePath, const CheckOptions& options, CheckReporter& reporter,
                     CheckScratch* scratch) {
  return CheckArea(basePath, platform::kNoFile, options, reporter, scratch);
}

}  // namespace quarvel
