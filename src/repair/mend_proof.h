// SPDX-License-Identifier: MIT
// The proof that a mended .JHR holds what the mending meant it to: every
// header the walk found, at its new offset, with the bytes of the old one
// (its fixed part apart from the fields the mending sets, and its whole
// subfields), and nothing else. Read back from the file written, so that a
// write the disk did not keep is caught before the file takes the old one's
// place.
#ifndef QUARVEL_REPAIR_MEND_PROOF_H_
#define QUARVEL_REPAIR_MEND_PROOF_H_

#include <string>

#include "platform/file.h"
#include "repair/area_mender.h"

namespace quarvel::repair {

// Compares the new .JHR `mendedJhr` with the old one `oldJhr` as `mender`
// planned it, and the new .JDX `mendedJdx` with its index. Returns false
// with the reason (a sentence) at the first difference.
bool ProveMended(const AreaMender& mender, platform::FileHandle oldJhr, platform::FileHandle mendedJhr,
                 platform::FileHandle mendedJdx, std::string* reason);

}  // namespace quarvel::repair

#endif  // QUARVEL_REPAIR_MEND_PROOF_H_
