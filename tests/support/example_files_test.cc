// SPDX-License-Identifier: MIT
#include "support/example_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/source_files.h"
#include "support/temp_dir.h"

namespace quarvel::testing {
namespace {

// What a run in examples/ leaves there is never copied: the log of the
// README's quick start (under any spelling a system may give it), a report
// and a report's temporary file.
TEST(ExampleFilesTest, WhatARunLeavesIsNoExample) {
  TempDir from;
  const std::vector<std::string> examples = {"AREAS.XM", "Broken.jdt", "areafile.kv", "clean.JDX", "clean.JHR",
                                             "clean.JLR", "fastecho.cfg", "lowercase.jhr"};
  const std::vector<std::string> leftovers = {"QUARVEL.LOG", "quarvel.log", ".quarvel-a1B2c3", "r.json",
                                              ".gitattributes", ".JHR", "notes.txt"};
  for (const std::string& name : examples) ASSERT_TRUE(WriteTextFile(from.File(name), name));
  for (const std::string& name : leftovers) ASSERT_TRUE(WriteTextFile(from.File(name), "left"));
  EXPECT_EQ(ExampleFiles(from.path()), examples);

  TempDir to;
  CopyExamples(to.File("copy"), from.path());
  EXPECT_EQ(ExampleFiles(to.File("copy")), examples);
  for (const std::string& name : leftovers) {
    EXPECT_EQ(ReadFileText(to.File("copy/" + name)), "") << name << " was copied";
  }
  EXPECT_EQ(ReadFileText(to.File("copy/clean.JHR")), "clean.JHR");
}

}  // namespace
}  // namespace quarvel::testing
