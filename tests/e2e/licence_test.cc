// SPDX-License-Identifier: MIT
// The project is MIT-licensed: LICENSE holds the terms, the Debian package
// names them (Debian calls them Expat), and every source file and script
// says so in its first line (after a #! line), so that a file copied out of
// the tree still carries its licence.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace quarvel::testing {
namespace {

namespace fs = std::filesystem;

const std::string kSourceDir = QUARVEL_SOURCE_DIR;

// The SPDX line a file of this name needs, or "" for a file that is not
// source (test data, corpora).
std::string SpdxLineFor(const fs::path& path, const std::string& firstLine) {
  const std::string name = path.filename().string();
  auto endsWith = [&name](const std::string& tail) {
    return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
  };
  if (endsWith(".cc") || endsWith(".h") || endsWith(".h.in")) return "// SPDX-License-Identifier: MIT";
  if (endsWith(".py") || endsWith(".sh") || endsWith(".cmake") || name == "CMakeLists.txt" ||
      firstLine.rfind("#!", 0) == 0) {
    return "# SPDX-License-Identifier: MIT";
  }
  return "";
}

TEST(LicenceTest, EverySourceFileNamesItsLicence) {
  std::vector<fs::path> files = {fs::path(kSourceDir) / "CMakeLists.txt"};
  for (const char* dir : {"src", "tests", "tools", "bench", "fuzz", "cmake", ".ci"}) {
    if (!fs::exists(fs::path(kSourceDir) / dir)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(kSourceDir) / dir)) {
      if (!entry.is_regular_file()) continue;
      const std::string relative = fs::relative(entry.path(), kSourceDir).generic_string();
      // The folders inside fuzz/ hold the targets' inputs, kept and made: data.
      if (relative.rfind("fuzz/", 0) == 0 && relative.find('/', 5) != std::string::npos) continue;
      files.push_back(entry.path());
    }
  }
  std::size_t checked = 0;
  for (const fs::path& path : files) {
    std::ifstream in(path, std::ios::binary);
    std::string first;
    std::string second;
    std::getline(in, first);
    std::getline(in, second);
    const std::string line = SpdxLineFor(path, first);
    if (line.empty()) continue;
    ++checked;
    const std::string& expected = first.rfind("#!", 0) == 0 ? second : first;
    EXPECT_EQ(expected, line) << path.generic_string() << " needs \"" << line << "\" as its first line"
                              << " (after a #! line)";
  }
  EXPECT_GT(checked, 100u) << "the source tree was not found at " << kSourceDir;
}

TEST(LicenceTest, LicenseAndDebianCopyrightNameTheSameTerms) {
  const std::string license = ReadFileText(kSourceDir + "/LICENSE");
  EXPECT_EQ(license.rfind("MIT License\n\nCopyright (c) 2026 the QUARVEL authors\n", 0), 0u) << license.substr(0, 80);
  const std::string copyright = ReadFileText(kSourceDir + "/debian/copyright");
  EXPECT_NE(copyright.find("\nLicense: Expat\n"), std::string::npos);
  // The terms themselves: the same words, in Debian's indented form.
  const std::string clause = "The above copyright notice and this permission notice shall be included in";
  EXPECT_NE(license.find(clause), std::string::npos);
  EXPECT_NE(copyright.find(" " + clause), std::string::npos);
}

}  // namespace
}  // namespace quarvel::testing
