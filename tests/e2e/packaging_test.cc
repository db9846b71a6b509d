// SPDX-License-Identifier: MIT
// What is installed and what the package says: `cmake --install` puts the
// program, the man page, the README and the report's schema where a system
// looks for them, and the Debian package's description names every source
// of areas the program reads and the deep check.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "support/find_program.h"
#include "support/host.h"
#include "support/missing_tool.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quarvel::testing {
namespace {

namespace fs = std::filesystem;

TEST(PackagingTest, InstallPutsTheSchemaBesideTheProgram) {
  if (HostIsWindows()) GTEST_SKIP() << "the Windows build is one .exe, not installed";
  std::string cmake = FindInPath("cmake");
  if (cmake.empty()) QUARVEL_SKIP_FOR_MISSING_TOOL() << "cmake is not on PATH";
  TempDir prefix;
  std::string build = fs::path(QUARVEL_BINARY).parent_path().string();
  ProgramResult install = RunProgram({cmake, "--install", build, "--prefix", prefix.path()}, {.timeoutSeconds = 60});
  ASSERT_FALSE(install.timedOut);
  ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
  for (const char* file : {"bin/quarvel", "share/man/man1/quarvel.1", "share/doc/quarvel/README.md",
                           "share/quarvel/report.schema.json"}) {
    EXPECT_TRUE(fs::is_regular_file(prefix.File(file))) << file << " is not installed";
  }
  EXPECT_EQ(ReadFileText(prefix.File("share/quarvel/report.schema.json")),
            ReadFileText(std::string(QUARVEL_SOURCE_DIR) + "/docs/report.schema.json"));
  ProgramResult version = RunProgram({prefix.File("bin/quarvel"), "--version"});
  EXPECT_EQ(version.exitCode, 0);
}

// The package description (debian/control) against the program's own list
// of sources: each source option has the name a description gives it, and
// a source option added to the program fails here until both say it.
TEST(PackagingTest, PackageDescriptionNamesEverySourceAndTheDeepCheck) {
  const std::map<std::string, std::vector<std::string>> kNamed = {
      {"--scan", {"--scan"}},
      {"--fidoconfig", {"fidoconfig"}},
      {"--crashmail-prefs", {"CrashMail"}},
      {"--jamnntpd-groups", {"JamNNTPd"}},
      {"--golded", {"GoldED+"}},
      {"--mbse", {"MBSE"}},
      {"--vision3", {"ViSiON/3"}},
  };
  std::string control = ReadFileText(std::string(QUARVEL_SOURCE_DIR) + "/debian/control");
  std::string description = control.substr(control.find("\nDescription:"));
  ASSERT_FALSE(description.empty());
  // The configuration files of the current directory, and the deep check.
  for (const char* name : {"Kelvo", "FastEcho", "xMail", "--deep", "command line"}) {
    EXPECT_NE(description.find(name), std::string::npos) << name;
  }
  std::string usage = UsageText();
  std::string sources = usage.substr(usage.find("Sources of areas"), usage.find("Other options") - usage.find("Sources of areas"));
  std::size_t sourceOptions = 0;
  for (const std::string& option : KnownOptionNames()) {
    bool isSource = sources.find("\n  " + option + "[") != std::string::npos ||
                    sources.find("\n  " + option + "=") != std::string::npos;
    if (!isSource) continue;
    ++sourceOptions;
    SCOPED_TRACE(option);
    auto named = kNamed.find(option);
    ASSERT_NE(named, kNamed.end()) << "a source option the description test does not know";
    for (const std::string& name : named->second) EXPECT_NE(description.find(name), std::string::npos) << name;
  }
  EXPECT_EQ(sourceOptions, kNamed.size()) << "the source options were not all found in --help";
}

}  // namespace
}  // namespace quarvel::testing
