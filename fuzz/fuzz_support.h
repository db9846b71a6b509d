// What the fuzz targets share: a private directory in memory-backed storage
// for the files a target writes, fatal stops turned into an exception so
// that one input's stop does not end the fuzzer, and the cleanup a stop
// needs (it leaves the file handles of the area open, as the real program
// leaves them to the end of the process).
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

#include "areas/area_list.h"
#include "driver/fatal_stop.h"
#include "screen/video_state.h"

namespace quarvel::fuzz {

struct FatalStopped {
  std::string text;
};

[[noreturn]] inline void ThrowOnFatalStop(std::string_view text) { throw FatalStopped{std::string(text)}; }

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

// The screen and the fatal hook, once per process: nothing is shown, no log
// is open, every message goes only into the cell array.
inline void SetUpProgramState() {
  InitVideoWithSize(25, 80);
  SetFatalHookForTesting(ThrowOnFatalStop);
}

// File handles opened during one call that a fatal stop left open. Made
// before the call, it notes which of the next few handle numbers are free;
// CloseNew closes those of them that are open now.
class NewHandles {
 public:
  NewHandles() {
    for (int i = 0; i < kWatched; ++i) wasOpen_[i] = fcntl(kFirst + i, F_GETFD) != -1;
  }
  void CloseNew() const {
    for (int i = 0; i < kWatched; ++i) {
      if (!wasOpen_[i] && fcntl(kFirst + i, F_GETFD) != -1) close(kFirst + i);
    }
  }

 private:
  static constexpr int kFirst = 3;
  static constexpr int kWatched = 64;
  bool wasOpen_[kWatched];
};

// Entries of an area list live to the end of the process in the program;
// the fuzzer releases them after every input.
inline std::size_t ReleaseAreaList(AreaList& list, std::size_t maxText) {
  std::size_t count = 0;
  for (AreaEntry* entry = list.head; entry != nullptr;) {
    AreaEntry* next = entry->next;
    // A configuration record is a fixed number of bytes; a text longer than
    // the record was read from outside it.
    if (entry->tag.size() > maxText || entry->path.size() > maxText) std::abort();
    delete entry;
    entry = next;
    ++count;
  }
  list = AreaList{};
  return count;
}

}  // namespace quarvel::fuzz

#endif  // QUARVEL_FUZZ_FUZZ_SUPPORT_H_
