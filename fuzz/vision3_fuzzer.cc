// SPDX-License-Identifier: MIT
// The ViSiON/3 area list reader on arbitrary contents of
// configs/message_areas.json below a BBS root.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "sources/bbs_sources.h"

using namespace quarvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string root = fuzz::WorkDir() + "/bbs";
  static const int made = (mkdir(root.c_str(), 0755), mkdir((root + "/configs").c_str(), 0755));
  (void)made;  // the directories may be there from an earlier run
  fuzz::WriteWholeFile(root + "/configs/message_areas.json", data, size);
  AreaList list;
  fuzz::NewHandles handles;
  fuzz::DroppingReporter reporter;
  ReadOutcome outcome = ReadVision3Areas(list, root, reporter);
  handles.AbortIfLeft();
  if (!outcome.opened) std::abort();      // the file was just written
  if (!outcome.status.ok()) std::abort();  // nothing in the file can end the run
  // A tag is one text of the file; a path one text below the root's data/
  // (or the tag in small letters below msgbases/ there).
  fuzz::ReleaseAreaList(list, size + root.size() + 32);
  return 0;
}
