// Heap blocks with the on-screen notice for an exhausted heap. When no block
// can be had, the screen is cleared, "Out of memory.." is put at its top-left
// corner with the cursor in the third column of the top row, the last frame
// is shown and the process ends with exit code 254: a null block is never
// handed back.
#ifndef QUARVEL_SCREEN_ALLOC_NOTIFY_H_
#define QUARVEL_SCREEN_ALLOC_NOTIFY_H_

#include <cstddef>

namespace quarvel {

// A block of `size` bytes from the heap, released with std::free.
void* AllocOrNotify(std::size_t size);

// A zero-filled block of `count` * `size` bytes, released with std::free.
void* AllocZeroedOrNotify(std::size_t count, std::size_t size);

// Shows the out-of-memory notice and ends the process with exit code 254.
// Installed as the new-handler, so containers fail the same way.
[[noreturn]] void OutOfMemoryNotice();

}  // namespace quarvel

#endif  // QUARVEL_SCREEN_ALLOC_NOTIFY_H_
