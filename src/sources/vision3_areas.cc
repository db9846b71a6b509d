// SPDX-License-Identifier: MIT
// --vision3[=DIR]: the message areas of the ViSiON/3 BBS whose root is DIR
// (default: the current directory), read from DIR/configs/message_areas.json
// as ViSiON/3's message manager reads it.
//
// Format: a JSON array of areas, each an object with (among others) "id" (a
// whole number), "tag", "base_path" and "area_type" ("local", "echomail",
// "netmail"; every kind is a JAM base). Keys are matched as Go's JSON decoder
// matches them: the exact key, else one that differs only in letter case. A
// missing or null field is empty (an id 0).
// - The base path: "base_path" when it is absolute; else "base_path" below
//   DIR/data/; an empty one is msgbases/ and the tag in small letters below
//   DIR/data/. The path is cleaned as Go cleans paths ("." and ".." steps and
//   doubled slashes go); backslashes are ordinary characters, as on the BBS's
//   Linux.
// - An area whose id an earlier area has is passed over with a message, as
//   ViSiON/3 passes it over; so is an entry that is no object, a field of the
//   wrong type, and an area with neither tag nor base path. A null entry is
//   passed over silently, as ViSiON/3 does.
// - A file that is no JSON, or whose top is no array, is a message and gives
//   no areas; an empty file gives none either.
#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/utf8_path.h"
#include "sources/bbs_sources.h"
#include "sources/text_file.h"

namespace quarvel {

namespace {

using Json = nlohmann::json;

// `path` cleaned as Go's path/filepath.Clean cleans it on POSIX.
std::string CleanPath(std::string_view path) {
  bool rooted = !path.empty() && path.front() == '/';
  std::vector<std::string_view> parts;
  std::size_t i = 0;
  while (i <= path.size()) {
    std::size_t end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(i, end - i);
    i = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!rooted) {
        parts.push_back(part);
      }
      continue;
    }
    parts.push_back(part);
  }
  std::string clean = rooted ? "/" : "";
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) clean += '/';
    clean += parts[k];
  }
  return clean.empty() ? "." : clean;
}

// The value of `key` in `object` as Go's decoder finds it: the exact key,
// else the first that equals it without letter case.
const Json* Field(const Json& object, std::string_view key) {
  auto exact = object.find(std::string(key));
  if (exact != object.end()) return &*exact;
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (EqualsIgnoringCase(it.key(), key)) return &*it;
  }
  return nullptr;
}

bool IsAbsolutePath(const std::string& path) {
  if (!path.empty() && (path.front() == '/')) return true;
  return PathFromUtf8(path).is_absolute();
}

}  // namespace

std::string Vision3AreaFile(const std::string& root) {
  return CleanPath((root.empty() ? std::string(".") : root) + "/configs/message_areas.json");
}

ReadOutcome ReadVision3Areas(AreaList& list, const std::string& root, SourceReporter& reporter) {
  ReadOutcome outcome;
  std::string fileName = Vision3AreaFile(root);
  std::string text;
  if (!ReadTextFile(fileName, &text, reporter)) return outcome;
  outcome.opened = true;
  reporter.Message("Reading ViSiON/3 areas " + fileName + "..");
  if (text.empty()) return outcome;
  Json areas = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (areas.is_discarded()) {
    reporter.Problem(fileName + ": not valid JSON, no areas read");
    return outcome;
  }
  if (!areas.is_array()) {
    reporter.Problem(fileName + ": not a list of areas, no areas read");
    return outcome;
  }
  std::string data = (root.empty() ? std::string(".") : root) + "/data/";
  std::set<std::int64_t> ids;
  std::size_t number = 0;
  for (const Json& area : areas) {
    ++number;
    std::string where = fileName + ": area " + std::to_string(number);
    if (area.is_null()) continue;
    if (!area.is_object()) {
      reporter.Problem(where + " is no object, passed over");
      continue;
    }
    std::string texts[2];  // tag, base_path
    const char* keys[2] = {"tag", "base_path"};
    bool typed = true;
    for (int k = 0; k < 2 && typed; ++k) {
      const Json* value = Field(area, keys[k]);
      if (value == nullptr || value->is_null()) continue;
      if (!value->is_string()) {
        reporter.Problem(where + ": \"" + keys[k] + "\" is no text, passed over");
        typed = false;
        continue;
      }
      texts[k] = value->get<std::string>();
    }
    std::int64_t id = 0;
    if (const Json* value = Field(area, "id"); typed && value != nullptr && !value->is_null()) {
      if (value->is_number_integer()) {
        id = value->get<std::int64_t>();
      } else if (value->is_number_unsigned()) {
        // Beyond the 64-bit int the BBS decodes it into.
        typed = false;
      } else if (value->is_number_float() && std::trunc(value->get<double>()) == value->get<double>() &&
                 std::fabs(value->get<double>()) < 9.2e18) {
        id = static_cast<std::int64_t>(value->get<double>());
      } else {
        typed = false;
      }
      if (!typed) reporter.Problem(where + ": \"id\" is no whole number, passed over");
    }
    if (!typed) continue;
    const std::string& tag = texts[0];
    std::string basePath = texts[1];
    if (tag.empty() && basePath.empty()) {
      reporter.Problem(where + " has neither a tag nor a base path, passed over");
      continue;
    }
    if (!ids.insert(id).second) {
      reporter.Problem(where + " (" + tag + "): id " + std::to_string(id) +
                       " is that of an earlier area, passed over");
      continue;
    }
    if (basePath.empty()) basePath = "msgbases/" + AsciiLower(tag);
    std::string path = IsAbsolutePath(basePath) ? CleanPath(basePath) : CleanPath(data + basePath);
    AddArea(list, tag.empty() ? path : tag, path);
  }
  return outcome;
}

}  // namespace quarvel
