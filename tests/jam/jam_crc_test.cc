// SPDX-License-Identifier: MIT
#include "jam/jam_crc.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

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

}  // namespace
}  // namespace quarvel::testing
