// SPDX-License-Identifier: MIT
// --mbse[=FILE]: the message areas of MBSE BBS or FTNd.
//
// The header's sizes are the reader's map: the first record starts at
// hdrsize, and each record is followed by syssize bytes of the systems the
// area is linked to, as MBSE itself steps through the file. The sizes fit the
// file when hdrsize holds the header's four numbers, recsize holds the whole
// record as known here, syssize is not negative, and the records after the
// header fill the file exactly; anything else is no area file of MBSE's (a
// file cut short among them: a half-written record is not read as an area).
//
// An area is taken when its Active bit is set and its Base is not empty: the
// tag is its Tag, or its Name when the Tag is empty (local areas have none),
// the path its Base as written. MBSE keeps every area in JAM.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "sources/bbs_sources.h"
#include "sources/mbse_format.h"
#include "util/coding.h"
#include "util/fatal_stop.h"
#include "util/record_text.h"

namespace quarvel {

std::string DefaultMbseAreaFile(const EnvironmentLookup& environment) {
  for (const char* variable : {"MBSE_ROOT", "FTND_ROOT"}) {
    std::optional<std::string> root = environment ? environment(variable) : std::nullopt;
    if (root && !root->empty()) return *root + "/etc/mareas.data";
  }
  return "/opt/mbse/etc/mareas.data";
}

ReadOutcome ReadMbseAreas(AreaList& list, const std::string& fileName, SourceReporter& reporter) {
  ReadOutcome outcome;
  platform::FileHandle file = platform::OpenForReading(fileName);
  if (file == platform::kNoFile) return outcome;
  outcome.opened = true;
  reporter.Message("Reading MBSE areas " + fileName + "..");

  std::uint8_t header[kMbseHeaderSize];
  long long length = platform::FileLength(file);
  bool headerRead = length >= static_cast<long long>(kMbseHeaderSize) &&
                    platform::ReadFileAt(file, 0, header, sizeof header) == static_cast<long long>(sizeof header);
  // The sizes are C ints: signed.
  long long headerSize = headerRead ? static_cast<std::int32_t>(DecodeFixed32(header + kMbseHeaderSizeOffset)) : 0;
  long long recordSize = headerRead ? static_cast<std::int32_t>(DecodeFixed32(header + kMbseRecordSizeOffset)) : 0;
  long long systemSize = headerRead ? static_cast<std::int32_t>(DecodeFixed32(header + kMbseSystemSizeOffset)) : 0;
  long long stride = recordSize + systemSize;
  bool fits = headerRead && headerSize >= static_cast<long long>(kMbseHeaderSize) &&
              recordSize >= static_cast<long long>(kMbseRecordSize) && systemSize >= 0 && headerSize <= length &&
              (length - headerSize) % stride == 0;
  if (!fits) {
    platform::CloseFile(file);
    outcome.status = fatal_stops::NotAnMbseAreaFile(fileName);
    return outcome;
  }

  std::uint8_t record[kMbseRecordSize];
  long long count = (length - headerSize) / stride;
  for (long long i = 0; i < count; ++i) {
    std::uint64_t start = static_cast<std::uint64_t>(headerSize + i * stride);
    if (platform::ReadFileAt(file, start, record, sizeof record) != static_cast<long long>(sizeof record)) {
      reporter.Problem(fileName + ": read error, the rest of the file is passed over");
      break;
    }
    if ((record[kMbseActiveOffset] & kMbseActiveBit) == 0) continue;
    std::string_view base = RecordText(record, kMbseBaseOffset + kMbseBaseSize, kMbseBaseOffset);
    if (base.empty()) continue;
    std::string_view tag = RecordText(record, kMbseTagOffset + kMbseTagSize, kMbseTagOffset);
    if (tag.empty()) tag = RecordText(record, kMbseNameOffset + kMbseNameSize, kMbseNameOffset);
    if (tag.empty()) tag = base;
    AddArea(list, tag, base);
  }
  platform::CloseFile(file);
  return outcome;
}

}  // namespace quarvel
