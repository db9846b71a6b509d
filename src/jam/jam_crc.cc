// SPDX-License-Identifier: MIT
#include "jam/jam_crc.h"

#include <array>

#include "util/coding.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUARVEL_JAM_CRC_CLMUL 1
#include <immintrin.h>
#endif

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

// The CRC from `crc` on over `size` bytes at `data`, by the tables.
inline std::uint32_t TableCrc(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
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

#ifdef QUARVEL_JAM_CRC_CLMUL

// With PCLMULQDQ the CRC of eight bytes is two carry-less multiplications
// (a Barrett reduction) instead of eight table lookups, the last one to
// seven bytes of a text are one more such step instead of a byte at a time,
// and the letters are lowered by byte-wise compares. In the bit order of
// this CRC (lowest bit = highest power of x) a 64-bit word X stands for a
// polynomial of degree below 64; a step gives X * x^32 mod P. Its quotient
// is X + (X * m) / x^64, m being x^96 / P without its x^64
// (B4E5B025F7011640h: bit-reversed and moved up by the one place a
// carry-less product of bit-reversed factors lacks); the remainder is the
// low 32 powers of the quotient times P (1DB710641h, moved likewise).
#define QUARVEL_CLMUL_TARGET __attribute__((target("pclmul,ssse3,avx")))

struct ClmulConstants {
  __m128i reduce = _mm_set_epi64x(0x1DB710641ll, static_cast<long long>(0xB4E5B025F7011640ull));
  // The remainder's four bytes (bytes 8-11 of the product) to the bottom,
  // the rest zero, so that it is a CRC to go on from.
  __m128i remainder = _mm_set_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 11, 10, 9, 8);
  // Bytes 41h..5Ah moved to -128..-103 by adding 3Fh; letters are those
  // below -102.
  __m128i toLetters = _mm_set1_epi8(0x3F);
  __m128i pastZ = _mm_set1_epi8(-102);
  __m128i lowerBit = _mm_set1_epi8(0x20);
};

QUARVEL_CLMUL_TARGET inline __m128i LowerLetters(const ClmulConstants& k, __m128i bytes) {
  const __m128i letters = _mm_cmpgt_epi8(k.pastZ, _mm_add_epi8(bytes, k.toLetters));
  return _mm_or_si128(bytes, _mm_and_si128(letters, k.lowerBit));
}

// One step: `x` (the low 64 bits) times x^32 mod P, in the low 32 bits.
QUARVEL_CLMUL_TARGET inline __m128i Reduce(const ClmulConstants& k, __m128i x) {
  const __m128i quotient = _mm_xor_si128(x, _mm_clmulepi64_si128(x, k.reduce, 0x00));
  return _mm_shuffle_epi8(_mm_clmulepi64_si128(quotient, k.reduce, 0x10), k.remainder);
}

// The first `size` (1 to 7) bytes at `data` in the low bytes of a word,
// reading none past them: two loads that may overlap.
inline std::uint64_t LoadShort(const std::uint8_t* data, std::size_t size) {
  if (size >= 4) {
    return DecodeFixed32(data) | (static_cast<std::uint64_t>(DecodeFixed32(data + size - 4)) << (8 * (size - 4)));
  }
  if (size >= 2) {
    return DecodeFixed16(data) | (static_cast<std::uint64_t>(DecodeFixed16(data + size - 2)) << (8 * (size - 2)));
  }
  return data[0];
}

QUARVEL_CLMUL_TARGET inline std::uint32_t ClmulCrcWith(const ClmulConstants& k, std::uint32_t crc,
                                                       const std::uint8_t* data, std::size_t size) {
  const std::uint8_t* const start = data;
  __m128i state = _mm_cvtsi32_si128(static_cast<int>(crc));
  for (; size >= 8; data += 8, size -= 8) {
    const __m128i word = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(data));
    state = Reduce(k, _mm_xor_si128(LowerLetters(k, word), state));
  }
  crc = static_cast<std::uint32_t>(_mm_cvtsi128_si32(state));
  if (size == 0) return crc;
  // The tail of n bytes: the last eight bytes of a longer text shifted
  // down, else the text itself. Its n bytes, with the part of the CRC they
  // meet, placed at the top of a word make the step of n bytes; the CRC's
  // bytes beyond the n (when n < 4) move down by n bytes untouched.
  const std::uint64_t tail = data - start >= 8 ? DecodeFixed64(data + size - 8) >> (8 * (8 - size))
                                               : LoadShort(data, size);
  const unsigned bits = static_cast<unsigned>(8 * size);
  const __m128i lowered = LowerLetters(k, _mm_cvtsi64_si128(static_cast<long long>(tail)));
  const std::uint64_t met = (static_cast<std::uint64_t>(_mm_cvtsi128_si64(lowered)) ^ crc) &
                            ((std::uint64_t{1} << bits) - 1);
  const __m128i step = Reduce(k, _mm_cvtsi64_si128(static_cast<long long>(met << (64 - bits))));
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(step)) ^
         static_cast<std::uint32_t>(static_cast<std::uint64_t>(crc) >> bits);
}

QUARVEL_CLMUL_TARGET std::uint32_t ClmulCrc(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
  const ClmulConstants k;
  return ClmulCrcWith(k, crc, data, size);
}

QUARVEL_CLMUL_TARGET void ClmulCrcOfThree(const std::uint8_t* const data[3], const std::size_t sizes[3],
                                          std::uint32_t crcs[3]) {
  const ClmulConstants k;
  for (int i = 0; i < 3; ++i) crcs[i] = ClmulCrcWith(k, 0xFFFFFFFFu, data[i], sizes[i]);
}

bool CpuHasClmul() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("pclmul") != 0 && __builtin_cpu_supports("ssse3") != 0 &&
         __builtin_cpu_supports("avx") != 0;
}

const bool kHaveClmul = CpuHasClmul();

inline std::uint32_t Crc(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
  return kHaveClmul ? ClmulCrc(crc, data, size) : TableCrc(crc, data, size);
}

#else

inline std::uint32_t Crc(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
  return TableCrc(crc, data, size);
}

#endif

}  // namespace

void JamCrc::Update(const std::uint8_t* data, std::size_t size) { register_ = Crc(register_, data, size); }

std::uint32_t JamCrc32(const std::uint8_t* data, std::size_t size) { return Crc(0xFFFFFFFFu, data, size); }

void JamCrc32OfThree(const std::uint8_t* const data[3], const std::size_t sizes[3], std::uint32_t crcs[3]) {
#ifdef QUARVEL_JAM_CRC_CLMUL
  if (kHaveClmul) return ClmulCrcOfThree(data, sizes, crcs);
#endif
  for (int i = 0; i < 3; ++i) crcs[i] = Crc(0xFFFFFFFFu, data[i], sizes[i]);
}

namespace jam_crc_detail {

std::uint32_t ByTables(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
  return TableCrc(crc, data, size);
}

bool ByCarrylessMultiply(std::uint32_t crc, const std::uint8_t* data, std::size_t size, std::uint32_t* out) {
#ifdef QUARVEL_JAM_CRC_CLMUL
  if (!kHaveClmul) return false;
  *out = ClmulCrc(crc, data, size);
  return true;
#else
  (void)crc;
  (void)data;
  (void)size;
  (void)out;
  return false;
#endif
}

}  // namespace jam_crc_detail

}  // namespace quarvel
