// SPDX-License-Identifier: MIT
// The fidoconfig reader on arbitrary contents of a main config file. The
// environment is empty, so that a run depends on the input alone; an include
// may still name a real file of the machine, which is read like any other.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sources/area_sources.h"
#include "fuzz_support.h"

using namespace quarvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = fuzz::WorkDir() + "/config";
  fuzz::WriteWholeFile(path, data, size);
  AreaList list;
  fuzz::NewHandles handles;
  fuzz::DroppingReporter reporter;
  ReadOutcome outcome = ReadFidoconfig(list, path, FidoconfigContext{{}, "UNIX"}, reporter);
  handles.AbortIfLeft();
  if (!outcome.opened) std::abort();      // the file was just written
  if (!outcome.status.ok()) std::abort();  // nothing in the file can end the run
  // A tag or path is one word of one line, which its variables may make at
  // most 1 MiB long (a home directory may stand before a path, and the
  // fuzzer's environment has none).
  fuzz::ReleaseAreaList(list, size + 1024 * 1024);
  return 0;
}
