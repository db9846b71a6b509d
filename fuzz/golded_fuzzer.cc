// SPDX-License-Identifier: MIT
// The GoldED+ configuration reader on arbitrary contents of a golded.cfg.
// The environment is empty, so that a run depends on the input alone; an
// INCLUDE or AREAFILE may still name a real file of the machine, which is
// read like any other.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "sources/bbs_sources.h"

using namespace quarvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = fuzz::WorkDir() + "/golded.cfg";
  fuzz::WriteWholeFile(path, data, size);
  AreaList list;
  fuzz::NewHandles handles;
  fuzz::DroppingReporter reporter;
  ReadOutcome outcome = ReadGoldedConfig(list, path, GoldedContext{{}, "UNIX"}, reporter);
  handles.AbortIfLeft();
  if (!outcome.opened) std::abort();      // the file was just written
  if (!outcome.status.ok()) std::abort();  // nothing in the file can end the run
  // A tag or path is one word of one line; one from a fidoconfig file an
  // AREAFILE names may grow by its variables to 1 MiB.
  fuzz::ReleaseAreaList(list, size + 1024 * 1024);
  return 0;
}
