#include "support/sample_bases.h"

#include <sys/stat.h>

#include <cstdlib>

namespace quarvel::testing {

std::string SampleBasesDir() {
  const char* fromEnvironment = std::getenv("QUARVEL_SAMPLES_DIR");
  std::string dir = fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment : QUARVEL_SAMPLES_DIR;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string SampleBasesMissing() {
  std::string dir = SampleBasesDir();
  struct stat st;
  if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return "";
  return "sample bases not found at " + dir + "; set QUARVEL_SAMPLES_DIR";
}

}  // namespace quarvel::testing
