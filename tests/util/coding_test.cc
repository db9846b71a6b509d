// SPDX-License-Identifier: MIT
// Little-endian decoding: the first byte is the lowest, every byte counts
// whole (no sign spreads from a byte of 80h or more), and the bytes may lie
// at any address.
#include "util/coding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace quarvel {
namespace {

// Runs the 16, 32 and 64 bit decoders over the same bytes, so that each input checks all three
// widths. The expected values are written out by hand in the first two tests and assembled byte by
// byte in the last.
TEST(CodingTest, FirstByteIsLowest) {
  const std::uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
  EXPECT_EQ(DecodeFixed16(bytes), 0x0201u);
  EXPECT_EQ(DecodeFixed32(bytes), 0x04030201u);
  EXPECT_EQ(DecodeFixed64(bytes), 0x0807060504030201ull);
}

TEST(CodingTest, HighBytesCountWhole) {
  struct Case {
    std::uint8_t bytes[8];
    std::uint16_t fixed16;
    std::uint32_t fixed32;
    std::uint64_t fixed64;
  };
  // The second row shows a spreading sign: 80h as the lowest byte must give 0x0080, where sign
  // extension would give 0xFF80.
  const Case cases[] = {
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFF, 0xFFFFFFFFu, 0xFFFFFFFFFFFFFFFFull},
      {{0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 0x0080, 0x00000080u, 0x80ull},
      {{0x00, 0x80, 0x00, 0x80, 0x00, 0x00, 0x00, 0x80}, 0x8000, 0x80008000u, 0x8000000080008000ull},
      {{0x4A, 0x41, 0x4D, 0x00, 0xFE, 0x00, 0x00, 0x01}, 0x414A, 0x004D414Au, 0x010000FE004D414Aull},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeFixed16(c.bytes), c.fixed16);
    EXPECT_EQ(DecodeFixed32(c.bytes), c.fixed32);
    EXPECT_EQ(DecodeFixed64(c.bytes), c.fixed64);
  }
}

TEST(CodingTest, AnyAddressWillDo) {
  std::vector<std::uint8_t> buffer(24);
  for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<std::uint8_t>(0xF0 + i);
  // Eight starts in a row cover every alignment of an eight-byte value. They reach index 14 at
  // most, so the bytes read are F0h to FEh, all with the top bit set.
  for (std::size_t at = 0; at < 8; ++at) {
    SCOPED_TRACE(at);
    std::uint64_t expected = 0;
    // Going from the highest byte down leaves the first one lowest: at 0 the result is
    // 0xF7F6F5F4F3F2F1F0.
    for (std::size_t k = 8; k-- > 0;) expected = (expected << 8) | buffer[at + k];
    EXPECT_EQ(DecodeFixed64(buffer.data() + at), expected);
    EXPECT_EQ(DecodeFixed32(buffer.data() + at), static_cast<std::uint32_t>(expected));
    EXPECT_EQ(DecodeFixed16(buffer.data() + at), static_cast<std::uint16_t>(expected));
  }
}

}  // namespace
}  // namespace quarvel
