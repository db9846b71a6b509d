// SPDX-License-Identifier: MIT
// The CRC-32 that JAM keeps of names and MSGIDs: polynomial EDB88320h, start
// value FFFFFFFFh, no final inversion, over the text with the letters A-Z
// (those alone) lowered. It is the bitwise complement of the common CRC-32
// (zlib's crc32, say) of the lowered text.
#ifndef QUARVEL_JAM_JAM_CRC_H_
#define QUARVEL_JAM_JAM_CRC_H_

#include <cstddef>
#include <cstdint>

namespace quarvel {

// A JAM CRC-32 taken over bytes that come in pieces.
class JamCrc {
 public:
  // Adds `size` bytes of text; pieces may be of any size, empty ones too.
  void Update(const std::uint8_t* data, std::size_t size);
  // The JAM CRC-32 of all the bytes added; FFFFFFFFh when there were none.
  std::uint32_t value() const { return register_; }
  void Reset() { register_ = 0xFFFFFFFFu; }

 private:
  std::uint32_t register_ = 0xFFFFFFFFu;  // the CRC of the bytes so far
};

// The JAM CRC-32 of `size` bytes of text.
std::uint32_t JamCrc32(const std::uint8_t* data, std::size_t size);

// The JAM CRC-32 of each of three texts, `sizes[i]` bytes at `data[i]`, into
// `crcs[i]`: the deep check's three of every header in one call, which sets
// up the constants of the lowering once.
void JamCrc32OfThree(const std::uint8_t* const data[3], const std::size_t sizes[3], std::uint32_t crcs[3]);

// The two ways the CRC is taken, each from `crc` on, so that tests can hold
// both to the definition whichever the CPU uses: by tables (on any CPU) and
// by carry-less multiplication (x86-64 with PCLMULQDQ; false, `out` left
// as it is, where the CPU or the build has none).
namespace jam_crc_detail {
std::uint32_t ByTables(std::uint32_t crc, const std::uint8_t* data, std::size_t size);
bool ByCarrylessMultiply(std::uint32_t crc, const std::uint8_t* data, std::size_t size, std::uint32_t* out);
}  // namespace jam_crc_detail

}  // namespace quarvel

#endif  // QUARVEL_JAM_JAM_CRC_H_
