#include "screen/alloc_notify.h"

#include <cstdlib>
#include <new>

#include "screen/display.h"
#include "screen/text_screen.h"

namespace quarvel {

void OutOfMemoryNotice() {
  // Showing the last frame may itself need memory; if that fails too, the
  // new-handler brings us back here, and then we only leave.
  static bool noticeShown = false;
  if (noticeShown) std::_Exit(254);
  noticeShown = true;
  ClearScreen();
  SetCursor(3, 1);
  PutText(0, 0, 7, "Out of memory..");
  EmitLine("Out of memory..");
  PresentFinalFrame();
  std::_Exit(254);
}

void* AllocOrNotify(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) OutOfMemoryNotice();
  return block;
}

void* AllocZeroedOrNotify(std::size_t count, std::size_t size) {
  void* block = std::calloc(count == 0 ? 1 : count, size == 0 ? 1 : size);
  if (block == nullptr) OutOfMemoryNotice();
  return block;
}


}  // namespace quarvel
