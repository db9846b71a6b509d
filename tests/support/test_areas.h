// SPDX-License-Identifier: MIT
// The message bases the end-to-end safety tests run on: the example areas,
// small bases built byte by byte with one fault each, and the real sample
// bases when they are there. Each is a set of files that a test copies where
// it needs them.
#ifndef QUARVEL_TESTS_SUPPORT_TEST_AREAS_H_
#define QUARVEL_TESTS_SUPPORT_TEST_AREAS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace quarvel::testing {

struct TestArea {
  std::string name;                // unique, usable as a file name
  std::string baseName;            // the base path's last part, as the files are named
  std::vector<std::string> files;  // full paths of its files (any of .JHR, .JDX, .JDT, ...)
};

// Writes the built fixture areas into `fixtureDir` and returns them with
// the example areas.
std::vector<TestArea> CollectBuiltAndExampleAreas(const std::string& fixtureDir);

// The real sample bases (see sample_bases.h); none when they are absent.
std::vector<TestArea> CollectSampleAreas();

// All of them: the sample bases when they are there, the example and the
// built areas (written into `fixtureDir`).
std::vector<TestArea> CollectTestAreas(const std::string& fixtureDir);

// Copies the files of `area` into `dir`, keeping their names; returns the
// base path (dir + "/" + baseName), or "" when a copy failed.
std::string InstallArea(const TestArea& area, const std::string& dir);

// The areas that a check's listeners are compared on (a check told directly,
// one recorded and replayed, one checked ahead): every test area, each
// installed in DIR/sources/NAME, then DIR/nothing/here (a base that is not
// there), DIR/crowded (messageLimit + 1 active messages: a fatal stop under
// that limit) and DIR/misfiled (fifty messages whose index records all point
// elsewhere: a finding each). Returns their base paths in that order, or
// nothing when one cannot be written.
std::vector<std::string> InstallComparisonAreas(const std::string& dir, std::uint32_t messageLimit);

}  // namespace quarvel::testing

#endif  // QUARVEL_TESTS_SUPPORT_TEST_AREAS_H_
