// SPDX-License-Identifier: MIT
#include "jam/header_resync.h"

#include <algorithm>
#include <cstring>

#include "jam/jam_format.h"

namespace quarvel {

namespace {

constexpr std::size_t kSearchBlock = 65536;
constexpr std::uint8_t kSignature[4] = {'J', 'A', 'M', 0};

}  // namespace

bool HeaderResync::Read(std::uint64_t offset, JamMessageHeader* header, SubfieldFacts* facts, bool untilFault) {
  if (offset > kLastOffset || offset + kMessageHeaderSize > size_) return false;
  if (platform::ReadFileAt(jhr_, offset, header->bytes, kMessageHeaderSize) !=
      static_cast<long long>(kMessageHeaderSize)) {
    return false;
  }
  if (!header->HasValidSignature()) return false;
  SubfieldChain chain;
  chain.Begin(header->SubfieldLen());
  std::uint64_t at = offset + kMessageHeaderSize;
  std::uint64_t left = std::min<std::uint64_t>(header->SubfieldLen(), size_ - at);
  block_.resize(kSearchBlock);
  while (left != 0) {
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, kSearchBlock));
    long long n = platform::ReadFileAt(jhr_, at, block_.data(), want);
    if (n < 0) return false;
    if (n == 0) break;
    chain.Feed(block_.data(), static_cast<std::size_t>(n));
    if (untilFault && chain.Facts().fault != SubfieldFault::kNone) break;
    at += static_cast<std::uint64_t>(n);
    left -= static_cast<std::uint64_t>(n);
  }
  *facts = chain.Facts();
  return true;
}

// The cheap tests first: a "JAM\0" in bytes that are no header rarely has
// revision 1 and a SubfieldLen that fits the file, and the subfields of one
// that has are read only as far as they hold together.
bool HeaderResync::IsHeaderStart(std::uint64_t offset) {
  JamMessageHeader header;
  if (offset + kMessageHeaderSize > size_ ||
      platform::ReadFileAt(jhr_, offset, header.bytes, kMessageHeaderSize) != static_cast<long long>(kMessageHeaderSize) ||
      header.Revision() != kHeaderRevision ||
      offset + kMessageHeaderSize + static_cast<std::uint64_t>(header.SubfieldLen()) > size_) {
    return false;
  }
  SubfieldFacts facts;
  if (!Read(offset, &header, &facts, /*untilFault=*/true)) return false;
  return facts.complete && facts.fault == SubfieldFault::kNone;
}

// The file is searched in blocks that overlap by three bytes, so that a
// signature across two blocks is found.
std::optional<std::uint64_t> HeaderResync::NextHeaderAfter(std::uint64_t from) {
  std::vector<std::uint8_t> block(kSearchBlock);
  std::uint64_t start = from + 1;
  while (start + kMessageHeaderSize <= size_ && start <= kLastOffset) {
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kSearchBlock, size_ - start));
    long long n = platform::ReadFileAt(jhr_, start, block.data(), want);
    if (n < static_cast<long long>(sizeof kSignature)) return std::nullopt;
    const std::uint8_t* begin = block.data();
    const std::uint8_t* end = begin + n;
    for (const std::uint8_t* at = begin;;) {
      at = std::search(at, end, std::begin(kSignature), std::end(kSignature));
      if (at == end) break;
      std::uint64_t offset = start + static_cast<std::uint64_t>(at - begin);
      if (IsHeaderStart(offset)) return offset;
      ++at;
    }
    if (static_cast<std::size_t>(n) < want) return std::nullopt;
    start += static_cast<std::uint64_t>(n) - (sizeof kSignature - 1);
  }
  return std::nullopt;
}

}  // namespace quarvel
