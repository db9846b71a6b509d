// SPDX-License-Identifier: MIT
#include "repair/header_recovery.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "jam/jam_crc.h"
#include "jam/jam_records.h"

namespace quarvel::repair {

namespace {

// Bytes searched for a signature in one piece.
constexpr std::size_t kSearchBytes = 1 << 16;

// The signature and revision 1 at `offset`, with room for a fixed part.
bool LooksLikeHeader(JhrWindow& jhr, std::uint64_t offset) {
  const std::uint8_t* p = jhr.Get(offset, kMessageHeaderSize);
  return p != nullptr && IsJamSignature(p) && DecodeFixed16(p + kHeaderRevisionOffset) == kHeaderRevision;
}

}  // namespace

bool HeaderRecovery::IsHeaderStart(JhrWindow& jhr, std::uint64_t offset) {
  if (offset > std::numeric_limits<std::uint32_t>::max()) return false;
  const std::uint8_t* p = jhr.Get(offset, kMessageHeaderSize);
  if (p == nullptr) return false;
  JamMessageHeader header;
  std::memcpy(header.bytes, p, kMessageHeaderSize);
  if (!header.HasValidSignature() || header.Revision() != kHeaderRevision) return false;
  const std::uint64_t first = offset + kMessageHeaderSize;
  const std::uint64_t end = first + header.SubfieldLen();
  if (end > jhr.size()) return false;
  std::uint64_t at = first;
  while (at < end) {
    if (end - at < kSubfieldHeadSize) return false;
    const std::uint8_t* head = jhr.Get(at, kSubfieldHeadSize);
    if (head == nullptr) return false;
    std::uint64_t next = at + kSubfieldHeadSize + DecodeFixed32(head + kSubfieldDatLenOffset);
    if (next > end) return false;
    at = next;
  }
  return true;
}

std::uint64_t HeaderRecovery::FindHeaderStart(JhrWindow& jhr, std::uint64_t from, std::uint64_t before) {
  std::uint64_t at = from;
  while (at + kMessageHeaderSize <= jhr.size() && at < before) {
    std::size_t span = static_cast<std::size_t>(std::min<std::uint64_t>(kSearchBytes, jhr.size() - at));
    const std::uint8_t* p = jhr.Get(at, span);
    if (p == nullptr) return 0;
    // Copied out: IsHeaderStart moves the window.
    std::vector<std::uint64_t> hits;
    for (std::size_t i = 0; i + 4 <= span; ++i) {
      if (p[i] == 'J' && IsJamSignature(p + i)) hits.push_back(at + i);
    }
    for (std::uint64_t hit : hits) {
      if (hit >= before) return 0;
      if (IsHeaderStart(jhr, hit)) return hit;
    }
    if (span < 4) break;
    // A signature may straddle two pieces.
    at += span - 3;
  }
  return 0;
}

void HeaderRecovery::WalkSubfields(JhrWindow& jhr, RecoveredHeader& header, std::uint64_t limit, TextRefs* texts) {
  const std::uint64_t first = static_cast<std::uint64_t>(header.offset) + kMessageHeaderSize;
  const std::uint64_t declaredEnd = first + header.subfieldLen;
  const std::uint64_t end = std::min<std::uint64_t>({declaredEnd, jhr.size(), limit});
  header.chainWhole = false;
  header.stoppedAtHeader = false;
  header.recipientCrcOfSubfields = kJamCrcOfNothing;
  header.msgIdCrcOfSubfields = kJamCrcOfNothing;
  header.replyCrcOfSubfields = kJamCrcOfNothing;
  bool haveRecipient = false;
  bool haveMsgId = false;
  bool haveReply = false;
  std::uint64_t at = first;
  while (true) {
    if (at == declaredEnd) {
      header.chainWhole = true;
      break;
    }
    // The next header inside the declared subfields: they end here. Its own
    // SubfieldLen may be as wrong as this one's (crashmaint writes a run of
    // deleted headers back, each with a SubfieldLen past the end of the
    // file), so its signature and revision at a subfield boundary are
    // enough: no subfield head of any writer starts with "JAM\0\1\0".
    if (LooksLikeHeader(jhr, at)) {
      header.stoppedAtHeader = true;
      break;
    }
    if (end - at < kSubfieldHeadSize) break;
    const std::uint8_t* head = jhr.Get(at, kSubfieldHeadSize);
    if (head == nullptr) break;
    const std::uint16_t loId = DecodeFixed16(head + kSubfieldLoIdOffset);
    const std::uint32_t datLen = DecodeFixed32(head + kSubfieldDatLenOffset);
    const std::uint64_t data = at + kSubfieldHeadSize;
    if (data + datLen > end) break;
    const bool wanted = (loId == kSubfieldReceiverName && !haveRecipient) ||
                        (loId == kSubfieldMsgId && !haveMsgId) || (loId == kSubfieldReplyId && !haveReply);
    if (wanted) {
      const std::uint8_t* bytes = datLen == 0 ? head : jhr.Get(data, datLen);
      if (bytes == nullptr) break;
      std::uint32_t crc = JamCrc32(bytes, datLen);
      if (loId == kSubfieldReceiverName) {
        haveRecipient = true;
        header.recipientCrcOfSubfields = crc;
      } else {
        std::uint32_t textAt = kNoText;
        if (texts != nullptr) {
          textAt = static_cast<std::uint32_t>(textBytes_.size());
          textBytes_.append(reinterpret_cast<const char*>(bytes), datLen);
        }
        if (loId == kSubfieldMsgId) {
          haveMsgId = true;
          header.msgIdCrcOfSubfields = crc;
          if (texts != nullptr) *texts = TextRefs{textAt, datLen, texts->replyAt, texts->replyLength};
        } else {
          haveReply = true;
          header.replyCrcOfSubfields = crc;
          if (texts != nullptr) *texts = TextRefs{texts->msgIdAt, texts->msgIdLength, textAt, datLen};
        }
      }
    }
    at = data + datLen;
  }
  header.keptSubfields = static_cast<std::uint32_t>(at - first);
}

bool HeaderRecovery::ReadTexts(JhrWindow& jhr) {
  textBytes_.clear();
  texts_.assign(headers_.size(), TextRefs());
  for (std::size_t i = 0; i < headers_.size(); ++i) {
    if (headers_[i].deleted()) continue;
    RecoveredHeader again = headers_[i];
    WalkSubfields(jhr, again, static_cast<std::uint64_t>(again.offset) + kMessageHeaderSize + again.keptSubfields,
                  &texts_[i]);
    if (jhr.failed()) return false;
  }
  return true;
}

bool HeaderRecovery::Walk(JhrWindow& jhr, std::uint64_t jdtSize) {
  headers_.clear();
  breaks_.clear();
  texts_.clear();
  textBytes_.clear();
  std::uint64_t at = kFirstHeaderOffset;
  const std::uint64_t size = jhr.size();
  while (at < size && !jhr.failed()) {
    const std::uint8_t* p = at <= std::numeric_limits<std::uint32_t>::max() ? jhr.Get(at, kMessageHeaderSize) : nullptr;
    if (p == nullptr || !IsJamSignature(p)) {
      if (jhr.failed()) break;
      // No header where the chain puts one: the next header start after it.
      std::uint64_t found = FindHeaderStart(jhr, at + 1);
      breaks_.push_back(ChainBreak{at, at, found});
      if (found == 0) break;
      at = found;
      continue;
    }
    JamMessageHeader fixed;
    std::memcpy(fixed.bytes, p, kMessageHeaderSize);
    RecoveredHeader header;
    header.offset = static_cast<std::uint32_t>(at);
    header.subfieldLen = fixed.SubfieldLen();
    header.revision = fixed.Revision();
    header.msgIdCrc = fixed.MsgIdCrc();
    header.replyCrc = fixed.ReplyCrc();
    header.msgNum = fixed.MsgNum();
    header.isDeleted = fixed.IsDeleted();
    header.txtOffset = fixed.TxtOffset();
    header.txtLen = fixed.TxtLen();
    WalkSubfields(jhr, header, size, nullptr);
    if (jhr.failed()) break;
    std::uint64_t keptEnd = at + kMessageHeaderSize + header.keptSubfields;
    const std::uint64_t declaredEnd = at + kMessageHeaderSize + header.subfieldLen;
    // A message that is not intact (its subfields not whole, or its text
    // past the end of .JDT) never costs an intact one its place: a header
    // start within its bytes is taken, and this one cut before it, or left
    // out where it starts within this one's fixed part.
    const bool textOutside =
        !header.deleted() && static_cast<std::uint64_t>(header.txtOffset) + header.txtLen > jdtSize;
    if (!header.chainWhole || textOutside) {
      std::uint64_t inside = FindHeaderStart(jhr, at + 1, keptEnd);
      if (jhr.failed()) break;
      if (inside != 0 && inside < at + kMessageHeaderSize) {
        breaks_.push_back(ChainBreak{at, at, inside});
        at = inside;
        continue;
      }
      if (inside != 0) {
        WalkSubfields(jhr, header, inside, nullptr);
        keptEnd = at + kMessageHeaderSize + header.keptSubfields;
        headers_.push_back(header);
        if (keptEnd != inside) breaks_.push_back(ChainBreak{inside, keptEnd, inside});
        at = inside;
        continue;
      }
    }
    if (header.chainWhole || header.stoppedAtHeader) {
      headers_.push_back(header);
      at = keptEnd;
      continue;
    }
    // The subfields break. The next header start is looked for from right
    // after this signature: one within the bytes this header claims is
    // taken, its subfields cut before it (or, within its fixed part, in its
    // place), since a message whose chain is whole is never given up for
    // one whose chain is not.
    std::uint64_t found = FindHeaderStart(jhr, at + 1);
    if (jhr.failed()) break;
    if (found != 0 && found < at + kMessageHeaderSize) {
      // A whole header overlaps this one's fixed part: this one is no
      // message that can be kept beside it.
      breaks_.push_back(ChainBreak{at, at, found});
      at = found;
      continue;
    }
    if (found != 0 && found < keptEnd) {
      WalkSubfields(jhr, header, found, nullptr);
      keptEnd = at + kMessageHeaderSize + header.keptSubfields;
    }
    headers_.push_back(header);
    if (found == 0 && declaredEnd == size) break;  // cut where the file ends
    // Where the chain goes on at the declared end or right after the whole
    // subfields, nothing between is left out but the cut subfields.
    if (found != keptEnd && found != declaredEnd) {
      breaks_.push_back(ChainBreak{std::min(declaredEnd, size), keptEnd, found});
    }
    if (found == 0) break;
    at = found;
  }
  return !jhr.failed();
}

}  // namespace quarvel::repair
