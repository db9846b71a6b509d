// Writers of the three configuration files that list areas ("areafile.kv",
// "fastecho.cfg", "areas.xm"), every field at its offset, and a scratch
// directory to put them in. Test-only.
#ifndef QUARVEL_TESTS_SUPPORT_CONFIG_FILE_BUILDER_H_
#define QUARVEL_TESTS_SUPPORT_CONFIG_FILE_BUILDER_H_

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "areas/area_list.h"
#include "support/jam_base_builder.h"

namespace quarvel::testing {

// The tag and path of one area as a reader appended it.
struct TakenArea {
  std::string tag{};
  std::string path{};
  bool operator==(const TakenArea&) const = default;
};

// Test failures show an area as {"tag", "path"}.
inline void PrintTo(const TakenArea& area, std::ostream* out) {
  *out << "{\"" << area.tag << "\", \"" << area.path << "\"}";
}

// The entries of `list` in list order; the entries are released and the
// list left empty (the program itself never releases them).
std::vector<TakenArea> DrainAreas(AreaList& list);

// Places `text` at `offset` of `bytes` (no terminator added; the bytes
// around it are left as they are).
void PlaceText(Bytes& bytes, std::size_t offset, const std::string& text);

// ---- Kelvo "areafile.kv" -------------------------------------------------
struct KelvoArea {
  std::string tag{};
  std::string path{};
  std::uint8_t type = 3;     // byte 242: 3 = JAM
  std::uint16_t flags = 0;   // word at 227: 0x0010 = skip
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

}  // namespace quarvel::testing

#endif  // QUARVEL_TESTS_SUPPORT_CONFIG_FILE_BUILDER_H_
