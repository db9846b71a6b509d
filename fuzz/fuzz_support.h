// SPDX-License-Identifier: MIT
// What the fuzz targets share: a private directory in memory-backed storage
// for the files a target writes, a reporter that drops what it is told, a
// check that a call left no file open (a fatal stop included), and the
// release of the areas a reader appended.
#ifndef QUARVEL_FUZZ_FUZZ_SUPPORT_H_
#define QUARVEL_FUZZ_FUZZ_SUPPORT_H_

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "sources/area_list.h"
#include "sources/area_readers.h"
#include "sources/source_reporter.h"
#include "jam/check_reporter.h"

namespace quarvel::fuzz {

// Listens to a check or a reader and keeps nothing but a count.
class DroppingReporter : public CheckReporter, public SourceReporter {
 public:
  void Found(const Finding& finding) override {
    if (finding.lines.empty()) std::abort();  // every finding is shown somehow
    ++findings;
  }
  void Message(std::string_view) override {}
  std::size_t findings = 0;
};

// The directory the target's files go into, made once per process.
inline const std::string& WorkDir() {
  static const std::string dir = [] {
    struct stat st;
    std::string base = (stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode)) ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/quarvel-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    return pattern;
  }();
  return dir;
}

// Replaces `path` with exactly `size` bytes of `data`.
inline void WriteWholeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::perror(path.c_str());
    std::abort();
  }
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) {
      std::perror(path.c_str());
      std::abort();
    }
    done += static_cast<std::size_t>(n);
  }
  close(fd);
}

// Made before a call, it notes which of the next few handle numbers are free;
// AbortIfLeft ends the fuzzer when the call left one of them open: every
// path out of a check or a reader, a fatal stop included, closes its files.
class NewHandles {
 public:
  NewHandles() {
    for (int i = 0; i < kWatched; ++i) wasOpen_[i] = fcntl(kFirst + i, F_GETFD) != -1;
  }
  void AbortIfLeft() const {
    for (int i = 0; i < kWatched; ++i) {
      if (!wasOpen_[i] && fcntl(kFirst + i, F_GETFD) != -1) std::abort();
    }
  }

 private:
  static constexpr int kFirst = 3;
  static constexpr int kWatched = 64;
  bool wasOpen_[kWatched];
};

// Checks and empties the entries a reader appended; returns how many there were.
inline std::size_t ReleaseAreaList(AreaList& list, std::size_t maxText) {
  std::size_t count = 0;
  for (const AreaEntry& entry : list) {
    // A configuration record is a fixed number of bytes; a text longer than
    // the record was read from outside it.
    if (entry.tag.size() > maxText || entry.path.size() > maxText) std::abort();
    ++count;
  }
  list.clear();
  return count;
}

// One input for a reader of a text file in which every area stands on a
// line of its own (CrashMail prefs, JamNNTPd groups): the input becomes the
// file `fileName`, and the reader must open it, meet no fatal stop, leave no
// file open and take at most one area a line, its texts words of that line.
template <class Reader>
void FuzzLineReader(Reader read, const char* fileName, const std::uint8_t* data, std::size_t size) {
  const std::string path = WorkDir() + "/" + fileName;
  WriteWholeFile(path, data, size);
  AreaList list;
  NewHandles handles;
  DroppingReporter reporter;
  ReadOutcome outcome = read(list, path, reporter);
  handles.AbortIfLeft();
  if (!outcome.opened) std::abort();      // the file was just written
  if (!outcome.status.ok()) std::abort();  // nothing in the file can end the run
  std::size_t lines = 1;
  for (std::size_t i = 0; i < size; ++i) lines += data[i] == '\n';
  if (ReleaseAreaList(list, size) > lines) std::abort();
}

}  // namespace quarvel::fuzz

#endif  // QUARVEL_FUZZ_FUZZ_SUPPORT_H_
