// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "support/intact_messages.h"

namespace quarvel::testing {

// Records a non-fatal failure for each line MissingIntactMessages returns, so one run shows every
// lost message.
void ExpectIntactKept(const Bytes& oldJhr, std::uint64_t jdtSize, const Bytes& newJhr,
                      const std::vector<Finding>& changes) {
  for (const std::string& missing : MissingIntactMessages(oldJhr, jdtSize, newJhr, changes)) ADD_FAILURE() << missing;
}

}  // namespace quarvel::testing
