// SPDX-License-Identifier: MIT
// The heap bytes a table holds: what a scratch kept from one area to the
// next weighs, which is its tables' capacity, not the entries in use.
#ifndef QUARVEL_UTIL_HEAP_BYTES_H_
#define QUARVEL_UTIL_HEAP_BYTES_H_

#include <cstddef>
#include <vector>

namespace quarvel {

template <class T>
std::size_t HeapBytes(const std::vector<T>& table) {
  return table.capacity() * sizeof(T);
}

}  // namespace quarvel

#endif  // QUARVEL_UTIL_HEAP_BYTES_H_
