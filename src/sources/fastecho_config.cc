// SPDX-License-Identifier: MIT
// Reads the JAM areas of FastEcho's "fastecho.cfg".
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "sources/area_list.h"
#include "sources/area_readers.h"
#include "sources/fastecho_format.h"
#include "util/record_text.h"
#include "platform/file.h"
#include "util/coding.h"

namespace quarvel {

namespace {

// Where one revision of the file keeps what the reader needs.
struct FastEchoLayout {
  std::size_t nodeRecSize;
  std::size_t areaRecSize;
  std::size_t nameOffset;
  std::size_t typeOffset;
  std::uint8_t typeMask;
  std::size_t pathOffset;
};

FastEchoLayout LayoutForRevision(const std::uint8_t* mainBlock) {
  std::uint16_t revision = DecodeFixed16(mainBlock + kFastEchoRevisionOffset);
  if (revision == kFastEchoRevision5) {
    return {kFastEcho5NodeRecSize, kFastEcho5AreaRecSize, kFastEcho5NameOffset,
            kFastEcho5TypeOffset,  kFastEcho5TypeMask,    kFastEcho5PathOffset};
  }
  if (revision == kFastEchoRevision6) {
    return {DecodeFixed16(mainBlock + kFastEchoNodeRecSizeOffset),
            DecodeFixed16(mainBlock + kFastEchoAreaRecSizeOffset),
            kFastEcho6NameOffset,
            kFastEcho6TypeOffset,
            kFastEcho6TypeMask,
            kFastEcho6PathOffset};
  }
  return {kFastEcho4NodeRecSize, kFastEcho4AreaRecSize, kFastEcho4NameOffset,
          kFastEcho4TypeOffset,  kFastEcho4TypeMask,    kFastEcho4PathOffset};
}

// FastEcho names its areas in any case; the tag is shown in small letters.
// Only A to Z change: the PC character set above 7Fh is left alone.
void LowerCaseAscii(std::string& text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
  }
}

void TakeAreaRecord(AreaList& list, const FastEchoLayout& layout, const std::uint8_t* record) {
  if ((record[layout.typeOffset] & layout.typeMask) != kFastEchoJamType) return;
  std::string tag(RecordText(record, layout.areaRecSize, layout.nameOffset));
  LowerCaseAscii(tag);
  std::string path(RecordText(record, layout.areaRecSize, layout.pathOffset));
  TrimTrailingBackslash(path);
  AddArea(list, tag, path);
}

ReadOutcome ReadError(platform::FileHandle file, SourceReporter& reporter) {
  reporter.Message("Error reading fastecho.cfg!");
  platform::CloseFile(file);
  return ReadOutcome{true, Status::Ok()};
}

}  // namespace

ReadOutcome ReadFastEchoConfig(AreaList& list, const std::string& fileName, SourceReporter& reporter) {
  platform::FileHandle file = platform::OpenForReading(fileName);
  if (file == platform::kNoFile) return ReadOutcome{};
  reporter.Message("Reading Fastecho config file..");

  std::vector<std::uint8_t> mainBlock(kFastEchoMainBlockSize);
  if (platform::ReadFile(file, mainBlock.data(), mainBlock.size()) !=
      static_cast<long long>(mainBlock.size())) {
    return ReadError(file, reporter);
  }
  FastEchoLayout layout = LayoutForRevision(mainBlock.data());
  // A revision-6 record too short for the path field cannot be an area.
  if (DecodeFixed16(mainBlock.data() + kFastEchoRevisionOffset) == kFastEchoRevision6 &&
      layout.areaRecSize < kFastEcho6MinAreaRecSize) {
    return ReadError(file, reporter);
  }
  std::uint16_t nodeCount = DecodeFixed16(mainBlock.data() + kFastEchoNodeCountOffset);
  std::int16_t areaCount = static_cast<std::int16_t>(DecodeFixed16(mainBlock.data() + kFastEchoAreaCountOffset));
  std::uint32_t extension = DecodeFixed32(mainBlock.data() + kFastEchoExtensionOffset);

  // The extension block and the node records are passed over with one seek.
  // The target is formed in unsigned 32-bit arithmetic, as the tosser wrote
  // it; a target past the end shows up as a short read of the first batch.
  std::uint32_t areasStart = static_cast<std::uint32_t>(kFastEchoMainBlockSize) + extension +
                             static_cast<std::uint32_t>(layout.nodeRecSize) * nodeCount;
  platform::SeekFile(file, areasStart);

  std::vector<std::uint8_t> batchBuffer(kFastEchoBatchRecords * layout.areaRecSize);
  for (int remaining = areaCount; remaining > 0; remaining -= static_cast<int>(kFastEchoBatchRecords)) {
    std::size_t batch = remaining < static_cast<int>(kFastEchoBatchRecords)
                            ? static_cast<std::size_t>(remaining)
                            : kFastEchoBatchRecords;
    std::size_t bytes = batch * layout.areaRecSize;
    // A short batch is not taken at all, not even its whole records.
    if (platform::ReadFile(file, batchBuffer.data(), bytes) != static_cast<long long>(bytes)) {
      return ReadError(file, reporter);
    }
    for (std::size_t r = 0; r < batch; ++r) {
      TakeAreaRecord(list, layout, batchBuffer.data() + r * layout.areaRecSize);
    }
  }
  platform::CloseFile(file);
  return ReadOutcome{true, Status::Ok()};
}

}  // namespace quarvel
