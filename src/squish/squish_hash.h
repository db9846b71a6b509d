// SPDX-License-Identifier: MIT
// The hash that a Squish index record keeps of its message's recipient, so
// that a reader finds the mail to one name without reading the frames.
#ifndef QUARVEL_SQUISH_SQUISH_HASH_H_
#define QUARVEL_SQUISH_SQUISH_HASH_H_

#include <cstdint>
#include <string_view>

namespace quarvel {

// The hash of `name` (the bytes up to the first NUL, if any), bit 31 clear.
// Writers lower each byte with the C library's tolower, which lowers only A
// to Z, and add it to the hash as a `char`: where char is signed, a byte
// from 80h up is added as a negative number. `signedChars` picks that
// reading; both give a hash that a reader of the same kind finds.
std::uint32_t SquishHash(std::string_view name, bool signedChars);

}  // namespace quarvel

#endif  // QUARVEL_SQUISH_SQUISH_HASH_H_
