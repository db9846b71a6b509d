// SPDX-License-Identifier: MIT
#include "jam/lastread_check.h"

#include <algorithm>
#include <vector>

#include "jam/jam_records.h"
#include "platform/file.h"

namespace quarvel {

namespace {

// Checks a lastread file in one pass: its length first, then its records, read in blocks of up to
// 4096 (64 KB) into one buffer. Findings go to the reporter; nothing is returned, and a file that
// does not open ends the check at once.
constexpr std::size_t kLastreadBlockRecords = 4096;

}  // namespace

void CheckLastread(const std::string& jlrName, std::uint64_t highest, CheckReporter& reporter,
                   ScanProgress& progress) {
  platform::FileHandle jlr = platform::OpenForReading(jlrName);
  if (jlr == platform::kNoFile) return;
  long long length = platform::FileLength(jlr);
  if (length > 0 && length % static_cast<long long>(kLastreadRecordSize) != 0) {
    ReportFinding(reporter, progress,
                  findings::LastreadLength(platform::ResolveNameCase(jlrName), static_cast<std::uint64_t>(length)));
  }
  std::vector<std::uint8_t> block(kLastreadBlockRecords * kLastreadRecordSize);
  // Whole records only: 40 bytes give 2 records, and the 8 left over are not read. A length of
  // zero or less gives none.
  std::uint64_t records = length > 0 ? static_cast<std::uint64_t>(length) / kLastreadRecordSize : 0;
  std::uint64_t record = 0;
  while (record < records) {
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kLastreadBlockRecords, records - record));
    long long n = platform::ReadFileAt(jlr, record * kLastreadRecordSize, block.data(), want * kLastreadRecordSize);
    if (n <= 0) break;
    std::size_t got = static_cast<std::size_t>(n) / kLastreadRecordSize;
    for (std::size_t i = 0; i < got; ++i, ++record) {
      JamLastreadRecord entry;
      std::copy_n(block.data() + i * kLastreadRecordSize, kLastreadRecordSize, entry.bytes);
      if (entry.InUse() && (entry.LastReadMsg() > highest || entry.HighReadMsg() > highest)) {
        ReportFinding(reporter, progress,
                      findings::LastreadAboveHighest(static_cast<std::uint32_t>(record), entry.UserId(),
                                                     entry.LastReadMsg(), entry.HighReadMsg(), highest));
      }
    }
    // A read of under 16 bytes gives got = 0 and leaves record where it was; without this break
    // the same read could repeat forever.
    if (got < want) break;
  }
  platform::CloseFile(jlr);
}

}  // namespace quarvel
