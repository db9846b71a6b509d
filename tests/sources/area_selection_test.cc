// SPDX-License-Identifier: MIT
#include "sources/area_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarvel {
namespace {

// Checks tag patterns at two levels: TagMatches on single pairs of pattern and tag, then whole
// pattern lists through AreaSelection, whose Apply edits an AreaList in place. Selected carries
// each pattern list through the same six areas and returns the tags that remain, so the second
// table checks list order as well as membership.
TEST(AreaSelectionTest, TagPatterns) {
  struct Case {
    const char* pattern;
    const char* tag;
    bool matches;
  };
  // In aXbYbZc the first star can take X and the second YbZ, which leaves c for the end; without
  // that final c the row fails.
  const Case cases[] = {
      {"fido.test", "fido.test", true},
      {"FIDO.TEST", "fido.test", true},   // letter case is ignored
      {"fido.test", "FIDO.Test", true},
      {"fido.tes", "fido.test", false},   // the whole tag, not a prefix
      {"ido.test", "fido.test", false},
      {"*", "", true},
      {"*", "anything", true},
      {"", "", true},
      {"", "a", false},
      {"?", "", false},
      {"?", "a", true},
      {"???", "ab", false},
      {"fido.*", "fido.", true},
      {"fido.*", "fido.local", true},
      {"fido.*", "fidonet.local", false},
      {"*.test", "r20.test", true},
      {"*.test", "r20.test.old", false},
      {"*test*", "atestb", true},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},  // backtracks without blowing up
      {"r?0.*", "R20.LOCAL", true},
      {"[a]", "[a]", true},                // only * and ? are special
      {"[a]", "a", false},
      {"netmail\\", "netmail\\", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.tag);
    EXPECT_EQ(TagMatches(c.pattern, c.tag), c.matches);
  }
}

std::vector<std::string> Selected(const std::vector<std::string>& patterns) {
  AreaList areas;
  // The two r20 tags differ in letter case, so one r20.* pattern has to find both.
  for (const char* tag : {"netmail", "fido.local", "fido.test", "r20.sysop", "R20.TEST", "bad"}) {
    AddArea(areas, tag, std::string("/msg/") + tag);
  }
  AreaSelection(patterns).Apply(areas);
  std::vector<std::string> tags;
  for (const AreaEntry& entry : areas) tags.push_back(entry.tag);
  return tags;
}

TEST(AreaSelectionTest, IncludingAndExcludingPatterns) {
  using Tags = std::vector<std::string>;
  struct Case {
    std::vector<std::string> patterns;
    Tags tags;
  };
  // With no including pattern every area starts out selected, and an exclusion wins over an
  // inclusion. For fido.*, r20.* and !*.TEST, four areas are included, then fido.test and R20.TEST
  // drop out, leaving two.
  const Case cases[] = {
      {{}, {"netmail", "fido.local", "fido.test", "r20.sysop", "R20.TEST", "bad"}},
      {{"fido.*"}, {"fido.local", "fido.test"}},
      {{"fido.*", "r20.*"}, {"fido.local", "fido.test", "r20.sysop", "R20.TEST"}},
      {{"!*.test"}, {"netmail", "fido.local", "r20.sysop", "bad"}},
      {{"fido.*", "r20.*", "!*.TEST"}, {"fido.local", "r20.sysop"}},
      {{"!*.test", "fido.*"}, {"fido.local"}},  // the order of the patterns does not matter
      {{"!*"}, {}},
      {{"nothing"}, {}},
      {{"NETMAIL"}, {"netmail"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.patterns));
    EXPECT_EQ(Selected(c.patterns), c.tags);
  }
}

}  // namespace
}  // namespace quarvel
