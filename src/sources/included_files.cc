// SPDX-License-Identifier: MIT
#include "sources/included_files.h"

#include <filesystem>
#include <system_error>

#include "platform/file.h"
#include "platform/utf8_path.h"
#include "sources/text_file.h"

namespace quarvel {

// The name's case is resolved first, then links and dots, so "/etc/./a.cfg" and "/etc/a.cfg" share
// one key.
std::string IncludedFiles::Identity(const std::string& fileName) {
  namespace fs = std::filesystem;
  std::string found = platform::ResolveNameCase(fileName);
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(PathFromUtf8(found), ec);
  if (ec) {
    // This fallback drops "." and ".." by text alone and follows no links; ec now tells whether
    // absolute() failed.
    fs::path absolute = fs::absolute(PathFromUtf8(found), ec);
    return ec ? found : Utf8FromPath(absolute.lexically_normal());
  }
  return Utf8FromPath(canonical);
}

void IncludedFiles::Add(const std::string& fileName) { read_.insert(Identity(fileName)); }

bool IncludedFiles::Read(const std::string& fileName, std::string* text, std::string* why,
                         SourceReporter& reporter) {
  std::string identity = Identity(fileName);
  if (read_.count(identity) != 0) {
    *why = fileName + " is included a second time";
    return false;
  }
  if (!ReadTextFile(fileName, text, reporter)) {
    *why = "can't open include file " + fileName;
    return false;
  }
  // Noted only after a successful read, so a file that failed to open is tried again, yet before
  // the caller parses the text, so a self-include is caught.
  read_.insert(identity);
  return true;
}

}  // namespace quarvel
