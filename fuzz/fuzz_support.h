// SPDX-License-Identifier: MIT
// What the fuzz targets share: a private directory in memory-backed storage
// for the files a target writes, an input cut into the files of an area,
// reporters that drop or hash what they are told, a check that a call left
// no file open (a fatal stop included), and the release of the areas a
// reader appended.
#ifndef QUARVEL_FUZZ_FUZZ_SUPPORT_H_
#define QUARVEL_FUZZ_FUZZ_SUPPORT_H_

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "sources/area_list.h"
#include "sources/area_readers.h"
#include "sources/source_reporter.h"
#include "jam/check_reporter.h"
#include "util/coding.h"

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

// Sums up the findings of a check without keeping them: a running hash of
// each finding's code, severity, lines and count of cases, one over all of
// them and one over the standard ones alone (those `isDeep` does not name),
// and the errors they count.
class HashingReporter : public CheckReporter {
 public:
  explicit HashingReporter(bool (*isDeep)(FindingCode)) : isDeep_(isDeep) {}
  void Found(const Finding& finding) override {
    if (finding.lines.empty()) std::abort();  // every finding is shown somehow
    std::uint64_t h = Mix(kSeed, static_cast<std::uint64_t>(finding.code));
    h = Mix(h, static_cast<std::uint64_t>(finding.severity));
    h = Mix(h, finding.msgNums.size());
    for (const std::string& line : finding.lines) {
      for (unsigned char c : line) h = Mix(h, c);
      h = Mix(h, 0x100);
    }
    all = Mix(all, h);
    if (!isDeep_(finding.code)) standard = Mix(standard, h);
    errors += ErrorCount(finding);
  }
  std::uint64_t all = kSeed;
  std::uint64_t standard = kSeed;
  std::uint64_t errors = 0;  // as the findings count them

 private:
  static constexpr std::uint64_t kSeed = 0xcbf29ce484222325ull;
  static std::uint64_t Mix(std::uint64_t h, std::uint64_t value) { return (h ^ value) * 0x100000001b3ull; }
  bool (*isDeep_)(FindingCode);
};

// The bytes of one file cut from an input.
using FileBytes = std::span<const std::uint8_t>;

// An input that stands for the three files of an area: bytes 0-3 and 4-7
// are the lengths of the first two (unsigned 32-bit little-endian, each cut
// to what is left), then the first file's bytes, the second's, and the rest
// is the third. An input shorter than 8 bytes is the first file alone.
inline std::array<FileBytes, 3> SplitIntoThreeFiles(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return {FileBytes(data, size), FileBytes(), FileBytes()};
  std::size_t left = size - 8;
  const std::size_t first = std::min<std::size_t>(DecodeFixed32(data), left);
  left -= first;
  const std::size_t second = std::min<std::size_t>(DecodeFixed32(data + 4), left);
  left -= second;
  const std::uint8_t* at = data + 8;
  return {FileBytes(at, first), FileBytes(at + first, second), FileBytes(at + first + second, left)};
}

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

inline void WriteWholeFile(const std::string& path, FileBytes bytes) { WriteWholeFile(path, bytes.data(), bytes.size()); }

// The JAM area `base` made of an input cut as SplitIntoThreeFiles cuts it:
// .JHR, .JDX and .JDT. A check reads nothing of .JDT but its size, so its
// first bytes (up to 32 records and a bit) serve as the lastread file .JLR.
struct JamFiles {
  FileBytes jhr, jdx, jdt;
};
inline JamFiles WriteJamArea(const std::string& base, const std::uint8_t* data, std::size_t size) {
  const auto [jhr, jdx, jdt] = SplitIntoThreeFiles(data, size);
  WriteWholeFile(base + ".JHR", jhr);
  WriteWholeFile(base + ".JDX", jdx);
  WriteWholeFile(base + ".JDT", jdt);
  WriteWholeFile(base + ".JLR", jdt.first(std::min<std::size_t>(jdt.size(), 32 * 16 + 15)));
  return JamFiles{jhr, jdx, jdt};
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
