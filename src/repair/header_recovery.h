// SPDX-License-Identifier: MIT
// The walk over a .JHR that is about to be mended: every message header that
// can be read, with as much of its subfields as forms whole subfields, and
// the places where the header chain broke and where it was picked up again.
//
// A header is taken where the chain puts it (the first at offset 1024, each
// next one 76 + SubfieldLen bytes on) when the signature stands there. Where
// the chain breaks (no signature, subfields that do not end where
// SubfieldLen says, a SubfieldLen past the end of the file) the walk looks
// for the next header start: the signature, revision 1, a SubfieldLen
// within the file and a chain of whole subfields that ends exactly there;
// after subfields that break, from right after their header's fixed part.
// A writer that declared more subfield bytes than it wrote (JamNNTPd's
// second post of a session) leaves the next header inside the declared
// subfields: a header (its signature and revision 1) at a subfield boundary
// ends the chain there, so no subfield is made of the next header's bytes.
#ifndef QUARVEL_REPAIR_HEADER_RECOVERY_H_
#define QUARVEL_REPAIR_HEADER_RECOVERY_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "repair/jhr_window.h"

namespace quarvel::repair {

// One header the walk found. The fields of its fixed part that the mending
// looks at are copied; its bytes stay in the file. 48 bytes: a million of
// them fit beside the check's own tables.
struct RecoveredHeader {
  std::uint32_t offset = 0;        // in the old .JHR
  std::uint32_t subfieldLen = 0;   // as stored
  std::uint32_t keptSubfields = 0; // whole subfields from the first on; == subfieldLen when the chain is whole
  bool chainWhole = false;
  bool stoppedAtHeader = false;    // the next header starts where the kept subfields end
  bool isDeleted = false;          // Attribute bit 31
  std::uint16_t revision = 0;
  std::uint32_t msgIdCrc = 0;      // as stored
  std::uint32_t replyCrc = 0;
  std::uint32_t msgNum = 0;
  std::uint32_t txtOffset = 0;
  std::uint32_t txtLen = 0;
  // The JAM CRC of the first recipient, MSGID and REPLYID among the kept
  // subfields; FFFFFFFFh without one.
  std::uint32_t recipientCrcOfSubfields = 0;
  std::uint32_t msgIdCrcOfSubfields = 0;
  std::uint32_t replyCrcOfSubfields = 0;
  bool deleted() const { return isDeleted; }
};

constexpr std::uint32_t kNoText = 0xFFFFFFFFu;

// A place where the header chain broke: `at` is where the chain put the next
// header, `dropFrom` where the bytes the walk leaves out begin (the end of the
// whole subfields of the header before), `resumedAt` the next header found,
// or 0 when none follows.
struct ChainBreak {
  std::uint64_t at = 0;
  std::uint64_t dropFrom = 0;
  std::uint64_t resumedAt = 0;
  bool atEnd() const { return resumedAt == 0; }
};

class HeaderRecovery {
 public:
  // Walks the headers of `jhr` from offset 1024 on; `jdtSize` tells which
  // texts lie within .JDT. Returns false when a read failed
  // (window.failed()).
  bool Walk(JhrWindow& jhr, std::uint64_t jdtSize);

  const std::vector<RecoveredHeader>& headers() const { return headers_; }
  std::vector<RecoveredHeader>& headers() { return headers_; }
  // Reads the first MSGID and REPLYID text of every active header found (the
  // walk keeps only their CRCs: the texts are wanted only to relink replies,
  // and would be a third of the memory). False when a read fails.
  bool ReadTexts(JhrWindow& jhr);

  // Where the chain broke, in file order.
  const std::vector<ChainBreak>& breaks() const { return breaks_; }
  // The first MSGID and REPLYID text of the header headers()[i], once
  // ReadTexts has read them; empty without one.
  std::string_view MsgIdText(std::size_t i) const { return Text(texts_[i].msgIdAt, texts_[i].msgIdLength); }
  std::string_view ReplyText(std::size_t i) const { return Text(texts_[i].replyAt, texts_[i].replyLength); }

  // Whether a header starts at `offset`: the signature, revision 1, a
  // SubfieldLen within the file and whole subfields that end exactly there.
  static bool IsHeaderStart(JhrWindow& jhr, std::uint64_t offset);

 private:
  // Where a header's texts lie in textBytes_.
  struct TextRefs {
    std::uint32_t msgIdAt = kNoText, msgIdLength = 0;
    std::uint32_t replyAt = kNoText, replyLength = 0;
  };

  // Reads the subfields of the header `header` (at its offset, its fixed
  // part read) as far as they are whole and end by `limit`; fills the kept
  // length and the CRCs, and where `texts` is given the texts.
  void WalkSubfields(JhrWindow& jhr, RecoveredHeader& header, std::uint64_t limit, TextRefs* texts);
  // The first header start at or after `from` and before `before`, or 0.
  static std::uint64_t FindHeaderStart(JhrWindow& jhr, std::uint64_t from, std::uint64_t before = UINT64_MAX);

  std::string_view Text(std::uint32_t at, std::uint32_t length) const {
    return at == kNoText ? std::string_view() : std::string_view(textBytes_).substr(at, length);
  }

  std::vector<RecoveredHeader> headers_;
  std::vector<ChainBreak> breaks_;
  std::vector<TextRefs> texts_;  // beside headers_, after ReadTexts
  std::string textBytes_;
};

}  // namespace quarvel::repair

#endif  // QUARVEL_REPAIR_HEADER_RECOVERY_H_
