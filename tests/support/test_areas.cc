// SPDX-License-Identifier: MIT
#include "support/test_areas.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "support/file_snapshot.h"
#include "jam_writer/jam_base_builder.h"
#include "support/sample_bases.h"

namespace quarvel::testing {

namespace {

// Collects message bases as lists of files and copies them to where a test wants them. Existing
// bases are recognized by their header file, while the fixtures are built and written on the spot.
// CollectTestAreas joins both kinds, and InstallComparisonAreas copies each result into its own
// directory, then adds three more base paths. A TestArea holds only names and paths, so its files
// must stay in place until InstallArea has copied them.
bool HasSuffixIgnoringCase(const std::string& name, const std::string& suffix) {
  if (name.size() < suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char a = name[name.size() - suffix.size() + i];
    char b = suffix[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + 32);
    if (a != b) return false;
  }
  return true;
}

// Every base in `dir` found by its header file, with the files that share
// its base name.
void AddAreasOf(const std::string& dir, const std::string& prefix, std::vector<TestArea>& areas) {
  std::vector<std::string> names = ListFiles(dir);
  for (const std::string& name : names) {
    if (!HasSuffixIgnoringCase(name, ".jhr")) continue;
    TestArea area;
    area.baseName = name.substr(0, name.size() - 4);
    area.name = prefix + area.baseName;
    for (const std::string& other : names) {
      // Equal length and the same start up to the dot leave just three-character extensions:
      // ALPHA.JHR takes in ALPHA.JDT and itself, but not ALPHA2.JDT. The base name must match in
      // case, the extension need not.
      if (other.size() == name.size() && other.compare(0, area.baseName.size() + 1, area.baseName + ".") == 0) {
        area.files.push_back(dir + "/" + other);
      }
    }
    areas.push_back(area);
  }
}

TestArea WriteFixture(const std::string& dir, const std::string& name, const JamBaseBuilder& builder) {
  builder.WriteTo(dir + "/" + name);
  return TestArea{"fixture-" + name, name, {dir + "/" + name + ".JHR", dir + "/" + name + ".JDX", dir + "/" + name + ".JDT"}};
}

}  // namespace

std::vector<TestArea> CollectSampleAreas() {
  std::vector<TestArea> areas;
  if (!SampleBasesMissing().empty()) return areas;
  std::string samples = SampleBasesDir();
  AddAreasOf(samples, "sample-", areas);
  // RemoteAccess names its index "ra..jdx"; the area's own files stay as they are.
  for (TestArea& area : areas) {
    // "ra..jdx" is one character longer than "ra.jhr", so the length test in AddAreasOf passes it
    // over and it has to be added here.
    if (area.baseName == "ra") area.files.push_back(samples + "/ra..jdx");
  }
  return areas;
}

std::vector<TestArea> CollectBuiltAndExampleAreas(const std::string& fixtureDir) {
  std::vector<TestArea> areas;
  std::string examples = std::string(QUARVEL_SOURCE_DIR) + "/examples";
  std::error_code error;
  if (std::filesystem::is_directory(examples, error)) {
    AddAreasOf(examples, "example-", areas);
    std::vector<std::string> subdirs;
    for (std::filesystem::directory_iterator it(examples, error), end; !error && it != end; it.increment(error)) {
      if (it->is_directory(error)) subdirs.push_back(it->path().filename().string());
    }
    // A directory iterator promises no order; sorting keeps the order of the subdirectories the
    // same from run to run.
    std::sort(subdirs.begin(), subdirs.end());
    for (const std::string& sub : subdirs) AddAreasOf(examples + "/" + sub, "example-" + sub + "-", areas);
  }

  JamBaseBuilder clean;
  for (std::uint32_t n = 1; n <= 8; ++n) clean.AddMessage(n, n == 5);
  areas.push_back(WriteFixture(fixtureDir, "clean", clean));

  JamBaseBuilder faults;
  MessageSpec farText;
  farText.msgNum = 3;
  farText.txtOffset = 90000;
  MessageSpec wrongIndex;
  wrongIndex.msgNum = 4;
  wrongIndex.overrideIndexOffset = true;
  wrongIndex.indexOffset = 3;
  // Several faults share this base: number 2 comes twice, the text of message 3 is placed at 90000
  // against 100 text bytes, the index record of message 4 is given offset 3, and ActiveMsgs says 7
  // for five messages.
  faults.AddMessage(1).AddMessage(2).AddMessage(2).Add(farText).Add(wrongIndex).ActiveMsgs(7).TextBytes(100);
  areas.push_back(WriteFixture(fixtureDir, "faults", faults));

  JamBaseBuilder badSignature;
  MessageSpec bad;
  bad.msgNum = 3;
  bad.badSignature = true;
  badSignature.AddMessage(1).AddMessage(2).Add(bad).AddMessage(4);
  areas.push_back(WriteFixture(fixtureDir, "badsig", badSignature));

  Bytes shortHeader = EncodeFixedHeader(1, 0);
  // The fixed header of a JAM base takes 1024 bytes, so this file ends in the middle of it.
  shortHeader.resize(500);
  WriteBytes(fixtureDir + "/short.JHR", shortHeader);
  WriteBytes(fixtureDir + "/short.JDX", Bytes());
  areas.push_back(TestArea{"fixture-short", "short", {fixtureDir + "/short.JHR", fixtureDir + "/short.JDX"}});
  return areas;
}

std::vector<TestArea> CollectTestAreas(const std::string& fixtureDir) {
  std::vector<TestArea> areas = CollectSampleAreas();
  std::vector<TestArea> others = CollectBuiltAndExampleAreas(fixtureDir);
  areas.insert(areas.end(), others.begin(), others.end());
  return areas;
}

std::string InstallArea(const TestArea& area, const std::string& dir) {
  for (const std::string& file : area.files) {
    // Without a slash rfind returns npos, and npos + 1 wraps to 0, which keeps the whole name.
    std::string name = file.substr(file.rfind('/') + 1);
    if (!CopyFileBytes(file, dir + "/" + name)) return "";
  }
  return dir + "/" + area.baseName;
}

std::vector<std::string> InstallComparisonAreas(const std::string& dir, std::uint32_t messageLimit) {
  std::error_code error;
  // The fixtures are written into this directory by CollectTestAreas below, so it is made first.
  std::filesystem::create_directories(dir + "/fixtures", error);
  std::vector<std::string> bases;
  for (const TestArea& area : CollectTestAreas(dir + "/fixtures")) {
    // The directory is named after area.name, not baseName: an example and a fixture may both be
    // called "clean", and their files would otherwise overwrite each other.
    std::filesystem::create_directories(dir + "/sources/" + area.name, error);
    std::string base = InstallArea(area, dir + "/sources/" + area.name);
    if (base.empty()) return {};
    bases.push_back(base);
  }
  bases.push_back(dir + "/nothing/here");
  JamBaseBuilder crowded;
  for (std::uint32_t n = 1; n <= messageLimit + 1; ++n) crowded.AddMessage(n);
  if (!crowded.WriteTo(dir + "/crowded")) return {};
  bases.push_back(dir + "/crowded");
  JamBaseBuilder misfiled;
  for (std::uint32_t n = 1; n <= 50; ++n) {
    MessageSpec msg;
    msg.msgNum = n;
    msg.overrideIndexOffset = true;
    // Offset 7 lies inside the fixed header at the start of the file, where no message header can
    // begin.
    msg.indexOffset = 7;
    misfiled.Add(msg);
  }
  if (!misfiled.WriteTo(dir + "/misfiled")) return {};
  bases.push_back(dir + "/misfiled");
  return bases;
}

}  // namespace quarvel::testing
