// SPDX-License-Identifier: MIT
// Reads the JAM areas of Kelvo's "areafile.kv".
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "sources/area_list.h"
#include "sources/area_readers.h"
#include "sources/kelvo_format.h"
#include "util/record_text.h"
#include "platform/file.h"
#include "util/coding.h"
#include "util/fatal_stop.h"

namespace quarvel {

namespace {

// The number of records, as the tosser computes it: the bytes from the first
// record on, divided by the stride in signed 32-bit arithmetic, the low 16
// bits of the quotient kept. A file shorter than the first-record offset
// gives a negative quotient and so a large count, but then not even the
// first record can be read.
std::uint16_t KelvoRecordCount(long long fileLength, std::uint16_t firstRecord, std::uint16_t stride) {
  std::uint32_t span = static_cast<std::uint32_t>(fileLength) - firstRecord;
  std::int32_t quotient = static_cast<std::int32_t>(span) / static_cast<std::int32_t>(stride);
  return static_cast<std::uint16_t>(quotient);
}

}  // namespace

ReadOutcome ReadKelvoAreaFile(AreaList& list, const std::string& fileName, SourceReporter& reporter) {
  ReadOutcome outcome;
  platform::FileHandle file = platform::OpenForReading(fileName);
  if (file == platform::kNoFile) return outcome;
  outcome.opened = true;
  reporter.Message("Reading Kelvo areafile");

  std::uint8_t header[kKelvoHeaderSize];
  if (platform::ReadFile(file, header, sizeof header) != static_cast<long long>(sizeof header)) {
    platform::CloseFile(file);
    outcome.status = fatal_stops::AreaFileHeaderUnreadable();
    return outcome;
  }
  std::uint16_t firstRecord = DecodeFixed16(header + kKelvoFirstRecordOffset);
  std::uint16_t baseLength = DecodeFixed16(header + kKelvoRecordBaseOffset);
  std::uint16_t unitCount = DecodeFixed16(header + kKelvoUnitCountOffset);
  // The stride is a 16-bit value in the file's own arithmetic and may wrap.
  std::uint16_t stride = static_cast<std::uint16_t>(unitCount * kKelvoUnitSize + baseLength);
  long long fileLength = platform::FileLength(file);
  // A stride of 0 lays out no records; nothing is divided by it.
  if (stride == 0 || fileLength < 0) {
    platform::CloseFile(file);
    return outcome;
  }
  std::uint16_t recordCount = KelvoRecordCount(fileLength, firstRecord, stride);

  std::uint8_t record[kKelvoRecordReadSize];
  for (std::uint16_t i = 0; i < recordCount; ++i) {
    // At most 65535 + 65534 * 65535, so the start never wraps 32 bits.
    std::uint32_t start = firstRecord + static_cast<std::uint32_t>(i) * stride;
    if (platform::SeekFile(file, start) < 0) break;
    if (platform::ReadFile(file, record, sizeof record) != static_cast<long long>(sizeof record)) break;
    if ((DecodeFixed16(record + kKelvoFlagsOffset) & kKelvoSkipFlag) != 0) continue;
    if (record[kKelvoBaseTypeOffset] != kKelvoJamType) continue;
    std::string path(RecordText(record, sizeof record, kKelvoPathOffset));
    TrimTrailingBackslash(path);
    AddArea(list, RecordText(record, sizeof record, kKelvoTagOffset), path);
  }
  platform::CloseFile(file);
  return outcome;
}

}  // namespace quarvel
