// SPDX-License-Identifier: MIT
// A ByteSink that writes a new file from its start through a buffer of its
// own: the mended .JHR is written in pieces of a megabyte, not one header
// at a time.
#ifndef QUARVEL_REPAIR_FILE_SINK_H_
#define QUARVEL_REPAIR_FILE_SINK_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file.h"
#include "repair/byte_sink.h"

namespace quarvel::repair {

class FileSink : public ByteSink {
 public:
  // Writes to `file` (open for writing, empty) from offset 0; the file stays
  // the caller's.
  explicit FileSink(platform::FileHandle file);
  bool Write(const std::uint8_t* data, std::size_t size) override;
  // Writes what is buffered and syncs the file; false with the reason in
  // error() when a write or the sync failed now or before.
  bool Finish();
  const std::string& error() const { return error_; }

 private:
  bool Flush();

  platform::FileHandle file_;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t written_ = 0;  // bytes in the file before the buffer's first
  std::string error_;
};

}  // namespace quarvel::repair

#endif  // QUARVEL_REPAIR_FILE_SINK_H_
