// SPDX-License-Identifier: MIT
// What the check of one area hands back.
#ifndef QUARVEL_JAM_AREA_RESULT_H_
#define QUARVEL_JAM_AREA_RESULT_H_

#include <cstdint>
#include <string>

#include "util/status.h"

namespace quarvel {

struct AreaCounts {
  std::uint32_t scanned = 0;
  std::uint32_t active = 0;
  std::uint32_t deleted = 0;
  std::uint32_t errors = 0;
};

struct AreaResult {
  // The three files as they were opened (the name found on disk where its
  // letter case differs from the one formed); a file that could not be
  // opened keeps the formed name.
  std::string jhrName;
  std::string jdxName;
  std::string jdtName;
  bool jdtFound = false;  // .JDT exists as a regular file
  // A Squish area's three files, named as above (.SQL may be missing).
  std::string sqdName;
  std::string sqiName;
  std::string sqlName;
  AreaCounts counts;
  // A fatal stop met in this area: the counts then belong to no total.
  Status status;
};

}  // namespace quarvel

#endif  // QUARVEL_JAM_AREA_RESULT_H_
