// SPDX-License-Identifier: MIT
// A writer of Squish bases for tests, fuzz seeds and benchmarks: every
// field at its offset, the chains linked and the index filled as a sound
// writer leaves them, so that a test can then damage exactly the bytes its
// fault is about (with PutFixed32At and the other helpers of the JAM
// writer).
#ifndef QUARVEL_SQUISH_WRITER_SQUISH_BASE_BUILDER_H_
#define QUARVEL_SQUISH_WRITER_SQUISH_BASE_BUILDER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jam_writer/jam_base_builder.h"

namespace quarvel::testing {

// One frame of a base: a message (in the message chain) or a free frame.
struct SquishFrameParts {
  bool free = false;
  std::string from = "Test Sysop";
  std::string to = "All";
  std::string subject = "Test";
  std::uint32_t attr = 0x00020000u;  // MSGUID
  std::optional<std::uint32_t> umsgid;  // default: the message's number
  std::string control = "\x01MSGID: 2:5020/999 12345678";
  std::string text = "Hello\r";
  std::uint32_t slack = 0;  // frame bytes beyond the message (for a free frame: its length)
  std::uint16_t frameType = 0;  // a message's type; a free frame is always of type 1
};

// Where the frames of a built base lie.
struct SquishLayout {
  std::vector<std::uint32_t> frames;    // every frame's offset, in the order they were added
  std::vector<std::uint32_t> messages;  // the message frames' offsets, in chain order
  std::vector<std::uint32_t> freeFrames;
};

class SquishBaseBuilder {
 public:
  // Frames are laid out in the order they are added, from offset 256 on.
  SquishBaseBuilder& Add(SquishFrameParts frame) {
    frames_.push_back(std::move(frame));
    return *this;
  }
  SquishBaseBuilder& AddMessage(std::string to = "All", std::string text = "Hello\r") {
    SquishFrameParts frame;
    frame.to = std::move(to);
    frame.text = std::move(text);
    return Add(std::move(frame));
  }
  SquishBaseBuilder& AddFree(std::uint32_t length) {
    SquishFrameParts frame;
    frame.free = true;
    frame.slack = length;
    return Add(std::move(frame));
  }
  // The index records beyond the messages' that are blank (ofs 0, umsgid and
  // hash FFFFFFFFh), as smapi grows the index.
  SquishBaseBuilder& BlankIndexRecords(std::uint32_t count) {
    blankRecords_ = count;
    return *this;
  }

  // The two files. bytes.
  void Build(Bytes* sqd, Bytes* sqi, SquishLayout* layout = nullptr) const;
  // Writes basePath + sqdExt and sqiExt; false on failure.
  bool WriteTo(const std::string& basePath, SquishLayout* layout = nullptr, const std::string& sqdExt = ".SQD",
               const std::string& sqiExt = ".SQI") const;

 private:
  std::vector<SquishFrameParts> frames_;
  std::uint32_t blankRecords_ = 0;
};

// The bytes of a lastread file holding `umsgids`.
Bytes EncodeSquishLastreads(const std::vector<std::uint32_t>& umsgids);

}  // namespace quarvel::testing

#endif  // QUARVEL_SQUISH_WRITER_SQUISH_BASE_BUILDER_H_
