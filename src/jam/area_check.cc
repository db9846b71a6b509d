#include "jam/area_check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "driver/fatal_stop.h"
#include "driver/main_screen.h"
#include "driver/message_log.h"
#include "driver/run_totals.h"
#include "jam/header_stream.h"
#include "jam/index_window.h"
#include "jam/jam_records.h"
#include "jam/msgnum_index.h"
#include "platform/file.h"
#include "screen/alloc_notify.h"
#include "screen/display.h"

namespace quarvel {

namespace {

constexpr std::uint32_t kTableStep = 1000;
constexpr std::uint32_t kSteppedCapacity = 16000;  // beyond it the tables grow by half

std::uint32_t messageLimit = 16000;

// The counters of the area being checked. The This-area fields are derived
// from them: written at the end of the area and before every frame, which
// shows exactly what writing them after every header would show.
struct AreaScan {
  bool active = false;            // a scan is running; the fields follow it
  std::uint32_t scanned = 0;      // headers with a valid signature
  std::uint32_t activeCount = 0;  // of those, not deleted
  std::uint32_t deleted = 0;
  std::uint32_t errors = 0;       // 32 bits: a 16-bit count would wrap to "clean"
  std::uint32_t errorsShown = 0;  // errors before the current header's own tests
  std::uint32_t offset = 0;       // the current header's offset
};

AreaScan scan;

void WriteNumberField(FieldPosition field, std::uint32_t value, const char* blanks) {
  char text[32];
  std::snprintf(text, sizeof text, "%lu%s", static_cast<unsigned long>(value), blanks);
  WriteField(field, text);
}

void SyncAreaFields() {
  if (!scan.active) return;
  if (scan.scanned != 0) {
    WriteNumberField(kAreaHeadersScanned, scan.scanned, "      ");
    WriteNumberField(kAreaCurrentOffset, scan.offset, "      ");
    WriteNumberField(kAreaErrorsFound, scan.errorsShown, "      ");
  }
  if (scan.activeCount != 0) WriteNumberField(kAreaHeadersActive, scan.activeCount, "     ");
  if (scan.deleted != 0) WriteNumberField(kAreaHeadersDeleted, scan.deleted, "     ");
}

// The two parallel tables of the active headers met so far, in scan order,
// with a hash index over the numbers for the duplicate search.
class ActiveHeaderTables {
 public:
  ActiveHeaderTables() {
    msgNums_ = static_cast<std::uint32_t*>(std::calloc(kTableStep, sizeof(std::uint32_t)));
    offsets_ = static_cast<std::uint32_t*>(std::calloc(kTableStep, sizeof(std::uint32_t)));
    if (msgNums_ == nullptr || offsets_ == nullptr) FatalStop("Out of memory!");
    capacity_ = kTableStep;
  }
  ~ActiveHeaderTables() {
    std::free(msgNums_);
    std::free(offsets_);
    numbers_.Clear();
  }
  ActiveHeaderTables(const ActiveHeaderTables&) = delete;
  ActiveHeaderTables& operator=(const ActiveHeaderTables&) = delete;

  // Makes room for one more entry; growth stays linear overall.
  void Reserve(std::uint32_t used) {
    if (used < capacity_) return;
    std::uint64_t grown = capacity_ < kSteppedCapacity ? capacity_ + kTableStep
                                                       : capacity_ + capacity_ / 2;
    grown = std::min<std::uint64_t>(grown, 0xFFFFFFFFull);
    auto* nums = static_cast<std::uint32_t*>(std::realloc(msgNums_, grown * sizeof(std::uint32_t)));
    if (nums == nullptr) FatalStop("Out of memory!");
    msgNums_ = nums;
    auto* offs = static_cast<std::uint32_t*>(std::realloc(offsets_, grown * sizeof(std::uint32_t)));
    if (offs == nullptr) FatalStop("Out of memory!");
    offsets_ = offs;
    capacity_ = static_cast<std::uint32_t>(grown);
  }

  void Store(std::uint32_t position, std::uint32_t msgNum, std::uint32_t offset) {
    msgNums_[position] = msgNum;
    offsets_[position] = offset;
  }

  std::uint32_t OffsetAt(std::uint32_t position) const { return offsets_[position]; }
  MsgNumIndex& Numbers() { return numbers_; }

