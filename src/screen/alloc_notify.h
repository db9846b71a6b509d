// Heap blocks for the screen's windows, and the notice for an exhausted heap.
// A block that cannot be had throws std::bad_alloc, as a container does; the
// top of the program catches it, shows the notice and ends with exit code
// 254: a null block is never handed back.
#ifndef QUARVEL_SCREEN_ALLOC_NOTIFY_H_
#define QUARVEL_SCREEN_ALLOC_NOTIFY_H_

#include <cstddef>

namespace quarvel {

// A block of `size` bytes from the heap, released with std::free.
void* AllocOrNotify(std::size_t size);

// A zero-filled block of `count` * `size` bytes, released with std::free.
void* AllocZeroedOrNotify(std::size_t count, std::size_t size);

// The screen is cleared, "Out of memory.." is put at its top-left corner with
// the cursor in the third column of the top row, and the last frame is shown
// (in line mode the notice is printed). Needs no heap of its own that it
// cannot do without.
void ShowOutOfMemoryNotice();

}  // namespace quarvel

#endif  // QUARVEL_SCREEN_ALLOC_NOTIFY_H_
