// SPDX-License-Identifier: MIT
#include "support/intact_messages.h"

#include <map>
#include <set>

namespace quarvel::testing {

namespace {

std::uint32_t At32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

bool Signature(const Bytes& b, std::size_t at) {
  return at + 4 <= b.size() && b[at] == 'J' && b[at + 1] == 'A' && b[at + 2] == 'M' && b[at + 3] == 0;
}

bool Revision1(const Bytes& b, std::size_t at) { return b[at + 4] == 1 && b[at + 5] == 0; }

// The header at `at` with its subfields, when its chain is whole. With
// `endAtHeader`, a header start (signature and revision 1, with room for its
// fixed part) at a subfield boundary before SubfieldLen ends the subfields
// there: a SubfieldLen that runs into the next header is cut to the whole
// subfields before it, and the message is kept so, its SubfieldLen set to them.
bool ReadWhole(const Bytes& jhr, std::size_t at, IntactMessage* out, bool endAtHeader = false) {
  if (at + 76 > jhr.size() || !Signature(jhr, at)) return false;
  std::uint64_t length = At32(jhr, at + 8);
  std::uint64_t first = at + 76;
  if (first + length > jhr.size()) return false;
  std::uint64_t p = first;
  std::uint64_t end = first + length;
  while (p < first + length) {
    if (endAtHeader && p + 76 <= jhr.size() && Signature(jhr, p) && Revision1(jhr, p) && end == first + length) {
      end = p;
    }
    if (first + length - p < 8) return false;
    std::uint64_t next = p + 8 + At32(jhr, static_cast<std::size_t>(p + 4));
    if (next > first + length) return false;
    p = next;
  }
  out->offset = static_cast<std::uint32_t>(at);
  out->msgNum = At32(jhr, at + 48);
  out->deleted = (At32(jhr, at + 52) & 0x80000000u) != 0;
  out->fixed.assign(jhr.begin() + at, jhr.begin() + at + 76);
  out->subfields.assign(jhr.begin() + first, jhr.begin() + end);
  const std::uint32_t kept = static_cast<std::uint32_t>(end - first);
  for (std::size_t i = 0; i < 4; ++i) out->fixed[8 + i] = static_cast<std::uint8_t>(kept >> (8 * i));
  return true;
}

bool TextWithin(const IntactMessage& m, std::uint64_t jdtSize) {
  return m.deleted || static_cast<std::uint64_t>(At32(m.fixed, 60)) + At32(m.fixed, 64) <= jdtSize;
}

// The fixed part with what a fix may set on an active header blanked, and
// the subfields after it.
std::string Fingerprint(const IntactMessage& m, bool keepNumber) {
  Bytes b = m.fixed;
  if (!m.deleted) {
    for (std::size_t i = 4; i < 6; ++i) b[i] = 0;    // Revision
    for (std::size_t i = 16; i < 36; ++i) b[i] = 0;  // MSGIDcrc, REPLYcrc, ReplyTo, Reply1st, ReplyNext
    if (!keepNumber) for (std::size_t i = 48; i < 52; ++i) b[i] = 0;
  }
  b.insert(b.end(), m.subfields.begin(), m.subfields.end());
  return std::string(b.begin(), b.end());
}

}  // namespace

std::vector<IntactMessage> ChainMessages(const Bytes& jhr) {
  std::vector<IntactMessage> chain;
  std::size_t at = 1024;
  IntactMessage m;
  while (ReadWhole(jhr, at, &m)) {
    chain.push_back(m);
    at += 76 + m.subfields.size();
  }
  return chain;
}

std::vector<IntactMessage> IntactMessages(const Bytes& jhr, std::uint64_t jdtSize) {
  std::vector<IntactMessage> found;
  std::set<std::uint32_t> onChain;
  for (const IntactMessage& m : ChainMessages(jhr)) onChain.insert(m.offset);
  std::size_t coveredTo = 1024;
  for (std::size_t at = 1024; at + 76 <= jhr.size(); ++at) {
    if (at < coveredTo || !Signature(jhr, at)) continue;
    IntactMessage m;
    if (!ReadWhole(jhr, at, &m, true)) continue;
    bool revision1 = Revision1(m.fixed, 0);
    if (!onChain.count(m.offset) && !revision1) continue;
    coveredTo = at + 76 + m.subfields.size();
    if (TextWithin(m, jdtSize)) found.push_back(m);
  }
  return found;
}

std::vector<std::string> MissingIntactMessages(const Bytes& oldJhr, std::uint64_t jdtSize, const Bytes& newJhr,
                                               const std::vector<Finding>& changes) {
  std::vector<std::string> missing;
  std::set<std::uint32_t> renumbered;
  for (const Finding& f : changes) {
    if (f.code == FindingCode::kRenumberedDuplicate && f.offset) renumbered.insert(*f.offset);
  }
  std::multiset<std::string> kept;
  for (const IntactMessage& m : ChainMessages(newJhr)) {
    kept.insert(Fingerprint(m, true));
    kept.insert(Fingerprint(m, false));
  }
  for (const IntactMessage& m : IntactMessages(oldJhr, jdtSize)) {
    bool keepNumber = m.deleted || !renumbered.count(m.offset);
    if (kept.count(Fingerprint(m, keepNumber)) == 0) {
      missing.push_back("the intact message #" + std::to_string(m.msgNum) + " at offset " + std::to_string(m.offset) +
                        " is not in the mended base" + (keepNumber ? " with its number" : ""));
    }
  }
  return missing;
}

}  // namespace quarvel::testing