 private:
  std::uint32_t* msgNums_ = nullptr;
  std::uint32_t* offsets_ = nullptr;
  std::uint32_t capacity_ = 0;
  MsgNumIndex numbers_;
};

// Reports each earlier active header with the same number, oldest first, as
// the plain pass over the tables would; one error each.
void ReportDuplicates(ActiveHeaderTables& tables, const JamMessageHeader& header, std::uint32_t offset,
                      std::uint32_t position) {
  std::uint32_t earlier = tables.Numbers().Add(header.MsgNum(), position);
  if (earlier == MsgNumIndex::kNone) return;
  std::vector<std::uint32_t> positions;
  for (; earlier != MsgNumIndex::kNone; earlier = tables.Numbers().Previous(earlier)) {
    positions.push_back(earlier);
  }
  std::reverse(positions.begin(), positions.end());
  for (std::uint32_t i : positions) {
    ShowMessage(FormatMessage("Warning! Found active header with MsgNum %lu at offset %lu, while",
                         static_cast<unsigned long>(header.MsgNum()), static_cast<unsigned long>(offset)));
    ShowMessage(FormatMessage("this number was also found in header at offset %lu!",
                         static_cast<unsigned long>(tables.OffsetAt(i))));
    ++scan.errors;
  }
}

// The tests of one active header after it is stored: text offset, lowest and
// highest number, index record. The first that fails is the header's one
// error; the later ones are not made.
void CheckActiveHeader(platform::FileHandle jdx, const JamFixedHeader& fixed, const JamMessageHeader& header,
                       std::uint32_t offset, std::uint32_t jdtSize, std::uint32_t indexRecords) {
  if (header.TxtOffset() > jdtSize) {
    ShowMessage(FormatMessage("Message at offset %lu has a TxtOffset of %lu", static_cast<unsigned long>(offset),
                         static_cast<unsigned long>(header.TxtOffset())));
    ShowMessage(FormatMessage("But the .JDT file is only %lu bytes!", static_cast<unsigned long>(jdtSize)));
    ++scan.errors;
    return;
  }
  if (header.MsgNum() < fixed.BaseMsgNum()) {
    ShowMessage(FormatMessage("Message at offset %lu has msgnum #%lu, BaseMsgNum is %lu!",
                         static_cast<unsigned long>(offset), static_cast<unsigned long>(header.MsgNum()),
                         static_cast<unsigned long>(fixed.BaseMsgNum())));
    ++scan.errors;
    return;
  }
  // Unsigned 32-bit, as stored: with no index record and BaseMsgNum 0 it wraps
  // to 4294967295 and the lookup below reports the missing record.
  std::uint32_t highest = fixed.BaseMsgNum() + indexRecords - 1;
  if (header.MsgNum() > highest) {
    ShowMessage(FormatMessage("Message at offset %lu has msgnum #%lu, Highest should be %lu!",
                         static_cast<unsigned long>(offset), static_cast<unsigned long>(header.MsgNum()),
                         static_cast<unsigned long>(highest)));
    ++scan.errors;
    return;
  }
  JamIndexRecord record;
  if (LookupIndexRecord(jdx, &header, &fixed, &record) == -1) {
    ShowMessage("Error reading index!");
    ++scan.errors;
    return;
  }
  if (record.HdrOffset() != offset) {
    ShowMessage(FormatMessage("Warning! Found active message header with MsgNum #%lu at",
                         static_cast<unsigned long>(header.MsgNum())));
    ShowMessage(FormatMessage("Offset %lu, but the equivalent .JDX entry .HdrOffset set to: %lu",
                         static_cast<unsigned long>(offset), static_cast<unsigned long>(record.HdrOffset())));
    ++scan.errors;
  }
}

// How many numbers from BaseMsgNum on get a plain table for the duplicate
// search: those the index covers, but no more than the header file could
// hold headers (a damaged index may claim billions) and never more than a
// few million.
std::size_t DirectRange(platform::FileHandle jhr, std::uint32_t indexRecords) {
  constexpr std::size_t kLargestDirectRange = 1u << 22;
  long long length = platform::FileLength(jhr);
  std::size_t fit = length > 1024 ? static_cast<std::size_t>((length - 1024) / 76) + 1 : 1;
  return std::min({static_cast<std::size_t>(indexRecords), fit, kLargestDirectRange});
}

// While headers are scanned, an exhausted heap (the tables growing) is the
// area check's own fatal stop "Out of memory!", which reaches the log. Should
// even that run out of memory, the plain notice ends the run.
class ScanOutOfMemoryStop {
 public:
  ScanOutOfMemoryStop() : previous_(std::set_new_handler(OnExhausted)) {}
  ~ScanOutOfMemoryStop() { std::set_new_handler(previous_); }
  ScanOutOfMemoryStop(const ScanOutOfMemoryStop&) = delete;
  ScanOutOfMemoryStop& operator=(const ScanOutOfMemoryStop&) = delete;

