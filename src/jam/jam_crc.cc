// SPDX-License-Identifier: MIT
#include "jam/jam_crc.h"

#include <array>

#include "util/coding.h"

namespace quarvel {

namespace {

// The CRC is kept eight bytes at a time through eight tables ("slicing by
// eight"): the texts it is taken of are names and MSGIDs of 5 to 60 bytes,
// where a byte-at-a-time loop, each step waiting for the one before, costs
// three times as long; the deep check takes three such CRCs of every header.
using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr Tables MakeTables() {
  Tables tables{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t crc = i;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    tables[0][i] = crc;
  }
  for (std::size_t t = 1; t < 8; ++t) {
    for (std::size_t i = 0; i < 256; ++i) tables[t][i] = (tables[t - 1][i] >> 8) ^ tables[0][tables[t - 1][i] & 0xFF];
  }
  return tables;
}

constexpr Tables kTables = MakeTables();

// Each of the eight bytes in 'A'..'Z' (41h..5Ah) lowered by setting its bit
// 20h, the others as they are. Per byte: the low seven bits plus 3Fh reach
// 80h from 41h on, plus 25h from 5Bh on; neither sum carries into the next
// byte, and a byte with its own top bit set is no letter.
inline std::uint64_t LowerAsciiLetters(std::uint64_t bytes) {
  constexpr std::uint64_t kLowSeven = 0x7F7F7F7F7F7F7F7Full;
  constexpr std::uint64_t kTop = 0x8080808080808080ull;
  const std::uint64_t low = bytes & kLowSeven;
  const std::uint64_t fromA = low + 0x3F3F3F3F3F3F3F3Full;
  const std::uint64_t pastZ = low + 0x2525252525252525ull;
  const std::uint64_t letters = fromA & ~pastZ & ~bytes & kTop;
  return bytes | (letters >> 2);
}

inline std::uint8_t LowerAsciiLetter(std::uint8_t c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<std::uint8_t>(c + ('a' - 'A')) : c;
}

// The CRC from `crc` on over `size` bytes at `data`.
inline std::uint32_t Crc(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
  for (; size >= 8; data += 8, size -= 8) {
    const std::uint64_t word = LowerAsciiLetters(DecodeFixed64(data)) ^ crc;
    // Paired, so that the sum of the lookups waits on three steps, not seven.
    crc = ((kTables[7][word & 0xFF] ^ kTables[6][(word >> 8) & 0xFF]) ^
           (kTables[5][(word >> 16) & 0xFF] ^ kTables[4][(word >> 24) & 0xFF])) ^
          ((kTables[3][(word >> 32) & 0xFF] ^ kTables[2][(word >> 40) & 0xFF]) ^
           (kTables[1][(word >> 48) & 0xFF] ^ kTables[0][word >> 56]));
  }
  // Names end anywhere in a word: four of the last bytes at once as well.
  if (size >= 4) {
    const std::uint32_t word = static_cast<std::uint32_t>(LowerAsciiLetters(DecodeFixed32(data))) ^ crc;
    crc = (kTables[3][word & 0xFF] ^ kTables[2][(word >> 8) & 0xFF]) ^
          (kTables[1][(word >> 16) & 0xFF] ^ kTables[0][word >> 24]);
    data += 4;
    size -= 4;
  }
  for (; size != 0; ++data, --size) crc = (crc >> 8) ^ kTables[0][(crc ^ LowerAsciiLetter(*data)) & 0xFF];
  return crc;
}

}  // namespace

void JamCrc::Update(const std::uint8_t* data, std::size_t size) { register_ = Crc(register_, data, size); }

std::uint32_t JamCrc32(const std::uint8_t* data, std::size_t size) { return Crc(0xFFFFFFFFu, data, size); }

void JamCrc32OfThree(const std::uint8_t* const data[3], const std::size_t sizes[3], std::uint32_t crcs[3]) {
  for (int i = 0; i < 3; ++i) crcs[i] = Crc(0xFFFFFFFFu, data[i], sizes[i]);
}

}  // namespace quarvel
