// SPDX-License-Identifier: MIT
#include "support/bbs_file_builder.h"

#include <algorithm>

namespace quarvel::testing {

namespace {

void PutText(Bytes& bytes, std::size_t at, std::size_t field, const std::string& text) {
  std::size_t n = std::min(field, text.size());
  for (std::size_t i = 0; i < n; ++i) bytes[at + i] = static_cast<std::uint8_t>(text[i]);
}

// Stores the low byte first. The cast keeps a negative value's bit pattern, so -1 becomes four
// 0xFF bytes.
void PutInt(Bytes& bytes, std::size_t at, std::int32_t value) {
  auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

Bytes BuildMbseAreaFile(const MbseFileLayout& layout) {
  // The four numbers need 16 bytes even when headerSize is smaller or negative; the size stored is
  // still the one asked for.
  Bytes bytes(static_cast<std::size_t>(std::max<std::int32_t>(layout.headerSize, 16)), 0x5A);
  PutInt(bytes, 0, layout.headerSize);
  PutInt(bytes, 4, layout.recordSize);
  PutInt(bytes, 8, layout.systemSize);
  PutInt(bytes, 12, 1700000000);  // lastupd
  for (const MbseArea& area : layout.areas) {
    Bytes record(804, 0);
    PutText(record, 0, 41, area.name);
    PutText(record, 41, 51, area.tag);
    PutText(record, 92, 65, area.base);
    PutInt(record, 180, 2);  // Type: echomail
    PutText(record, 296, 65, "Origin of " + area.tag);
    if (area.otherBits) {
      record[361] |= 0x01;
      // Bits 1 to 7 here and six more in the next byte make thirteen, leaving bit 0 to the active
      // flag.
      record[368] |= 0xFE;
      record[369] |= 0x3F;
    }
    if (area.active) record[368] |= 0x01;
    // Fields are set in a full 804-byte record first, then it is padded or cut: a recordSize of
    // 900 gains 96 filler bytes, 100 keeps the first 100, and a negative one keeps none.
    record.resize(std::max<std::size_t>(804, static_cast<std::size_t>(std::max<std::int32_t>(layout.recordSize, 0))),
                  0xA5);
    record.resize(static_cast<std::size_t>(std::max<std::int32_t>(layout.recordSize, 0)));
    bytes.insert(bytes.end(), record.begin(), record.end());
    bytes.resize(bytes.size() + static_cast<std::size_t>(std::max<std::int32_t>(layout.systemSize, 0)), 0x3C);
  }
  return bytes;
}

}  // namespace quarvel::testing
