// SPDX-License-Identifier: MIT
#include "repair/mend_proof.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "jam/jam_format.h"
#include "repair/jhr_window.h"
#include "util/coding.h"
#include "util/format.h"

namespace quarvel::repair {

namespace {

// Reads a mended .JHR and .JDX back from disk and compares them with the mender's plan and the old
// .JHR. ProveMended checks the fixed header first, then takes the found headers in order, fetching
// each from its old offset and from a running offset in the new file, and last compares both file
// lengths and the index. Both ReadExactly forms copy into the given vector and count a short read
// as a failure.
bool ReadExactly(platform::FileHandle file, std::uint64_t offset, std::vector<std::uint8_t>& bytes, std::size_t count) {
  bytes.resize(count);
  return count == 0 || platform::ReadFileAt(file, offset, bytes.data(), count) == static_cast<long long>(count);
}

// The same through a window over the file: the headers are read in file
// order, mostly from the window's buffer.
bool ReadExactly(JhrWindow& file, std::uint64_t offset, std::vector<std::uint8_t>& bytes, std::size_t count) {
  // The copy matters: the window's pointer holds only until its next Get.
  const std::uint8_t* p = file.Get(offset, count);
  if (p == nullptr) return false;
  bytes.assign(p, p + count);
  return true;
}

// Whether the bytes [from, to) of the two fixed parts agree.
bool Same(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, std::size_t from, std::size_t to) {
  return std::memcmp(a.data() + from, b.data() + from, to - from) == 0;
}

}  // namespace

// Stops at the first difference, so `reason` is set just when the result is false.
bool ProveMended(const AreaMender& mender, platform::FileHandle oldJhr, platform::FileHandle mendedJhr,
                 platform::FileHandle mendedJdx, std::string* reason) {
  std::vector<std::uint8_t> oldBytes;
  std::vector<std::uint8_t> newBytes;
  if (!ReadExactly(mendedJhr, 0, newBytes, kFixedHeaderSize) || newBytes != mender.fixedHeader()) {
    *reason = "the new fixed header is not the one written";
    return false;
  }
  const std::vector<RecoveredHeader>& found = mender.found();
  // A negative length becomes 0 rather than a huge unsigned size, and every header read then
  // fails.
  JhrWindow oldWindow(oldJhr, static_cast<std::uint64_t>(std::max(platform::FileLength(oldJhr), 0ll)));
  JhrWindow newWindow(mendedJhr, static_cast<std::uint64_t>(std::max(platform::FileLength(mendedJhr), 0ll)));
  std::uint64_t end = kFixedHeaderSize;
  for (std::size_t i = 0; i < found.size(); ++i) {
    const RecoveredHeader& old = found[i];
    const MendedHeader header = mender.Mended(i);
    // Both sides are read at the mended length, so old bytes past the kept subfields are not
    // compared: with 100 bytes kept, 76 + 100 = 176 from each file.
    const std::size_t length = kMessageHeaderSize + header.subfieldLen;
    if (!ReadExactly(oldWindow, old.offset, oldBytes, length) || !ReadExactly(newWindow, end, newBytes, length)) {
      *reason = FormatMessage("the message from offset %lu cannot be read back", static_cast<unsigned long>(old.offset));
      return false;
    }
    // The new headers must follow each other without a gap: after one of 176 bytes at 1024, the
    // next is expected at 1200.
    end += length;
    // Untouched: the signature, TimesRead, the dates, Attribute and
    // Attribute2, PasswordCRC, Cost, and the subfields.
    bool same = Same(oldBytes, newBytes, 0, 4) && Same(oldBytes, newBytes, 6, 8) &&
                Same(oldBytes, newBytes, 12, 16) && Same(oldBytes, newBytes, 36, 48) &&
                Same(oldBytes, newBytes, 52, 60) && Same(oldBytes, newBytes, 68, length);
    const std::uint8_t* p = newBytes.data();
    // These ten fields fill the gaps between the ranges above (4-6, 8-12, 16-36, 48-52 and 60-68),
    // so no byte of the header goes unchecked.
    same = same && DecodeFixed16(p + kHeaderRevisionOffset) == header.revision &&
           DecodeFixed32(p + kHeaderSubfieldLenOffset) == header.subfieldLen &&
           DecodeFixed32(p + kHeaderMsgIdCrcOffset) == header.msgIdCrc &&
           DecodeFixed32(p + kHeaderReplyCrcOffset) == header.replyCrc &&
           DecodeFixed32(p + kHeaderReplyToOffset) == header.replyTo &&
           DecodeFixed32(p + kHeaderReply1stOffset) == header.reply1st &&
           DecodeFixed32(p + kHeaderReplyNextOffset) == header.replyNext &&
           DecodeFixed32(p + kHeaderMsgNumOffset) == header.msgNum &&
           DecodeFixed32(p + kHeaderTxtOffsetOffset) == header.txtOffset &&
           DecodeFixed32(p + kHeaderTxtLenOffset) == header.txtLen;
    // A text is only ever cut, never moved.
    same = same && (header.txtOffset == old.txtOffset || header.txtOffset == 0) && header.txtLen <= old.txtLen;
    // A deleted header with whole subfields keeps every byte.
    if (old.deleted() && old.chainWhole) same = same && oldBytes == newBytes;
    if (!same) {
      *reason = FormatMessage("the message from offset %lu differs from the old one",
                              static_cast<unsigned long>(old.offset));
      return false;
    }
  }
  // The loop reads no further than `end`, so bytes after the last header show up only in the
  // length.
  if (platform::FileLength(mendedJhr) != static_cast<long long>(end)) {
    *reason = "the new .JHR holds more than its headers";
    return false;
  }
  // The read covers just the index's size; a longer .JDX is caught by its length, as is a
  // non-empty one when the index is empty.
  if (!ReadExactly(mendedJdx, 0, newBytes, mender.index().size()) || newBytes != mender.index() ||
      platform::FileLength(mendedJdx) != static_cast<long long>(mender.index().size())) {
    *reason = "the new .JDX is not the one written";
    return false;
  }
  return true;
}

}  // namespace quarvel::repair
