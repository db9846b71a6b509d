// SPDX-License-Identifier: MIT
#include "repair/fix_journal.h"

#include <cstdlib>

#include "platform/durable_file.h"
#include "platform/file.h"

namespace quarvel::repair {

namespace {

// Turns a fix's list of file replacements into tab-separated lines on disk and back. WriteJournal
// builds the whole text in memory, with `end` as its last line, then writes and syncs it.
// ReadJournal loads it in one read and reports kWhole only when the first line, `end` and every
// line between them hold up. On any other state the contents of `journal` are not to be used.
constexpr char kFirstLine[] = "QUARVEL FIX JOURNAL 1";
// A journal names three files and a folder; anything longer is not one.
constexpr std::size_t kMostJournalBytes = 1 << 16;

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  for (;;) {
    std::string::size_type tab = line.find('\t', start);
    // Without a further tab, `tab - start` reaches at least to the line's end and substr clamps
    // it, so n tabs give n + 1 parts, empty ones included.
    parts.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return parts;
    start = tab + 1;
  }
}

}  // namespace

std::string JournalName(const std::string& basePath) { return basePath + ".QFJ"; }

bool WriteJournal(const std::string& path, const FixJournal& journal, std::string* error) {
  std::string text = std::string(kFirstLine) + "\n" + "backup\t" + journal.backupDir + "\n";
  for (const JournalFile& file : journal.files) {
    text += "file\t" + std::to_string(file.length) + "\t" + file.newFile + "\t" + file.oldFile + "\n";
  }
  text += "end\n";
  platform::FileHandle out = platform::CreateForWriting(path, error);
  if (out == platform::kNoFile) return false;
  bool ok = platform::WriteFileAt(out, 0, text.data(), text.size(), error) && platform::SyncFile(out, error);
  platform::CloseFile(out);
  // A new file's name lives in its directory, which needs a sync of its own for the journal to be
  // found after a crash.
  return ok && platform::SyncDirectory(platform::DirectoryOf(path), error);
}

JournalState ReadJournal(const std::string& path, FixJournal* journal) {
  platform::FileHandle in = platform::OpenForReading(path);
  // A journal that exists but cannot be opened must not pass for none.
  if (in == platform::kNoFile) return platform::PathExists(path) ? JournalState::kPartial : JournalState::kNone;
  std::string text(kMostJournalBytes, '\0');
  long long n = platform::ReadFile(in, text.data(), text.size());
  platform::CloseFile(in);
  if (n < 0) return JournalState::kPartial;
  text.resize(static_cast<std::size_t>(n));
  *journal = FixJournal();
  std::vector<std::string> lines;
  for (std::string::size_type start = 0; start < text.size();) {
    std::string::size_type end = text.find('\n', start);
    if (end == std::string::npos) return JournalState::kPartial;  // a last line cut short
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (lines.size() < 3 || lines.front() != kFirstLine || lines.back() != "end") return JournalState::kPartial;
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    std::vector<std::string> parts = Split(lines[i]);
    if (parts.size() == 2 && parts[0] == "backup") {
      journal->backupDir = parts[1];
    } else if (parts.size() == 4 && parts[0] == "file" && !parts[1].empty()) {
      char* stop = nullptr;
      unsigned long long length = std::strtoull(parts[1].c_str(), &stop, 10);
      if (*stop != '\0') return JournalState::kPartial;
      journal->files.push_back(JournalFile{length, parts[2], parts[3]});
    } else {
      return JournalState::kPartial;
    }
  }
  // A first line, a backup line and `end` pass the three-line check above but name nothing to
  // replace.
  return journal->files.empty() ? JournalState::kPartial : JournalState::kWhole;
}

}  // namespace quarvel::repair
