// The reader of JamNNTPd's groups file on arbitrary contents of "jamnntpd.groups".
#include <cstdint>
#include <cstdlib>
#include <string>

#include "areas/area_sources.h"
#include "fuzz_support.h"

using namespace quarvel;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SetUpProgramState();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = fuzz::WorkDir() + "/jamnntpd.groups";
  fuzz::WriteWholeFile(path, data, size);
  AreaList list;
  fuzz::NewHandles handles;
  fuzz::DroppingReporter reporter;
  ReadOutcome outcome = ReadJamNntpdGroups(list, path, reporter);
  handles.AbortIfLeft();
  if (!outcome.opened) std::abort();      // the file was just written
  if (!outcome.status.ok()) std::abort();  // nothing in the file can end the run
  // At most one area a line; its tag and path are words of that line.
  std::size_t lines = 1;
  for (std::size_t i = 0; i < size; ++i) lines += data[i] == '\n';
  if (fuzz::ReleaseAreaList(list, size) > lines) std::abort();
  return 0;
}
