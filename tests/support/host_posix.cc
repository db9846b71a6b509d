// SPDX-License-Identifier: MIT
#include "support/host.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace quarvel::testing {

// Answers the tests' questions about the system with plain POSIX calls, and holds files open
// through HeldFile. The constructor turns a Hold into one descriptor, or -1 when the open or the
// lock fails; Append and the destructor work on that descriptor. The CanOpen probes open a file
// and close it again at once.
bool HostIsWindows() { return false; }

bool RunningAsRoot() { return geteuid() == 0; }

long long CurrentProcessId() { return static_cast<long long>(getpid()); }

std::size_t OpenHandleCount() {
  std::size_t count = 0;
  // F_GETFD fails on a number that is not open, so each open descriptor below 4096 adds 1.
  for (int fd = 0; fd < 4096; ++fd) count += fcntl(fd, F_GETFD) != -1;
  return count;
}

std::string SelfPath() {
  char path[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length.
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "";
  return std::string(path, static_cast<std::size_t>(length));
}

FileStatus StatusOf(const std::string& path) {
  FileStatus status;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return status;
  status.exists = true;
  status.isRegular = S_ISREG(st.st_mode);
  status.isDirectory = S_ISDIR(st.st_mode);
  status.mode = st.st_mode;
  // The cast comes first so that the product is 64 bits wide: 2 s and 5 ns give 2000000005.
  status.mtimeNanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  status.ctimeNanoseconds = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return status;
}

bool MakeFifo(const std::string& path) { return mkfifo(path.c_str(), 0644) == 0; }

HeldFile::HeldFile(const std::string& path, Hold hold) {
  int fd = -1;
  switch (hold) {
    case Hold::kLikeARun:
      fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
      // LOCK_NB makes a file locked by another opener fail at once instead of blocking the test.
      if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        fd = -1;
      }
      break;
    case Hold::kWritingSharingAll:
    case Hold::kWritingSharingReads:
      fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      break;
    case Hold::kReadingSharingAll:
      fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      break;
    case Hold::kWritingLocked: {
      // A write lock needs a descriptor open for writing.
      fd = open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
      struct flock lock = {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      lock.l_start = 0;
      lock.l_len = 1;
      // This lock belongs to the process, which loses it on closing any descriptor of the file:
      // calling CanOpenToRead on the path from the same process ends it.
      if (fd >= 0 && fcntl(fd, F_SETLK, &lock) != 0) {
        close(fd);
        fd = -1;
      }
      break;
    }
    case Hold::kReadingSharingReads:
    case Hold::kExclusive:
      break;  // POSIX has no sharing modes
  }
  handle_ = fd;
}

HeldFile::~HeldFile() {
  if (handle_ != -1) close(static_cast<int>(handle_));
}

bool HeldFile::Append(const std::vector<std::uint8_t>& bytes) {
  if (handle_ == -1) return false;
  return write(static_cast<int>(handle_), bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

bool CanOpenToRead(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool CanOpenToWrite(const std::string& path) {
  // Without O_CREAT and O_TRUNC the probe neither makes a missing file nor empties an existing
  // one.
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

}  // namespace quarvel::testing
