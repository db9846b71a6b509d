// SPDX-License-Identifier: MIT
// Writers of the three configuration files that list areas ("areafile.kv",
// "fastecho.cfg", "areas.xm"), every field at its offset. Pure byte
// building: the tests, the example generator and the benchmark corpus use
// them alike (it is part of the jam_writer library).
#ifndef QUARVEL_TESTS_SUPPORT_CONFIG_FILE_BUILDER_H_
#define QUARVEL_TESTS_SUPPORT_CONFIG_FILE_BUILDER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jam_writer/jam_base_builder.h"

namespace quarvel::testing {

// Places `text` at `offset` of `bytes` (no terminator added; the bytes
// around it are left as they are).
void PlaceText(Bytes& bytes, std::size_t offset, const std::string& text);

// ---- Kelvo "areafile.kv" -------------------------------------------------
constexpr std::uint16_t kKelvoSkipFlag = 0x0010;  // the tosser passes the area over
constexpr std::uint8_t kKelvoJamBase = 3;

struct KelvoArea {
  std::string tag{};                  // at 0, up to 111 characters and a zero
  std::string path{};                 // at 112, up to 114 characters and a zero
  std::uint8_t type = kKelvoJamBase;  // byte 242
  std::uint16_t flags = 0;            // word at 227
};

struct KelvoFileLayout {
  std::uint16_t firstRecord = 6;   // offset of record 0
  std::uint16_t baseLength = 244;  // stride = unitCount * 9 + baseLength
  std::uint16_t unitCount = 0;
  std::vector<KelvoArea> areas{};
};

// The 244 leading bytes of one record.
Bytes KelvoRecord(const KelvoArea& area);
// Header, then each record at firstRecord + i * stride (its 244 bytes, then
// zeros to the stride). The file ends after the last whole stride, or after
// the last record's 244 bytes when the stride is shorter.
Bytes BuildKelvoAreaFile(const KelvoFileLayout& layout);

// ---- FastEcho "fastecho.cfg" ---------------------------------------------
struct FastEchoArea {
  std::string name{};
  std::string path{};
  std::uint8_t type = 3;  // byte 47 (revisions 4, 5) or 62 (revision 6)
};

struct FastEchoFileLayout {
  std::uint16_t revision = 4;
  std::uint16_t nodeCount = 0;                // node records between extension and areas
  std::optional<std::int16_t> areaCount = std::nullopt;      // default: the number of areas
  std::uint32_t extensionLength = 0;
  std::uint16_t nodeRecSize6 = 470;           // revision 6: word at 4638
  std::uint16_t areaRecSize6 = 190;           // revision 6: word at 4630
  std::vector<FastEchoArea> areas{};
};

// The size of one area record and of one node record for `layout`'s revision.
std::size_t FastEchoAreaRecSize(const FastEchoFileLayout& layout);
std::size_t FastEchoNodeRecSize(const FastEchoFileLayout& layout);
// The offset of the first area record in the file built from `layout`.
std::size_t FastEchoAreasStart(const FastEchoFileLayout& layout);
// One area record in `layout`'s revision layout.
Bytes FastEchoAreaRecord(const FastEchoFileLayout& layout, const FastEchoArea& area);
// Main block, extension block and node records (filled with 0xEE, so that a
// misplaced read finds no area), then the area records.
Bytes BuildFastEchoConfig(const FastEchoFileLayout& layout);

// ---- xMail "areas.xm" ----------------------------------------------------
struct XmailArea {
  std::string tag{};
  std::string path{};
  std::uint8_t type = 4;                    // byte 103: 4 = JAM
  std::optional<std::uint8_t> tagLength = std::nullopt;    // default: the tag's length
  std::optional<std::uint8_t> pathLength = std::nullopt;   // default: the path's length
};

Bytes XmailRecord(const XmailArea& area);  // 400 bytes
Bytes BuildXmailAreas(const std::vector<XmailArea>& areas);

// ---- The same areas in each of the three files ---------------------------
// An area as every one of the three files can list it: a JAM base or some
// other kind of base.
struct SimpleArea {
  std::string tag{};
  std::string path{};
  bool jam = true;
};

// The default layout; a JAM area has type 3, any other type 1.
Bytes SimpleKelvoAreaFile(const std::vector<SimpleArea>& areas);
// Revision 4 with a 10-byte extension and one node record in front of the
// areas; a JAM area has type 0x03, any other 0x07.
Bytes SimpleFastEchoConfig(const std::vector<SimpleArea>& areas);
// A JAM area has type 4, any other 2.
Bytes SimpleXmailAreas(const std::vector<SimpleArea>& areas);

// One configuration file: its name as the program looks for it, its bytes.
struct ConfigFile {
  const char* fileName;
  Bytes bytes;
};
// "areafile.kv", "fastecho.cfg" and "areas.xm", each listing `areas`.
std::vector<ConfigFile> SimpleConfigFiles(const std::vector<SimpleArea>& areas);

}  // namespace quarvel::testing

#endif  // QUARVEL_TESTS_SUPPORT_CONFIG_FILE_BUILDER_H_
