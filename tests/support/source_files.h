// SPDX-License-Identifier: MIT
// What the tests of the text area sources share: a reporter that keeps every
// message a reader shows, text files written into a test's directory (their
// directories made on the way), and the current directory moved for the
// span of a test, for sources whose relative names are taken from it.
#ifndef QUARVEL_TESTS_SUPPORT_SOURCE_FILES_H_
#define QUARVEL_TESTS_SUPPORT_SOURCE_FILES_H_

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "sources/source_reporter.h"

namespace quarvel::testing {

class CollectingSourceReporter : public SourceReporter {
 public:
  void Message(std::string_view text) override { messages.emplace_back(text); }
  std::vector<std::string> messages;
};

// Writes `text` to `path`, making the directories above it. Returns false on
// failure.
bool WriteTextFile(const std::string& path, std::string_view text);

// Writes each file of `files` (name relative to `dir` -> text).
bool WriteTextFiles(const std::string& dir, const std::map<std::string, std::string>& files);

// Makes `dir` the current directory until it goes, then returns to the
// directory that was current before.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::string& dir);
  ~CurrentDirectory();
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;

 private:
  std::string previous_;
};

}  // namespace quarvel::testing

#endif  // QUARVEL_TESTS_SUPPORT_SOURCE_FILES_H_
