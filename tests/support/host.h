// SPDX-License-Identifier: MIT
// What the tests need of the system they run on, beyond the program's own
// platform layer: which system it is, the test binary's own path, an
// entry's status as the system keeps it, FIFOs, and files held open the way
// other programs hold them. One implementation per system (host_posix.cc,
// host_win32.cc); tests that cannot run on one say so and skip.
#ifndef QUARVEL_TESTS_SUPPORT_HOST_H_
#define QUARVEL_TESTS_SUPPORT_HOST_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quarvel::testing {

// True when the tests run on Windows (or under Wine).
bool HostIsWindows();

// True when the tests run with the rights of the superuser (POSIX root), for
// whom no permission bit keeps a file out. Never on Windows.
bool RunningAsRoot();

// The path of the running test binary.
std::string SelfPath();

// The process id of the running test binary.
long long CurrentProcessId();

// How many files (POSIX: descriptors; Windows: handles of any kind) the
// running test binary has open, for the tests that a call leaves none open.
std::size_t OpenHandleCount();

struct FileStatus {
  bool exists = false;
  bool isRegular = false;
  bool isDirectory = false;
  std::uint32_t mode = 0;             // POSIX: st_mode; Windows: the file attributes
  std::int64_t mtimeNanoseconds = 0;  // the last write of the data
  std::int64_t ctimeNanoseconds = 0;  // the last change of data or metadata
};

// The status of the entry `path` itself (a link is not followed).
FileStatus StatusOf(const std::string& path);

// Makes a FIFO at `path`. False on failure, and always on Windows, which has
// no FIFOs in its file system.
bool MakeFifo(const std::string& path);

// The ways another program can hold a file open.
enum class Hold {
  // As a run holds its log. POSIX: open for appending with an exclusive
  // flock; Windows: append access, sharing reading only.
  kLikeARun,
  // A tosser writing the file and letting everybody else read and write.
  kWritingSharingAll,
  // A tosser writing the file that lets others read but not write it
  // (Windows: sharing reading only; POSIX: a plain write open).
  kWritingSharingReads,
  // A reader that lets everybody else read and write (a log viewer).
  kReadingSharingAll,
  // A reader that lets others read but keeps writers out. Windows only.
  kReadingSharingReads,
  // A program that lets nobody else open the file at all. Windows only.
  kExclusive,
  // A tosser at work on a JAM area that locks as JAM asks: the file open for
  // reading and appending, shared for all, with the lock on byte 0 held
  // (POSIX: fcntl F_SETLK F_WRLCK, the process lock CrashMail takes;
  // Windows: an exclusive LockFileEx).
  kWritingLocked,
};

// A file held open as `hold` says until the object goes. The file must
// exist, except for kLikeARun, which creates it.
class HeldFile {
 public:
  HeldFile(const std::string& path, Hold hold);
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  // False when the file could not be held so, or the system has no such
  // way of holding a file.
  bool held() const { return handle_ != -1; }

  // Appends `bytes` through the held file (a writing hold). False on failure.
  bool Append(const std::vector<std::uint8_t>& bytes);

  // The open file (a descriptor on POSIX, a HANDLE on Windows), -1 when not
  // held; it stays owned by the object.
  std::intptr_t handle() const { return handle_; }

 private:
  std::intptr_t handle_ = -1;
};

// Whether some other opener could open `path` right now to read it or to
// write it, as a viewer or a second writer would (Windows sharing; on POSIX
// always, when the file exists and permits it).
bool CanOpenToRead(const std::string& path);
bool CanOpenToWrite(const std::string& path);

}  // namespace quarvel::testing

#endif  // QUARVEL_TESTS_SUPPORT_HOST_H_
