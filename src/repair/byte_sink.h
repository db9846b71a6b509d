// SPDX-License-Identifier: MIT
// Where the mended bytes of a file go: a file being written beside the
// original, or memory in a test.
#ifndef QUARVEL_REPAIR_BYTE_SINK_H_
#define QUARVEL_REPAIR_BYTE_SINK_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarvel::repair {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Appends `size` bytes; false when they could not be written (a full
  // disk): the file is then not whole and must not be used.
  virtual bool Write(const std::uint8_t* data, std::size_t size) = 0;
};

class MemorySink : public ByteSink {
 public:
  bool Write(const std::uint8_t* data, std::size_t size) override {
    bytes.insert(bytes.end(), data, data + size);
    return true;
  }
  std::vector<std::uint8_t> bytes;
};

}  // namespace quarvel::repair

#endif  // QUARVEL_REPAIR_BYTE_SINK_H_
