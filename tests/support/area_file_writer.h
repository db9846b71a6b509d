// Writers of the three tossers' area files for tests: "areafile.kv" (Kelvo),
// "fastecho.cfg" (FastEcho) and "areas.xm" (xMail), laid out byte by byte.
#ifndef QUARVEL_TESTS_SUPPORT_AREA_FILE_WRITER_H_
#define QUARVEL_TESTS_SUPPORT_AREA_FILE_WRITER_H_

#include <string>
#include <vector>

#include "support/jam_base_builder.h"

namespace quarvel::testing {

struct ConfigArea {
  std::string tag;
  std::string path;
  bool jam = true;    // the message base type says JAM
  bool skip = false;  // Kelvo only: the skip bit
};

// A 6-byte header (first record at 6, 244-byte records, no units) and one
// record per area.
Bytes MakeKelvoAreaFile(const std::vector<ConfigArea>& areas);

// A 4644-byte main block, a 10-byte extension, one skipped 282-byte record
// and one 160-byte area record per area.
Bytes MakeFastEchoConfig(const std::vector<ConfigArea>& areas);

// One 400-byte record per area.
Bytes MakeXmailAreas(const std::vector<ConfigArea>& areas);

}  // namespace quarvel::testing

#endif  // QUARVEL_TESTS_SUPPORT_AREA_FILE_WRITER_H_
