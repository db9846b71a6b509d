// SPDX-License-Identifier: MIT
// Bases with one kind of damage each, built byte by byte: the cases the
// tests of the fix hold to its promises, in the engine and end to end.
#ifndef QUARVEL_TESTS_SUPPORT_DAMAGED_BASES_H_
#define QUARVEL_TESTS_SUPPORT_DAMAGED_BASES_H_

#include <cstdint>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "jam_writer/jam_base_builder.h"

namespace quarvel::testing {

using Offsets = std::vector<std::uint32_t>;

struct DamageCase {
  const char* name;
  std::function<void(JamBaseBuilder&)> setup;
  // Damages the files after the builder wrote them (may be empty); gets the
  // header offsets of the build.
  std::function<void(const std::string& base, const Offsets&)> damage;
  std::set<std::string> changes;  // codes the fix must make (others may come with them)
};

std::vector<DamageCase> DamageCases();

// gtest shows a case by its name.
inline void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

// A consistent tosser's message: sender, recipient `to`, subject, MSGID
// (MsgIdOf(msgNum)) and a REPLY `replyTo` when given, the CRCs that go with
// them, and 16 bytes of text at its place in .JDT.
MessageSpec Letter(std::uint32_t msgNum, const std::string& to = "All", const std::string& replyTo = "");
std::string MsgIdOf(std::uint32_t msgNum);
// Letters `from` to `to`.
void Letters(JamBaseBuilder& b, std::uint32_t from, std::uint32_t to);
// Rewrites the file `path` through `patch`.
void Patch(const std::string& path, const std::function<void(Bytes&)>& patch);

}  // namespace quarvel::testing

#endif  // QUARVEL_TESTS_SUPPORT_DAMAGED_BASES_H_
