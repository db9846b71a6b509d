// SPDX-License-Identifier: MIT
// An independent reader of the messages a mending must keep, for the tests
// of the fix: it knows nothing of how the mender walks a .JHR.
//
// A message is intact when its header has the signature, its subfields form
// a whole chain that ends exactly at SubfieldLen within the file, and (when
// it is active) its text lies within .JDT. Every such header is found by
// trying every offset of the file: those the plain chain from offset 1024
// reaches, and after the chain's first break those of revision 1 (a header
// start the fix looks for), each outside the bytes of the ones before it.
// A header start at a subfield boundary of an intact header ends its
// subfields: that message is expected with SubfieldLen cut to the whole
// subfields before it, and the header there is a message of its own.
#ifndef QUARVEL_TESTS_SUPPORT_INTACT_MESSAGES_H_
#define QUARVEL_TESTS_SUPPORT_INTACT_MESSAGES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "jam/finding.h"
#include "jam_writer/jam_base_builder.h"

namespace quarvel::testing {

struct IntactMessage {
  std::uint32_t offset = 0;
  std::uint32_t msgNum = 0;
  bool deleted = false;
  Bytes fixed;      // the 76 bytes of the fixed part
  Bytes subfields;  // the SubfieldLen bytes after it
};

std::vector<IntactMessage> IntactMessages(const Bytes& jhr, std::uint64_t jdtSize);

// Every header of a .JHR along its chain from offset 1024 (until it breaks).
std::vector<IntactMessage> ChainMessages(const Bytes& jhr);

// The intact messages of `oldJhr` that are not in `newJhr` with the same
// bytes, each said in a line: every one must be there with its subfields,
// its text range and every field of its fixed part, apart from those a fix
// may set on an active header (Revision, MSGIDcrc, REPLYcrc and the three
// reply links) and its number where `changes` says it was renumbered. A
// deleted one keeps every byte.
std::vector<std::string> MissingIntactMessages(const Bytes& oldJhr, std::uint64_t jdtSize, const Bytes& newJhr,
                                               const std::vector<Finding>& changes);

// The same as a gtest expectation (intact_messages_expect.cc).
void ExpectIntactKept(const Bytes& oldJhr, std::uint64_t jdtSize, const Bytes& newJhr,
                      const std::vector<Finding>& changes);

}  // namespace quarvel::testing

#endif  // QUARVEL_TESTS_SUPPORT_INTACT_MESSAGES_H_
