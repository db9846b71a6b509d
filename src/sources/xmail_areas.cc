// SPDX-License-Identifier: MIT
// Reads the JAM areas of xMail's "areas.xm".
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "sources/area_list.h"
#include "sources/area_readers.h"
#include "sources/xmail_format.h"
#include "platform/buffered_reader.h"
#include "platform/file.h"

namespace quarvel {

namespace {

// The length-prefixed text at `offset` of a record. The length byte is used
// in its full range (at most 255 bytes, always inside the 400-byte record);
// a zero byte among the counted bytes ends the text there.
std::string_view CountedText(const std::uint8_t* record, std::size_t offset) {
  std::size_t length = record[offset];
  const char* text = reinterpret_cast<const char*>(record + offset + 1);
  return std::string_view(text, strnlen(text, length));
}

}  // namespace

ReadOutcome ReadXmailAreas(AreaList& list, const std::string& fileName, SourceReporter& reporter) {
  // Opened as the platform opens every configuration file (regular files
  // only, name found ignoring case), then read through a buffer.
  platform::FileHandle file = platform::OpenForReading(fileName);
  if (file == platform::kNoFile) return ReadOutcome{};
  platform::BufferedReader reader(file, kXmailStreamBufferSize);
  reporter.Message("Reading xMail config files..");

  static_assert(kXmailPathOffset + 1 + 255 <= kXmailRecordSize, "a counted path stays inside its record");
  std::uint8_t record[kXmailRecordSize];
  // A partial last record, the end of the file and a read error all end the scan.
  while (reader.ReadRecord(record, sizeof record)) {
    if (record[kXmailTagOffset] == 0) continue;
    if (record[kXmailBaseTypeOffset] != kXmailJamType) continue;
    // The path is taken as stored: a trailing backslash stays.
    AddArea(list, CountedText(record, kXmailTagOffset), CountedText(record, kXmailPathOffset));
  }
  return ReadOutcome{true, Status::Ok()};
}

}  // namespace quarvel
