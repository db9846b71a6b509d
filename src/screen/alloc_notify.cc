#include "screen/alloc_notify.h"

#include <cstdlib>
#include <new>

#include "screen/display.h"
#include "screen/text_screen.h"

namespace quarvel {

void ShowOutOfMemoryNotice() {
  ClearScreen();
  SetCursor(3, 1);
  PutText(0, 0, 7, "Out of memory..");
  EmitLine("Out of memory..");
  // Sending the frame builds its bytes on the heap; when even that fails,
  // the notice stays in the cell array and the printed line.
  try {
    PresentFinalFrame();
  } catch (const std::bad_alloc&) {
  }
}

void* AllocOrNotify(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* AllocZeroedOrNotify(std::size_t count, std::size_t size) {
  void* block = std::calloc(count == 0 ? 1 : count, size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace quarvel
