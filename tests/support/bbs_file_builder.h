// SPDX-License-Identifier: MIT
// Writers of the area files of the BBSes QUARVEL reads: MBSE's (and FTNd's)
// binary "mareas.data", every field at the offset the BBS's compiler gives
// it. Pure byte building, for the tests and the fuzz seeds alike.
#ifndef QUARVEL_TESTS_SUPPORT_BBS_FILE_BUILDER_H_
#define QUARVEL_TESTS_SUPPORT_BBS_FILE_BUILDER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "jam_writer/jam_base_builder.h"

namespace quarvel::testing {

struct MbseArea {
  std::string name{};  // char[41] at 0
  std::string tag{};   // char[51] at 41
  std::string base{};  // char[65] at 92
  bool active = true;  // bit 0 of byte 368
  // The bit fields around Active that are set too: Aliases (bit 0 of byte
  // 361) and the thirteen after Active (bits 1..13 from byte 368 on).
  bool otherBits = false;
};

struct MbseFileLayout {
  std::int32_t headerSize = 16;
  std::int32_t recordSize = 804;  // at least the struct's 804 bytes to be read
  std::int32_t systemSize = 0;    // bytes of linked systems after each record
  std::vector<MbseArea> areas{};
};

// The header (its four numbers, then 0x5A bytes to headerSize when that is
// longer), then each
// area's record (the struct, then 0xA5 bytes to recordSize) and its systems
// (0x3C bytes). Texts longer than their field are cut to it, with no zero.
Bytes BuildMbseAreaFile(const MbseFileLayout& layout);

}  // namespace quarvel::testing

#endif  // QUARVEL_TESTS_SUPPORT_BBS_FILE_BUILDER_H_
