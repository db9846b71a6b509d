// SPDX-License-Identifier: MIT
#include "jam/jam_crc.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "jam_writer/jam_base_builder.h"

namespace quarvel::testing {
namespace {

std::uint32_t Crc(const std::string& text) {
  return quarvel::JamCrc32(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

TEST(JamCrcTest, KnownValues) {
  const struct {
    const char* text;
    std::uint32_t crc;
  } kCases[] = {{"", 0xFFFFFFFFu}, {"All", 0xC4E78E22u}, {"123456789", 0x340BC6D9u}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Crc(c.text), c.crc);
    EXPECT_EQ(testing::JamCrc32(c.text), c.crc);  // the tests' own bit-by-bit CRC agrees
  }
}

TEST(JamCrcTest, OnlyTheLettersAToZAreLowered) {
  EXPECT_EQ(Crc("ALL"), Crc("all"));
  EXPECT_EQ(Crc("All"), Crc("aLl"));
  EXPECT_EQ(Crc("ZAPHOD"), Crc("zaphod"));
  // The neighbours of A-Z and letters beyond ASCII stay as they are.
  EXPECT_NE(Crc("@"), Crc("`"));
  EXPECT_NE(Crc("["), Crc("{"));
  EXPECT_NE(Crc("\x8E"), Crc("\x84"));  // code page 437 A and a with diaeresis
  EXPECT_NE(Crc("\xC4"), Crc("\xE4"));  // the same in Latin-1
}

// The CRC takes eight bytes at a time, then four, then one, and lowers the
// letters of a word at once: every byte value, at every place of two words,
// the four after them and the tail, must give what the byte-by-byte CRC of
// the tests gives.
TEST(JamCrcTest, EveryByteAtEveryPlaceOfAWord) {
  for (int value = 0; value < 256; ++value) {
    for (std::size_t place = 0; place < 23; ++place) {
      std::string text(23, 'q');
      text[place] = static_cast<char>(value);
      // Neighbours that are letters themselves, upper and lower case.
      if (place > 0) text[place - 1] = 'Z';
      if (place + 1 < text.size()) text[place + 1] = 'a';
      ASSERT_EQ(Crc(text), testing::JamCrc32(text)) << "byte " << value << " at " << place;
    }
  }
}

TEST(JamCrcTest, PiecesOfAnySizeGiveTheCrcOfTheWhole) {
  std::mt19937 random(12);
  for (int round = 0; round < 40; ++round) {
    std::string text(random() % 900, '\0');
    for (char& c : text) c = static_cast<char>(random() % 256);
    std::uint32_t whole = testing::JamCrc32(text);
    EXPECT_EQ(Crc(text), whole);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    for (std::size_t split = 0; split <= text.size(); split += 1 + random() % 97) {
      JamCrc crc;
      crc.Update(bytes, split);
      crc.Update(bytes + split, 0);
      crc.Update(bytes + split, text.size() - split);
      EXPECT_EQ(crc.value(), whole) << "split at " << split;
    }
  }
}

// Three texts in one call, of lengths around every step of eight and four
// and of random lengths, empty ones too: each CRC is its own text's.
TEST(JamCrcTest, ThreeInOneCallAreEachTheirOwnTextsCrc) {
  std::mt19937 random(13);
  for (int round = 0; round < 400; ++round) {
    std::string texts[3];
    for (std::string& text : texts) {
      text.resize(round < 300 ? random() % 20 : random() % 200);
      for (char& c : text) c = static_cast<char>(random() % 256);
    }
    const std::uint8_t* data[3];
    std::size_t sizes[3];
    for (int i = 0; i < 3; ++i) {
      data[i] = reinterpret_cast<const std::uint8_t*>(texts[i].data());
      sizes[i] = texts[i].size();
    }
    std::uint32_t crcs[3];
    JamCrc32OfThree(data, sizes, crcs);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(crcs[i], testing::JamCrc32(texts[i])) << "text " << i << " of " << sizes[i] << " bytes";
    }
  }
}

// Both ways of taking the CRC, whichever this CPU uses for the others, at
// every length up to past several words and every alignment, whole and in
// two pieces, in a buffer that ends with the text (so that a read past it
// is caught under the address sanitizer).
TEST(JamCrcTest, TablesAndCarrylessMultiplyAtEveryLengthAndAlignment) {
  const std::string alphabet = std::string("AZaz@[`{QqMm09 ._\x00\x7F\x80\xC4\xE4\xFF", 23);
  std::mt19937 random(14);
  std::uint32_t unused = 0;
  const bool clmul = jam_crc_detail::ByCarrylessMultiply(0xFFFFFFFFu, nullptr, 0, &unused);
  for (std::size_t size = 0; size <= 70; ++size) {
    for (std::size_t align = 0; align < 16; ++align) {
      std::vector<std::uint8_t> buffer(align + size);
      for (std::uint8_t& byte : buffer) byte = static_cast<std::uint8_t>(alphabet[random() % alphabet.size()]);
      const std::uint8_t* text = buffer.data() + align;
      const std::uint32_t expected = testing::JamCrc32(std::string(text, text + size));
      const std::size_t split = size == 0 ? 0 : random() % (size + 1);
      SCOPED_TRACE(::testing::Message() << size << " bytes at " << align << ", split at " << split);
      EXPECT_EQ(jam_crc_detail::ByTables(0xFFFFFFFFu, text, size), expected);
      EXPECT_EQ(jam_crc_detail::ByTables(jam_crc_detail::ByTables(0xFFFFFFFFu, text, split), text + split,
                                         size - split),
                expected);
      if (!clmul) continue;
      std::uint32_t whole = 0;
      std::uint32_t first = 0;
      std::uint32_t pieces = 0;
      ASSERT_TRUE(jam_crc_detail::ByCarrylessMultiply(0xFFFFFFFFu, text, size, &whole));
      ASSERT_TRUE(jam_crc_detail::ByCarrylessMultiply(0xFFFFFFFFu, text, split, &first));
      ASSERT_TRUE(jam_crc_detail::ByCarrylessMultiply(first, text + split, size - split, &pieces));
      EXPECT_EQ(whole, expected);
      EXPECT_EQ(pieces, expected);
    }
  }
}

}  // namespace
}  // namespace quarvel::testing
