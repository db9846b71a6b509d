// SPDX-License-Identifier: MIT
#include "support/reader_calls.h"

#include "sources/area_readers.h"
#include "support/check_fixture.h"

namespace quarvel::testing {

namespace {

// Each wrapper hands the program's reader of the same name to Call, which gives it a fresh
// Collector and turns its outcome into an int or an exception. Collectors share this one pointer:
// messages go to the vector set last, or are dropped while it is null, so that vector must stay
// alive until another one or null is set.
std::vector<std::string>* collected = nullptr;

class Collector : public SourceReporter {
 public:
  void Message(std::string_view text) override {
    if (collected != nullptr) collected->emplace_back(text);
  }
};

using Reader = ReadOutcome (*)(AreaList&, const std::string&, SourceReporter&);

int Call(Reader reader, AreaList& list, const std::string& fileName) {
  Collector collector;
  ReadOutcome outcome = reader(list, fileName, collector);
  // Tested before `opened`, so a failed status throws whether or not the file was opened.
  if (!outcome.status.ok()) {
    collector.Message(outcome.status.message());
    throw FatalStopped{outcome.status.message()};
  }
  return outcome.opened ? 0 : -1;
}

}  // namespace

int ReadKelvoAreaFile(AreaList& list, const std::string& fileName) {
  return Call(quarvel::ReadKelvoAreaFile, list, fileName);
}
int ReadFastEchoConfig(AreaList& list, const std::string& fileName) {
  return Call(quarvel::ReadFastEchoConfig, list, fileName);
}
int ReadXmailAreas(AreaList& list, const std::string& fileName) {
  return Call(quarvel::ReadXmailAreas, list, fileName);
}

void CollectReaderMessages(std::vector<std::string>* messages) { collected = messages; }

}  // namespace quarvel::testing
