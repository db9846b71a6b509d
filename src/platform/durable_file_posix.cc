// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/durable_file.h"
#include "platform/test_disk.h"

namespace quarvel::platform {

namespace {

// Changes files through direct POSIX calls, with Fail turning errno into the caller's message; it
// must run before another call can replace errno. Both openers go through OpenRegularFile, which
// turns away devices, pipes and directories. After WriteFileAt or SetFileLength, SyncFile is
// needed for the contents and SyncDirectory for the name of a new file.
bool Fail(std::string* error) {
  *error = std::strerror(errno);
  return false;
}

FileHandle OpenRegularFile(const std::string& path, int flags, std::string* error) {
  // The mode matters only with O_CREAT, and the umask still narrows it. O_NOCTTY keeps a terminal
  // opened by mistake from becoming the controlling one.
  int fd = open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    Fail(error);
    return kNoFile;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = "not a regular file";
    close(fd);
    return kNoFile;
  }
  return fd;
}

}  // namespace

FileHandle OpenForUpdate(const std::string& path, std::string* error) {
  return OpenRegularFile(ResolveNameCase(path), O_RDWR, error);
}

FileHandle CreateForWriting(const std::string& path, std::string* error) {
  return OpenRegularFile(path, O_RDWR | O_CREAT | O_TRUNC, error);
}

bool WriteFileAt(FileHandle file, std::uint64_t offset, const void* data, std::size_t count, std::string* error) {
  const char* p = static_cast<const char*>(data);
  // A smaller answer is handled as a full disk: of 100 bytes with 60 taken, 60 are written and
  // then ENOSPC is reported.
  const std::size_t taken = BytesTheDiskTakes(file, offset, count);
  const bool full = taken < count;
  count = taken;
  while (count > 0) {
    ssize_t n = pwrite(static_cast<int>(file), p, count, static_cast<off_t>(offset));
    // An interrupted call wrote nothing, so the same piece is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(error);
    // Without this exit, a write that makes no progress would loop forever.
    if (n == 0) {
      *error = std::strerror(ENOSPC);
      return false;
    }
    p += n;
    offset += static_cast<std::uint64_t>(n);
    count -= static_cast<std::size_t>(n);
  }
  if (full) {
    *error = std::strerror(ENOSPC);
    return false;
  }
  return true;
}

bool SetFileLength(FileHandle file, std::uint64_t length, std::string* error) {
  if (ftruncate(static_cast<int>(file), static_cast<off_t>(length)) == 0) return true;
  return Fail(error);
}

bool SyncFile(FileHandle file, std::string* error) {
  if (fsync(static_cast<int>(file)) == 0) return true;
  return Fail(error);
}

bool RemoveEmptyDirectory(const std::string& path) { return rmdir(path.c_str()) == 0; }

bool SyncDirectory(const std::string& path, std::string* error) {
  int fd = open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Fail(error);
  bool ok = fsync(fd) == 0 || errno == EINVAL;  // a file system that cannot sync a directory
  // The message is taken before close, which may change errno.
  if (!ok) Fail(error);
  close(fd);
  return ok;
}

bool MakeDirectory(const std::string& path, std::string* error) {
  if (mkdir(path.c_str(), 0777) == 0) return true;
  struct stat st;
  // stat follows links, so a link to a directory is accepted as well.
  if (errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  return Fail(error);
}

bool PathExists(const std::string& path) {
  struct stat st;
  // lstat looks at the link itself, so a dangling link still exists.
  return lstat(path.c_str(), &st) == 0;
}

std::string DirectoryOf(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  // The slash stays, so "/x" gives "/" and not the "" that SyncDirectory takes as the current
  // directory.
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace quarvel::platform
