/*
 * Builds each area file in memory by growing a byte buffer, one fixed-size zeroed record per area,
 * and then setting a few fields at offsets from that record's start. Texts are written before the
 * flags beside them, and the zeros left over end a text that has no length byte.
 */
#include "support/area_file_writer.h"

namespace quarvel::testing {

namespace {

// Copies the whole text without cutting it, so the caller's text has to fit its field.
void PutText(Bytes& bytes, std::size_t offset, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) SetByte(bytes, offset + i, static_cast<std::uint8_t>(text[i]));
}

}  // namespace

Bytes MakeKelvoAreaFile(const std::vector<ConfigArea>& areas) {
  constexpr std::size_t kFirst = 6;
  constexpr std::size_t kStride = 244;
  Bytes bytes(kFirst, 0);
  PutFixed16At(bytes, 0, kFirst);
  PutFixed16At(bytes, 2, kStride);
  PutFixed16At(bytes, 4, 0);
  for (const ConfigArea& area : areas) {
    std::size_t at = bytes.size();
    bytes.resize(at + kStride, 0);
    PutText(bytes, at, area.tag);
    PutText(bytes, at + 112, area.path);
    // Skip adds bit 0x0010 to the 0x0001 that each record carries.
    PutFixed16At(bytes, at + 227, area.skip ? 0x0011 : 0x0001);
    bytes[at + 242] = area.jam ? 3 : 1;
  }
  return bytes;
}

Bytes MakeFastEchoConfig(const std::vector<ConfigArea>& areas) {
  constexpr std::size_t kMainBlock = 4644;
  constexpr std::uint32_t kExtension = 10;
  Bytes bytes(kMainBlock, 0);
  PutFixed16At(bytes, 6, 1);  // one 282-byte record to skip
  PutFixed16At(bytes, 8, static_cast<std::uint16_t>(areas.size()));
  PutFixed32At(bytes, 4640, kExtension);
  // The first area record lands at 4644 + 10 + 282 = 4936. The filler is not zero, so a reader
  // that starts too early meets 0x5A bytes instead of an empty record.
  bytes.resize(kMainBlock + kExtension + 282, 0x5A);
  for (const ConfigArea& area : areas) {
    std::size_t at = bytes.size();
    bytes.resize(at + 160, 0);
    PutText(bytes, at, area.tag);
    PutText(bytes, at + 58, area.path);
    bytes[at + 47] = area.jam ? 0x03 : 0x07;
  }
  return bytes;
}

Bytes MakeXmailAreas(const std::vector<ConfigArea>& areas) {
  Bytes bytes;
  for (const ConfigArea& area : areas) {
    std::size_t at = bytes.size();
    bytes.resize(at + 400, 0);
    // The length stands in front of the text, so a tag of up to 102 bytes stays clear of the type
    // at 103.
    bytes[at] = static_cast<std::uint8_t>(area.tag.size());
    PutText(bytes, at + 1, area.tag);
    bytes[at + 103] = area.jam ? 4 : 2;
    bytes[at + 104] = static_cast<std::uint8_t>(area.path.size());
    PutText(bytes, at + 105, area.path);
  }
  return bytes;
}

}  // namespace quarvel::testing
