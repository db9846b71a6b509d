// SPDX-License-Identifier: MIT
// Each text source cut one byte at a time, from its full length down to
// nothing, and read in-process after every cut: the reader returns without
// a fatal stop, and the areas of a shorter file are always the first areas of
// the whole file (a cut line loses its area or keeps it with a shorter path;
// it never brings in an area the whole file does not list).
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "sources/area_sources.h"
#include "support/drain_areas.h"
#include "support/source_files.h"
#include "support/temp_dir.h"

namespace quarvel::testing {
namespace {

using Reader = std::function<ReadOutcome(AreaList&, const std::string&, SourceReporter&)>;

struct TextSource {
  const char* name;
  const char* fileName;
  std::string (*make)();  // the whole file
  Reader read;
  std::size_t areas;  // in the whole file
};

void PrintTo(const TextSource& source, std::ostream* out) { *out << source.name; }

// 15 areas, nine of them JAM (two of those in a file included in the middle).
std::string Fidoconfig() {
  std::string text = "# the areas of a test system\nset base=/msgbase\ncommentChar ;\n";
  for (int i = 0; i < 12; ++i) {
    std::string n = std::to_string(i);
    if (i == 6) text += "include [configdir]more ; two more\nEchoAreaDefaults -b jam\n";
    if (i % 4 == 1) {
      text += "EchoArea PASS." + n + " passthrough\n";
    } else if (i % 4 == 3) {
      text += "NetmailArea NET." + n + " [base]/net" + n + "\n";
    } else {
      text += "EchoArea AREA." + n + " [base]/area" + n + " -b Jam -d \"area " + n + "\" \\\n  2:5020/1\n";
    }
  }
  text += "if [OS]==[OS]\nLocalArea LOCAL [base]/local -b jam\nendif\n";
  return text;
}

std::string CrashMailPrefs() {
  std::string text = "; CrashMail II prefs of a test system\nSYSOP \"Test Sysop\"\nAKA 2:200/1.0\n";
  text += "AREA \"BAD\" 2:200/1.0 JAM \"/msgbase/bad\"\n";
  for (int i = 0; i < 12; ++i) {
    std::string n = std::to_string(i);
    if (i % 4 == 3) {
      text += "AREA \"MSG." + n + "\" 2:200/1.0 MSG \"/msgbase/msg" + n + "\"\n";
    } else {
      text += "AREA \"AREA." + n + "\" 2:200/1.0 JAM \"/msgbase/area" + n + "\"\nKEEPNUM 200\n";
    }
  }
  return text;
}

std::string JamNntpdGroups() {
  std::string text = "# JamNNTPd groups of a test system\n\n";
  for (int i = 0; i < 12; ++i) {
    std::string n = std::to_string(i);
    std::string prefix = i == 0 ? "!" : i == 1 ? "$" : "";
    text += prefix + "AREA." + n + " A 2:200/1.0 \"/msgbase/area " + n + "\"" + (i % 2 == 0 ? " LATIN-1 -nochrs" : "") +
            "\n";
  }
  return text;
}

ReadOutcome ReadFido(AreaList& list, const std::string& fileName, SourceReporter& reporter) {
  return ReadFidoconfig(list, fileName, FidoconfigContext{{}, "UNIX"}, reporter);
}

class TextSourceCut : public ::testing::TestWithParam<TextSource> {
 protected:
  std::vector<std::string> ReadTags(const std::string& path) {
    CollectingSourceReporter reporter;
    AreaList list;
    ReadOutcome outcome = GetParam().read(list, path, reporter);
    EXPECT_TRUE(outcome.opened);
    EXPECT_TRUE(outcome.status.ok()) << outcome.status.message();
    std::vector<std::string> tags;
    for (const TakenArea& area : DrainAreas(list)) tags.push_back(area.tag);
    return tags;
  }
  TempDir dir_;
};

TEST_P(TextSourceCut, EveryLengthGivesTheFirstAreasOfTheWholeFile) {
  const TextSource& source = GetParam();
  ASSERT_TRUE(WriteTextFile(dir_.File("more"), "EchoArea MORE.1 /msgbase/more1 -b jam\n"
                                               "EchoArea MORE.2 /msgbase/more2 -b jam\n"));
  std::string full = source.make();
  std::string path = dir_.File(source.fileName);
  ASSERT_TRUE(WriteTextFile(path, full));
  std::vector<std::string> whole = ReadTags(path);
  ASSERT_EQ(whole.size(), source.areas);

  for (std::size_t length = full.size(); length-- > 0;) {
    SCOPED_TRACE("length " + std::to_string(length));
    ASSERT_TRUE(WriteTextFile(path, full.substr(0, length)));
    std::vector<std::string> tags = ReadTags(path);
    ASSERT_LE(tags.size(), whole.size());
    EXPECT_EQ(tags, std::vector<std::string>(whole.begin(), whole.begin() + static_cast<long>(tags.size())));
  }
}

INSTANTIATE_TEST_SUITE_P(
    AllTextSources, TextSourceCut,
    ::testing::Values(TextSource{"Fidoconfig", "config", Fidoconfig, ReadFido, 12},
                      TextSource{"CrashMail", "crashmail.prefs", CrashMailPrefs, ReadCrashMailPrefs, 9},
                      TextSource{"JamNntpd", "jamnntpd.groups", JamNntpdGroups, ReadJamNntpdGroups, 12}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quarvel::testing
