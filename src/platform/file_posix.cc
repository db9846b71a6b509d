// SPDX-License-Identifier: MIT
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/terminal.h"

namespace quarvel::platform {

namespace {

bool AsciiEqualIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// The descriptor a handle carries.
int Fd(FileHandle file) { return static_cast<int>(file); }

}  // namespace

std::string ResolveNameCase(const std::string& path) {
  struct stat st;
  if (path.empty() || lstat(path.c_str(), &st) == 0) return path;
  if (errno != ENOENT) return path;

  std::string::size_type slash = path.rfind('/');
  std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return path;

  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return path;
  std::vector<std::string> matches;
  while (struct dirent* entry = readdir(dir)) {
    std::string candidate = entry->d_name;
    if (AsciiEqualIgnoringCase(candidate, name)) matches.push_back(candidate);
  }
  closedir(dir);
  if (matches.empty()) return path;
  std::string first = *std::min_element(matches.begin(), matches.end());
  return slash == std::string::npos ? first : path.substr(0, slash + 1) + first;
}

FileHandle OpenForReading(const std::string& path) {
  if (path.empty()) return kNoFile;
  // O_NONBLOCK keeps a FIFO from blocking the open; it is cleared again for a
  // regular file, the only kind that is read. The name as given is tried
  // first: a check opens a few files an area, each a system call more when
  // its name is looked up before it is opened.
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  int fd = open(path.c_str(), kFlags);
  if (fd < 0 && errno == ENOENT) {
    std::string name = ResolveNameCase(path);
    if (name != path) fd = open(name.c_str(), kFlags);
  }
  if (fd < 0) return kNoFile;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return kNoFile;
  }
  // Of the flags F_SETFL changes, O_NONBLOCK is the only one set.
  fcntl(fd, F_SETFL, 0);
  return fd;
}

namespace {

// Repeats `readSome(done)` (a read of the bytes from `done` on) until `count`
// bytes have arrived or the file ends. Returns the bytes read, or -1.
template <typename ReadSome>
long long ReadFully(std::size_t count, ReadSome readSome) {
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = readSome(done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long long>(done);
}

}  // namespace

long long ReadFile(FileHandle file, void* buffer, std::size_t count) {
  if (file < 0) return -1;
  char* out = static_cast<char*>(buffer);
  return ReadFully(count, [&](std::size_t done) { return read(Fd(file), out + done, count - done); });
}

long long ReadFileAt(FileHandle file, std::uint64_t offset, void* buffer, std::size_t count) {
  if (file < 0 || offset > static_cast<std::uint64_t>(INT64_MAX) - count) return -1;
  char* out = static_cast<char*>(buffer);
  return ReadFully(count, [&](std::size_t done) {
    return pread(Fd(file), out + done, count - done, static_cast<off_t>(offset + done));
  });
}

long long SeekFile(FileHandle file, std::uint64_t offset) {
  if (file < 0 || offset > static_cast<std::uint64_t>(INT64_MAX)) return -1;
  off_t position = lseek(Fd(file), static_cast<off_t>(offset), SEEK_SET);
  return position < 0 ? -1 : static_cast<long long>(position);
}

long long FilePosition(FileHandle file) {
  if (file < 0) return -1;
  off_t position = lseek(Fd(file), 0, SEEK_CUR);
  return position < 0 ? -1 : static_cast<long long>(position);
}

long long FileLength(FileHandle file) {
  struct stat st;
  if (file < 0 || fstat(Fd(file), &st) != 0) return -1;
  return static_cast<long long>(st.st_size);
}

long long FileSizeByName(const std::string& path) {
  if (path.empty()) return -1;
  // The name as given first, as in OpenForReading; another spelling only
  // when nothing is there.
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return -1;
    std::string name = ResolveNameCase(path);
    if (name == path || stat(name.c_str(), &st) != 0) return -1;
  }
  if (!S_ISREG(st.st_mode)) return -1;
  return static_cast<long long>(st.st_size);
}

void CloseFile(FileHandle file) {
  if (file >= 0) close(Fd(file));
}

bool IdentifyFile(FileHandle file, FileIdentity* identity) {
  struct stat st;
  if (file < 0 || fstat(Fd(file), &st) != 0) return false;
  identity->volume = static_cast<std::uint64_t>(st.st_dev);
  identity->file = static_cast<std::uint64_t>(st.st_ino);
  return true;
}

FileHandle OpenForAppendLocked(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) return kNoFile;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return kNoFile;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

bool WriteFile(FileHandle file, const void* data, std::size_t count) {
  if (file < 0) return false;
  return WriteAllToFd(Fd(file), std::string_view(static_cast<const char*>(data), count));
}

FileHandle CreateFileBeside(const std::string& path, std::string* tempPath, std::string* error) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    *error = std::strerror(EISDIR);
    return kNoFile;
  }
  std::string::size_type slash = path.rfind('/');
  std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string pattern = directory + ".quarvel-XXXXXX";
  int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    *error = std::strerror(errno);
    return kNoFile;
  }
  // mkostemp makes the file private; a report is as readable as any new file.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  *tempPath = pattern;
  return fd;
}

bool ReplaceFile(const std::string& from, const std::string& to, std::string* error) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  *error = std::strerror(errno);
  return false;
}

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

}  // namespace quarvel::platform
