#include "jam/jam_crc.h"

#include <zlib.h>

#include <algorithm>

namespace quarvel {

void JamCrc::Update(const std::uint8_t* data, std::size_t size) {
  // Lowered through a small block: the CRC is of the text with A-Z lowered,
  // and the text itself stays as read.
  std::uint8_t lowered[256];
  while (size != 0) {
    std::size_t n = std::min(size, sizeof lowered);
    for (std::size_t i = 0; i < n; ++i) {
      std::uint8_t c = data[i];
      lowered[i] = (c >= 'A' && c <= 'Z') ? static_cast<std::uint8_t>(c + ('a' - 'A')) : c;
    }
    common_ = static_cast<std::uint32_t>(crc32(common_, lowered, static_cast<uInt>(n)));
    data += n;
    size -= n;
  }
}

std::uint32_t JamCrc32(const std::uint8_t* data, std::size_t size) {
  JamCrc crc;
  crc.Update(data, size);
  return crc.value();
}

}  // namespace quarvel
