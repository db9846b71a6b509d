// SPDX-License-Identifier: MIT
// Paths for std::filesystem from the program's own texts. Names are UTF-8
// throughout the program; a path made from a plain string would be read in
// the system's own code page on Windows, and one turned back with string()
// would come out in it.
#ifndef QUARVEL_PLATFORM_UTF8_PATH_H_
#define QUARVEL_PLATFORM_UTF8_PATH_H_

#include <filesystem>
#include <string>

namespace quarvel {

inline std::filesystem::path PathFromUtf8(const std::string& text) {
  return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

inline std::string Utf8FromPath(const std::filesystem::path& path) {
  std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

}  // namespace quarvel

#endif  // QUARVEL_PLATFORM_UTF8_PATH_H_
