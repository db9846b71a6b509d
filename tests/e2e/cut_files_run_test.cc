// SPDX-License-Identifier: MIT
// The built program on files cut short at many lengths: a real header file,
// a real index file and each configuration file. Every run ends within its
// time limit with one of the program's own exit codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/config_file_builder.h"
#include "support/file_snapshot.h"
#include "jam_writer/jam_base_builder.h"
#include "support/run_program.h"
#include "support/sample_bases.h"
#include "support/temp_dir.h"

namespace quarvel::testing {
namespace {

// A run that hangs comes back with timedOut set, and the callers then stop the test at once
// instead of waiting for the limit again at every further length.
ProgramResult RunBounded(const std::vector<std::string>& args, const std::string& cwd) {
  ProgramOptions options;
  options.cwd = cwd;
  options.timeoutSeconds = 20;
  return RunQuarvel(args, options);
}

// Lengths from `size` down to 0 in steps of about a thirtieth, plus the
// fixed header's edge.
std::vector<std::size_t> CoarseLengths(std::size_t size) {
  std::vector<std::size_t> lengths;
  // The added 1 keeps the step above zero for sizes under 30. A size of 3000 gives a step of 101:
  // 3000, 2899 and so on down to 71, then 0.
  std::size_t step = size / 30 + 1;
  // The lengths are unsigned, so a plain subtraction from 71 would wrap around to a huge number; a
  // rest no larger than the step goes to 0 instead.
  for (std::size_t l = size;; l = l > step ? l - step : 0) {
    lengths.push_back(l);
    if (l == 0) break;
  }
  for (std::size_t l : {std::size_t{1023}, std::size_t{1024}, std::size_t{1025}, std::size_t{1099}, std::size_t{1100}}) {
    // Only lengths that really shorten the file are added. They come after the 0, so the list is
    // not sorted and may repeat a length.
    if (l < size) lengths.push_back(l);
  }
  return lengths;
}

TEST(CutFilesRunTest, RealHeaderAndIndexFilesCutShort) {
  QUARVEL_SKIP_WITHOUT_SAMPLE_BASES();
  TempDir scratch;
  std::string samples = SampleBasesDir();
  for (const char* name : {"general", "elebbs"}) {
    for (const char* cutExt : {".jhr", ".jdx"}) {
      std::string base = scratch.File(name);
      // All three files are copied anew for each extension, because the round before left its own
      // file cut.
      for (const char* ext : {".jhr", ".jdx", ".jdt"}) {
        ASSERT_TRUE(CopyFileBytes(samples + "/" + name + ext, base + ext));
      }
      Bytes full = ReadBytes(samples + "/" + name + cutExt);
      for (std::size_t length : CoarseLengths(full.size())) {
        SCOPED_TRACE(std::string(name) + cutExt + " cut to " + std::to_string(length));
        // Each cut is taken from the full bytes and not from the file on disk, so the order of the
        // lengths does not matter.
        ASSERT_TRUE(WriteBytes(base + cutExt, Bytes(full.begin(), full.begin() + static_cast<long>(length))));
        ProgramResult run = RunBounded({"--plain", base}, scratch.path());
        ASSERT_FALSE(run.timedOut);
        // The fatal 254 is not accepted here: a cut base may at most count as corrupt. With a
        // single area, the corrupt count in the last line equals the exit code.
        EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.exitCode << "\n" << run.err;
        EXPECT_EQ(Lines(run.out).back(), "Areas corrupt  : " + std::to_string(run.exitCode));
      }
    }
  }
}

TEST(CutFilesRunTest, ConfigurationFilesCutShort) {
  TempDir scratch;
  JamBaseBuilder builder;
  builder.AddMessage(1).AddMessage(2);
  ASSERT_TRUE(builder.WriteTo(scratch.File("one")));
  std::vector<SimpleArea> areas;
  // All 30 areas share one base, given by its full path because the current directory changes with
  // each source. The flag is false for areas 2, 5, 8 and so on.
  for (int i = 0; i < 30; ++i) areas.push_back({"AREA" + std::to_string(i), scratch.File("one"), i % 3 != 2});
  for (const ConfigFile& source : SimpleConfigFiles(areas)) {
    std::string cwd = scratch.File(std::string("cwd-") + source.fileName);
    // create_directory returns false for a directory that already exists, which would fail the
    // next line.
    RemoveTree(cwd);
    ASSERT_TRUE(std::filesystem::create_directory(cwd));
    for (std::size_t length : CoarseLengths(source.bytes.size())) {
      SCOPED_TRACE(std::string(source.fileName) + " cut to " + std::to_string(length));
      ASSERT_TRUE(WriteBytes(cwd + "/" + source.fileName,
                             Bytes(source.bytes.begin(), source.bytes.begin() + static_cast<long>(length))));
      ProgramResult run = RunBounded({"--plain"}, cwd);
      ASSERT_FALSE(run.timedOut);
      // Here 254 is a proper end too, as a cut list may be unreadable or hold no area.
      EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1 || run.exitCode == 254) << run.exitCode << "\n" << run.err;
      EXPECT_EQ(run.err, "");
    }
  }
}

}  // namespace
}  // namespace quarvel::testing
