// SPDX-License-Identifier: MIT
// A text inside a fixed-size record ends at its first zero byte, or with the
// record when it has none: a full-length name in a DOS configuration record
// has no room for its zero, and the bytes after the record are not its.
#include "util/record_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace quarvel {
namespace {

TEST(RecordTextTest, EndsAtTheZeroOrWithTheRecord) {
  struct Case {
    const char* name;
    std::string record;
    std::size_t size;  // of the record, within `record`'s bytes
    std::size_t offset;
    std::string text;
  };
  const Case cases[] = {
      {"zero-terminated", std::string("\x05TAG\0junk", 9), 9, 1, "TAG"},
      {"empty at once", std::string("\0ABC", 4), 4, 0, ""},
      {"fills the record", "ABCDEF", 6, 2, "CDEF"},
      // The byte after the record is not read even when it is no zero.
      {"bytes beyond the record", "ABCDEFGH", 6, 0, "ABCDEF"},
      {"at the last byte", "ABCDEFGH", 6, 5, "F"},
      {"at the end", "ABCDEFGH", 6, 6, ""},
      {"high bytes kept", std::string("\x8E\x99\xFF\0", 4), 4, 0, "\x8E\x99\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.record.data());
    EXPECT_EQ(RecordText(bytes, c.size, c.offset), c.text);
  }
}

}  // namespace
}  // namespace quarvel
