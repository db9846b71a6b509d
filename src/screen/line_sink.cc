// SPDX-License-Identifier: MIT
#include "screen/line_sink.h"

#include <cstddef>

#include "platform/terminal.h"

namespace quarvel {

void StandardOutputLines::Line(std::string_view text) {
  // Built in a fixed buffer and written piecewise: this runs on the way out
  // of an exhausted heap too.
  char buffer[4096];
  std::size_t used = 0;
  auto flush = [&]() {
    platform::WriteAllToFd(platform::kStandardOutput, std::string_view(buffer, used));
    used = 0;
  };
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (used == sizeof buffer) flush();
    buffer[used++] = (byte < 0x20 || byte == 0x7F) ? '?' : c;
  }
  if (used == sizeof buffer) flush();
  buffer[used++] = '\n';
  flush();
}

}  // namespace quarvel
