// SPDX-License-Identifier: MIT
// Where the header chain of a .JHR goes on after a break. Some writers leave
// bytes between two headers: hpt (smapi) writes a header that got shorter
// back in place and leaves the tail of the old one behind it. A walk that
// follows SubfieldLen meets those bytes where the next header should start;
// past them the chain goes on, and every index record still points at a
// header.
//
// A header start is taken for one when it could not be anything else: the
// signature, revision 1, a SubfieldLen within the file and a chain of whole
// subfields that ends exactly there. A "JAM\0" in the left-over bytes (a
// kludge that quotes the signature, say) is not enough.
#ifndef QUARVEL_JAM_HEADER_RESYNC_H_
#define QUARVEL_JAM_HEADER_RESYNC_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "jam/jam_records.h"
#include "jam/subfield_chain.h"
#include "platform/file.h"

namespace quarvel {

class HeaderResync {
 public:
  // Reads `jhr`, `jhrSize` bytes long (as measured before the scan); it
  // stays the caller's.
  HeaderResync(platform::FileHandle jhr, std::uint64_t jhrSize) : jhr_(jhr), size_(jhrSize) {}

  // The offset of the first header start after `from` (from + 1 on), or
  // nothing when none follows or a read fails.
  std::optional<std::uint64_t> NextHeaderAfter(std::uint64_t from);

  // Reads the header at `offset` and takes its subfields apart (as far as
  // the file holds them). False when no whole fixed part with a signature
  // stands there, or a read fails.
  bool ReadHeader(std::uint64_t offset, JamMessageHeader* header, SubfieldFacts* facts) {
    return Read(offset, header, facts, /*untilFault=*/false);
  }

 private:
  // ReadHeader; with `untilFault` the subfields are read only up to their
  // first fault (the facts then say nothing of the bytes after it).
  bool Read(std::uint64_t offset, JamMessageHeader* header, SubfieldFacts* facts, bool untilFault);
  bool IsHeaderStart(std::uint64_t offset);

  platform::FileHandle jhr_;
  std::uint64_t size_;
  std::vector<std::uint8_t> block_;
};

}  // namespace quarvel

#endif  // QUARVEL_JAM_HEADER_RESYNC_H_
