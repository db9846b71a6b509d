// SPDX-License-Identifier: MIT
// The journal of a fix: a small text file beside the base, written and
// synced before the first old file is overwritten and removed after the
// last new one is in place. It names each new file (written, synced and
// checked beside the old one) with the file it replaces and its length, and
// the backup of the old ones. A run that finds a whole journal finishes the
// fix from the new files; one that finds a journal cut short (the fix died
// writing it, before any old file was touched) drops it.
//
//   QUARVEL FIX JOURNAL 1
//   backup<TAB>DIR
//   file<TAB>LENGTH<TAB>NEW<TAB>OLD      (one line each)
//   end
#ifndef QUARVEL_REPAIR_FIX_JOURNAL_H_
#define QUARVEL_REPAIR_FIX_JOURNAL_H_

#include <cstdint>
#include <string>
#include <vector>

namespace quarvel::repair {

struct JournalFile {
  std::uint64_t length = 0;
  std::string newFile;  // beside `oldFile`
  std::string oldFile;  // the file of the base it replaces
};

struct FixJournal {
  std::string backupDir;
  std::vector<JournalFile> files;
};

// The journal's name for the area at `basePath`.
std::string JournalName(const std::string& basePath);

// Writes `journal` to `path` and syncs it and its directory.
bool WriteJournal(const std::string& path, const FixJournal& journal, std::string* error);

enum class JournalState {
  kNone,    // there is no journal
  kPartial, // there is one, cut short or unreadable: no old file was touched
  kWhole,
};

// Reads the journal at `path`.
JournalState ReadJournal(const std::string& path, FixJournal* journal);

}  // namespace quarvel::repair

#endif  // QUARVEL_REPAIR_FIX_JOURNAL_H_
