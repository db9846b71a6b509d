// SPDX-License-Identifier: MIT
#include "support/config_file_builder.h"

#include <algorithm>

namespace quarvel::testing {

// Builds the three configuration files in memory as byte vectors, each field put at a fixed offset
// of a prefilled buffer. Each format has a function for one record and one that puts the records
// together behind whatever header the format has, and the Simple functions turn one shared list of
// areas into all three. PlaceText grows a buffer when the text runs past its end, so the record
// functions cut their result back to the record size before returning it. Overlong text is
// therefore cut or overwritten by fields placed later, not reported.
void PlaceText(Bytes& bytes, std::size_t offset, const std::string& text) {
  if (bytes.size() < offset + text.size()) bytes.resize(offset + text.size());
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

// ---- Kelvo ----------------------------------------------------------------

Bytes KelvoRecord(const KelvoArea& area) {
  // The zero fill supplies the terminators, since PlaceText adds none. Flags and type go in after
  // the path, so an overlong path cannot change them.
  Bytes record(244, 0);
  PlaceText(record, 0, area.tag);
  PlaceText(record, 112, area.path);
  PutFixed16At(record, 227, area.flags);
  SetByte(record, 242, area.type);
  record.resize(244);
  return record;
}

Bytes BuildKelvoAreaFile(const KelvoFileLayout& layout) {
  // Two units and a base length of 244 give a stride of 262; the cast keeps the low 16 bits.
  std::uint16_t stride = static_cast<std::uint16_t>(layout.unitCount * 9 + layout.baseLength);
  Bytes file(layout.firstRecord, 0);
  // The three header words need six bytes even when firstRecord is smaller.
  if (file.size() < 6) file.resize(6);
  PutFixed16At(file, 0, layout.firstRecord);
  PutFixed16At(file, 2, layout.baseLength);
  PutFixed16At(file, 4, layout.unitCount);
  file.resize(layout.firstRecord + layout.areas.size() * stride, 0);
  for (std::size_t i = 0; i < layout.areas.size(); ++i) {
    Bytes record = KelvoRecord(layout.areas[i]);
    std::size_t start = layout.firstRecord + i * stride;
    // Needed when the stride is below 244: with a stride of 200, record 1 starts at 206 and ends
    // at 450, past the 406 bytes reserved. It also overwrites the tail of record 0.
    if (file.size() < start + record.size()) file.resize(start + record.size(), 0);
    std::copy(record.begin(), record.end(), file.begin() + static_cast<std::ptrdiff_t>(start));
  }
  return file;
}

// ---- FastEcho -------------------------------------------------------------

std::size_t FastEchoAreaRecSize(const FastEchoFileLayout& layout) {
  if (layout.revision == 5) return 164;
  if (layout.revision == 6) return layout.areaRecSize6;
  return 160;
}

std::size_t FastEchoNodeRecSize(const FastEchoFileLayout& layout) {
  if (layout.revision == 5) return 306;
  if (layout.revision == 6) return layout.nodeRecSize6;
  return 282;
}

std::size_t FastEchoAreasStart(const FastEchoFileLayout& layout) {
  // Revision 4 with a 10-byte extension and one node gives 4644 + 10 + 282 = 4936.
  return 4644 + layout.extensionLength + FastEchoNodeRecSize(layout) * layout.nodeCount;
}

Bytes FastEchoAreaRecord(const FastEchoFileLayout& layout, const FastEchoArea& area) {
  std::size_t size = FastEchoAreaRecSize(layout);
  std::size_t typeOffset = layout.revision == 6 ? 62 : 47;
  std::size_t pathOffset = layout.revision == 5 ? 66 : layout.revision == 6 ? 82 : 58;
  Bytes record(size, 0);
  PlaceText(record, 0, area.name);
  PlaceText(record, pathOffset, area.path);
  // Written after both texts, so a long name cannot replace the type.
  SetByte(record, typeOffset, area.type);
  record.resize(size);
  return record;
}

Bytes BuildFastEchoConfig(const FastEchoFileLayout& layout) {
  Bytes file(4644, 0);
  PutFixed16At(file, 0, layout.revision);
  PutFixed16At(file, 6, layout.nodeCount);
  // A given count may disagree with the records that follow; -1 is stored as 0xFFFF.
  std::int16_t areaCount = layout.areaCount ? *layout.areaCount : static_cast<std::int16_t>(layout.areas.size());
  PutFixed16At(file, 8, static_cast<std::uint16_t>(areaCount));
  PutFixed16At(file, 4630, layout.areaRecSize6);
  PutFixed16At(file, 4638, layout.nodeRecSize6);
  PutFixed32At(file, 4640, layout.extensionLength);
  // Only the bytes from 4644 on get 0xEE. The file now ends where the first area belongs, so the
  // records can simply be appended.
  file.resize(FastEchoAreasStart(layout), 0xEE);
  for (const FastEchoArea& area : layout.areas) {
    Bytes record = FastEchoAreaRecord(layout, area);
    file.insert(file.end(), record.begin(), record.end());
  }
  return file;
}

// ---- xMail ----------------------------------------------------------------

Bytes XmailRecord(const XmailArea& area) {
  Bytes record(400, 0);
  // The default length keeps the low 8 bits, so 300 characters give 44. A given length may differ
  // from the text written.
  SetByte(record, 0, area.tagLength ? *area.tagLength : static_cast<std::uint8_t>(area.tag.size()));
  PlaceText(record, 1, area.tag);
  SetByte(record, 103, area.type);
  SetByte(record, 104, area.pathLength ? *area.pathLength : static_cast<std::uint8_t>(area.path.size()));
  PlaceText(record, 105, area.path);
  record.resize(400);
  return record;
}

Bytes BuildXmailAreas(const std::vector<XmailArea>& areas) {
  Bytes file;
  for (const XmailArea& area : areas) {
    Bytes record = XmailRecord(area);
    file.insert(file.end(), record.begin(), record.end());
  }
  return file;
}

// ---- The same areas in each of the three files ---------------------------

Bytes SimpleKelvoAreaFile(const std::vector<SimpleArea>& areas) {
  KelvoFileLayout layout;
  for (const SimpleArea& area : areas) layout.areas.push_back({area.tag, area.path, area.jam ? kKelvoJamBase : std::uint8_t{1}});
  return BuildKelvoAreaFile(layout);
}

Bytes SimpleFastEchoConfig(const std::vector<SimpleArea>& areas) {
  FastEchoFileLayout layout{.nodeCount = 1, .extensionLength = 10};
  for (const SimpleArea& area : areas) layout.areas.push_back({area.tag, area.path, area.jam ? std::uint8_t{0x03} : std::uint8_t{0x07}});
  return BuildFastEchoConfig(layout);
}

Bytes SimpleXmailAreas(const std::vector<SimpleArea>& areas) {
  std::vector<XmailArea> records;
  for (const SimpleArea& area : areas) records.push_back({area.tag, area.path, area.jam ? std::uint8_t{4} : std::uint8_t{2}});
  return BuildXmailAreas(records);
}

std::vector<ConfigFile> SimpleConfigFiles(const std::vector<SimpleArea>& areas) {
  return {{"areafile.kv", SimpleKelvoAreaFile(areas)},
          {"fastecho.cfg", SimpleFastEchoConfig(areas)},
          {"areas.xm", SimpleXmailAreas(areas)}};
}

}  // namespace quarvel::testing
