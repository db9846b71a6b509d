// SPDX-License-Identifier: MIT
// Each configuration file cut one byte at a time, from its full length down
// to nothing, and read in-process after every cut: the reader must return
// (or stop the run the one way its format allows), and a shorter file never
// gives more areas than a longer one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sources/area_list.h"
#include "sources/area_readers.h"
#include "support/check_fixture.h"
#include "support/config_file_builder.h"
#include "support/drain_areas.h"
#include "support/reader_calls.h"
#include "support/file_snapshot.h"
#include "support/temp_dir.h"

namespace quarvel::testing {
namespace {

struct ReadOutcome {
  bool fatal = false;
  std::string fatalText;
  int result = 0;
  std::vector<std::string> tags;
};

using Reader = std::function<int(AreaList&, const std::string&)>;

ReadOutcome Read(const Reader& reader, const std::string& path) {
  ReadOutcome outcome;
  AreaList list;
  try {
    outcome.result = reader(list, path);
  } catch (const FatalStopped& stop) {
    outcome.fatal = true;
    outcome.fatalText = stop.text;
  }
  for (const TakenArea& area : DrainAreas(list)) outcome.tags.push_back(area.tag);
  return outcome;
}

struct ConfigFormat {
  const char* name;
  const char* fileName;
  Bytes (*make)(const std::vector<SimpleArea>&);
  Reader reader;
  std::size_t fatalBelow;  // lengths below this end the run; 0: none does
};

class ConfigFileCut : public ::testing::TestWithParam<ConfigFormat> {
 protected:
  TempDir dir_;
};

TEST_P(ConfigFileCut, EveryLengthReturnsWithNoMoreAreasThanTheWholeFile) {
  const ConfigFormat& format = GetParam();
  // 27 areas: more than one FastEcho batch of 25; every fourth is no JAM area.
  std::vector<SimpleArea> areas;
  for (int i = 0; i < 27; ++i) {
    areas.push_back({"AREA." + std::to_string(i), "/msgbase/area" + std::to_string(i), i % 4 != 3});
  }
  Bytes full = format.make(areas);
  std::string path = dir_.File(format.fileName);
  ASSERT_TRUE(WriteBytes(path, full));
  ReadOutcome whole = Read(format.reader, path);
  ASSERT_FALSE(whole.fatal) << whole.fatalText;
  ASSERT_EQ(whole.result, 0);
  ASSERT_EQ(whole.tags.size(), 21u);

  std::size_t previous = whole.tags.size();
  for (std::size_t length = full.size() + 1; length-- > 0;) {
    SCOPED_TRACE("length " + std::to_string(length));
    ASSERT_TRUE(WriteBytes(path, Bytes(full.begin(), full.begin() + static_cast<long>(length))));
    ReadOutcome outcome = Read(format.reader, path);
    EXPECT_EQ(outcome.fatal, length < format.fatalBelow) << outcome.fatalText;
    if (outcome.fatal) continue;
    EXPECT_EQ(outcome.result, 0);
    EXPECT_LE(outcome.tags.size(), previous);
    previous = outcome.tags.size();
  }
}

INSTANTIATE_TEST_SUITE_P(
    AllFormats, ConfigFileCut,
    ::testing::Values(
        ConfigFormat{"Kelvo", "areafile.kv", SimpleKelvoAreaFile,
                     [](AreaList& l, const std::string& f) { return ReadKelvoAreaFile(l, f); }, 6},
        ConfigFormat{"FastEcho", "fastecho.cfg", SimpleFastEchoConfig,
                     [](AreaList& l, const std::string& f) { return ReadFastEchoConfig(l, f); }, 0},
        ConfigFormat{"xMail", "areas.xm", SimpleXmailAreas,
                     [](AreaList& l, const std::string& f) { return ReadXmailAreas(l, f); }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quarvel::testing
