// SPDX-License-Identifier: MIT
#include "support/find_program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace quarvel::testing {

// Tries the directories of PATH from left to right and returns the first candidate that is a
// regular file this process may execute.
std::string FindInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  // The bound is inclusive so that a trailing colon counts: for "/bin:" start becomes 5, the size,
  // and "./name" is tried last.
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    // An empty entry of $PATH stands for the current directory.
    std::string candidate = (end > start ? dirs.substr(start, end - start) : std::string(".")) + "/" + name;
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return "";
}

}  // namespace quarvel::testing