 private:
  static void OnExhausted() {
    std::set_new_handler([] { OutOfMemoryNotice(); });
    FatalStop("Out of memory!");
  }
  std::new_handler previous_;
};

// Walks the headers of an opened area. Returns with both files still open.
void ScanHeaders(platform::FileHandle jhr, platform::FileHandle jdx, const JamFixedHeader& fixed,
                 std::uint32_t jdtSize, std::uint32_t indexRecords) {
  ScanOutOfMemoryStop outOfMemory;
  ActiveHeaderTables tables;
  tables.Numbers().UseDirectRange(fixed.BaseMsgNum(), DirectRange(jhr, indexRecords));
  JamMessageHeader header;
  while (std::uint32_t offset = NextHeader(jhr, &header)) {
    if (!header.HasValidSignature()) {
      ShowMessage("Invalid JAM signature found!");
      ++scan.errors;
      break;
    }
    ++scan.scanned;
    scan.offset = offset;
    scan.errorsShown = scan.errors;
    PresentIfDue();

    if (header.IsDeleted()) {
      ++scan.deleted;
      continue;
    }

    std::uint32_t position = scan.activeCount;
    ReportDuplicates(tables, header, offset, position);
    if (messageLimit != 0 && scan.activeCount == messageLimit) {
      SyncAreaFields();
      FatalStop(FormatMessage("Cannot handle areas with more than %lu messages!",
                              static_cast<unsigned long>(messageLimit)));
    }
    tables.Reserve(position);
    tables.Store(position, header.MsgNum(), offset);
    ++scan.activeCount;

    CheckActiveHeader(jdx, fixed, header, offset, jdtSize, indexRecords);
  }
}

std::uint32_t ClampTo32(long long value) {
  if (value < 0) return 0;
  return value > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value);
}

}  // namespace

void SetMessageLimit(std::uint32_t limit) { messageLimit = limit; }

void CheckArea(const std::string& basePath) {
  scan = AreaScan{};
  scan.active = true;
  SetFrameRefresher(SyncAreaFields);
  WriteField(kAreaHeadersActive, "      ");
  WriteField(kAreaHeadersDeleted, "      ");

  std::string jhrName = basePath + ".JHR";
  std::string jdxName = basePath + ".JDX";
  std::string jdtName = basePath + ".JDT";

  platform::FileHandle jhr = platform::OpenForReading(jhrName);
  if (jhr == platform::kNoFile) {
    ShowMessage(FormatMessage("Can't open %s!", jhrName.c_str()));
  } else {
    platform::FileHandle jdx = platform::OpenForReading(jdxName);
    if (jdx == platform::kNoFile) {
      ShowMessage(FormatMessage("Can't open %s?!", jdxName.c_str()));
      platform::CloseFile(jhr);
    } else {
      // Both sizes are taken once, before the scan: a tosser may be writing.
      std::uint32_t indexRecords = ClampTo32(platform::FileLength(jdx) / static_cast<long long>(kIndexRecordSize));
      std::uint32_t jdtSize = ClampTo32(platform::FileSizeByName(jdtName));

      JamFixedHeader fixed;
      long long n = platform::ReadFile(jhr, fixed.bytes, kFixedHeaderSize);
      if (n != static_cast<long long>(kFixedHeaderSize)) {
        ShowMessage(FormatMessage("Error reading JAM header from %s!", jhrName.c_str()));
        scan.errors = 1;
      } else if (!fixed.HasValidSignature()) {
        ShowMessage(FormatMessage("Invalid JAM signature in %s!", jhrName.c_str()));
        scan.errors = 1;
      } else {
        ScanHeaders(jhr, jdx, fixed, jdtSize, indexRecords);
        ResetHeaderStream();
        LookupIndexRecord(platform::kNoFile, nullptr, nullptr, nullptr);
        if (fixed.ActiveMsgs() != scan.activeCount) {
          ShowMessage(FormatMessage("Expected active (JHR.ActiveMsgs): %lu", static_cast<unsigned long>(fixed.ActiveMsgs())));
          ShowMessage(FormatMessage("Found active   : %lu", static_cast<unsigned long>(scan.activeCount)));
          ++scan.errors;
        }
      }
      platform::CloseFile(jhr);
      platform::CloseFile(jdx);
    }
  }

  runTotals.errorsFound += scan.errors;
  if (scan.errors != 0) ++runTotals.areasCorrupt;
  runTotals.headersScanned += scan.scanned;
  runTotals.headersDeleted += scan.deleted;
  runTotals.headersActive += scan.activeCount;

  SyncAreaFields();
  WriteNumberField(kAreaErrorsFound, scan.errors, "      ");
  scan.active = false;
}

}  // namespace quarvel
