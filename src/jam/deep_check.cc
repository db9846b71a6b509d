// SPDX-License-Identifier: MIT
#include "jam/deep_check.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <utility>

#include "jam/header_resync.h"
#include "jam/lastread_check.h"
#include "jam/reply_links.h"

namespace quarvel {

namespace {

// Index records read in one piece by the pass over .JDX.
constexpr std::size_t kIndexBlockRecords = 8192;

// Whether a message header's signature stands at `offset` of .JHR.
bool SignatureAt(platform::FileHandle jhr, std::uint32_t offset) {
  std::uint8_t bytes[4];
  return platform::ReadFileAt(jhr, offset, bytes, sizeof bytes) == static_cast<long long>(sizeof bytes) &&
         IsJamSignature(bytes);
}

}  // namespace

void DeepCheck::CrcTally::Add(std::uint32_t offset, std::uint32_t value, std::uint32_t expected) {
  if (headers == 0) {
    firstOffset = offset;
    firstValue = value;
    firstExpected = expected;
  }
  ++headers;
}

DeepCheck::DeepCheck(const JamFixedHeader& fixed, DeepArea area, CheckReporter& reporter, ScanProgress& progress)
    : DeepCheck(fixed, std::move(area), reporter, progress, std::make_unique<Memory>()) {}

DeepCheck::DeepCheck(const JamFixedHeader& fixed, DeepArea area, CheckReporter& reporter, ScanProgress& progress,
                     std::unique_ptr<Memory> own)
    : DeepCheck(fixed, std::move(area), reporter, progress, *own) {
  ownMemory_ = std::move(own);
}

DeepCheck::DeepCheck(const JamFixedHeader& fixed, DeepArea area, CheckReporter& reporter, ScanProgress& progress,
                     Memory& memory)
    : fixed_(fixed),
      area_(std::move(area)),
      reporter_(reporter),
      progress_(progress),
      memory_(memory),
      walked_(memory.walked),
      kinds_(memory.kinds),
      cutRecipientCrcs_(memory.cutRecipientCrcs),
      recordsSeen_(memory.recordsSeen),
      replyLinks_(memory.replyLinks) {
  replyLinks_.clear();
  walked_.clear();
  kinds_.clear();
  cutRecipientCrcs_.clear();
  recordsSeen_.clear();
  walked_.reserve(area_.expectedHeaders);
  kinds_.reserve(area_.expectedHeaders);
}

DeepCheck::~DeepCheck() = default;

std::uint32_t DeepCheck::CutRecipientCrcOf(std::size_t walked) const {
  auto cut = std::lower_bound(cutRecipientCrcs_.begin(), cutRecipientCrcs_.end(), walked,
                              [](const CutRecipientCrc& c, std::size_t w) { return c.walked < w; });
  if (cut != cutRecipientCrcs_.end() && cut->walked == walked) return cut->crc;
  return walked_[walked].recipientCrc;
}

void DeepCheck::CheckUserCrc(std::uint32_t record, std::uint32_t offset, std::uint32_t userCrc, std::size_t walked) {
  const std::uint32_t expected = walked_[walked].recipientCrc;
  // The cut CRC is looked up only for a record the whole one does not fit.
  if (userCrc == expected || userCrc == CutRecipientCrcOf(walked)) {
    ++rightUserCrcs_;
    return;
  }
  if (!wrongUserCrcs_.empty() && userCrc != firstWrongUserCrc_) wrongUserCrcsDiffer_ = true;
  if (wrongUserCrcs_.empty() || record < firstWrongRecord_) {
    firstWrongRecord_ = record;
    firstWrongOffset_ = offset;
    firstWrongUserCrc_ = userCrc;
    firstWrongExpected_ = expected;
  }
  wrongUserCrcs_.push_back(record);
}

void DeepCheck::CheckHeader(const JamMessageHeader& header, std::uint32_t offset, const SubfieldFacts& subfields,
                            const JamIndexRecord* ownRecord) {
  const std::uint32_t msgNum = header.MsgNum();
  const std::uint64_t fixedEnd = static_cast<std::uint64_t>(offset) + kMessageHeaderSize;
  // Whether all the subfield bytes were there: fewer only when .JHR ends
  // first.
  const bool whole = subfields.complete;
  walkEnd_ = whole ? fixedEnd + header.SubfieldLen() : fixedEnd;

  Kind kind = Kind::kDeleted;
  std::uint32_t recipientCrc = kJamCrcOfNothing;
  std::uint32_t cutRecipientCrc = kJamCrcOfNothing;
  if (header.IsDeleted()) {
    if (!whole) Report(findings::SubfieldsPastEnd(offset, msgNum, header.SubfieldLen(), fixedEnd + subfields.bytesFed));
  } else {
    // A TxtOffset past the end is the standard check's finding; without a
    // .JDT the missing-texts notice speaks for every text.
    if (area_.jdtFound && header.TxtOffset() <= area_.jdtSize &&
        static_cast<std::uint64_t>(header.TxtOffset()) + header.TxtLen() > area_.jdtSize) {
      Report(findings::TextPastEnd(offset, msgNum, header.TxtOffset(), header.TxtLen(), area_.jdtSize));
    }
    if (!whole) {
      Report(findings::SubfieldsPastEnd(offset, msgNum, header.SubfieldLen(), fixedEnd + subfields.bytesFed));
    } else if (subfields.fault == SubfieldFault::kOverrun) {
      Report(findings::SubfieldOverrun(offset, msgNum, fixedEnd + subfields.faultAt, subfields.faultLoId,
                                       subfields.faultDatLen, header.SubfieldLen()));
    } else if (subfields.fault == SubfieldFault::kLeftover) {
      Report(findings::SubfieldLeftover(offset, msgNum, fixedEnd + subfields.faultAt,
                                        header.SubfieldLen() - subfields.faultAt, header.SubfieldLen()));
    }
    if (header.Revision() != kHeaderRevision) Report(findings::BadRevision(offset, msgNum, header.Revision()));

    // The CRCs are told only from a whole chain: a broken one may hide the
    // subfields they are taken of.
    kind = Kind::kActive;
    if (whole && subfields.fault == SubfieldFault::kNone) {
      kind = Kind::kActiveWithCrc;
      recipientCrc = subfields.crcs[kReceiverSubfield];
      cutRecipientCrc = subfields.cutRecipientCrc;
      std::uint32_t msgId = subfields.crcs[kMsgIdSubfield];
      if (header.MsgIdCrc() != msgId) msgIdCrcs_.Add(offset, header.MsgIdCrc(), msgId);
      std::uint32_t replyId = subfields.crcs[kReplyIdSubfield];
      if (header.ReplyCrc() != replyId) replyCrcs_.Add(offset, header.ReplyCrc(), replyId);
    }
  }
  if (!header.IsDeleted()) {
    const std::uint32_t replyTo = DecodeFixed32(header.bytes + kHeaderReplyToOffset);
    if (replyTo != 0) replyLinks_.push_back(ReplyLink{offset, msgNum, replyTo, header.ReplyCrc()});
  }
  const std::size_t walked = walked_.size();
  walked_.push_back(WalkedHeader{offset, msgNum, recipientCrc, header.MsgIdCrc()});
  kinds_.push_back(kind);
  if (cutRecipientCrc != recipientCrc) {
    cutRecipientCrcs_.push_back(CutRecipientCrc{static_cast<std::uint32_t>(walked), cutRecipientCrc});
  }
  if (ownRecord != nullptr) {
    std::uint32_t record = msgNum - fixed_.BaseMsgNum();
    recordsSeen_.push_back(record);
    if (kind == Kind::kActiveWithCrc) CheckUserCrc(record, offset, ownRecord->UserCrc(), walked);
  }
}

std::size_t DeepCheck::FindWalked(std::uint32_t offset) {
  const std::size_t size = walked_.size();
  if (size == 0) return kNotWalked;
  assert(cursor_ < size);
  auto before = [](const WalkedHeader& header, std::uint32_t o) { return header.offset < o; };
  // Records mostly point at or a little past the header found last (the
  // records left for this pass are mostly those of deleted headers, a few
  // dozen headers apart): the search gallops on from there, over headers
  // near each other in memory, rather than halving the whole table, whose
  // every step would be a cache miss.
  std::size_t low = 0;
  std::size_t high = cursor_ + 1;  // the header sought lies in [low, high)
  if (walked_[cursor_].offset == offset) return cursor_;
  if (walked_[cursor_].offset < offset) {
    // Every header before `low` starts before `offset`.
    low = cursor_ + 1;
    std::size_t probe = low;
    for (std::size_t step = 1; probe < size && walked_[probe].offset < offset; step *= 2) {
      low = probe + 1;
      probe = low + step;
    }
    high = std::min(probe + 1, size);
  }
  auto at = std::lower_bound(walked_.begin() + static_cast<std::ptrdiff_t>(low),
                             walked_.begin() + static_cast<std::ptrdiff_t>(high), offset, before);
  if (at == walked_.begin() + static_cast<std::ptrdiff_t>(high) || at->offset != offset) return kNotWalked;
  return cursor_ = static_cast<std::size_t>(at - walked_.begin());
}

void DeepCheck::CheckIndexRecord(platform::FileHandle jhr, std::uint32_t record, const JamIndexRecord& entry) {
  // Unsigned 32-bit, as stored.
  const std::uint32_t msgNum = fixed_.BaseMsgNum() + record;
  const std::uint32_t hdrOffset = entry.HdrOffset();
  std::size_t walked = FindWalked(hdrOffset);
  if (walked != kNotWalked) {
    // Past FFFFFFFFh the number wraps to that of a header below BaseMsgNum
    // (BaseMsgNum FFFFFFFFh, record 1 and MsgNum 0): the record is not that
    // header's own, and its UserCRC is none of the header's business.
    const std::uint64_t unwrapped = static_cast<std::uint64_t>(fixed_.BaseMsgNum()) + record;
    if (walked_[walked].msgNum != msgNum || unwrapped > 0xFFFFFFFFu) {
      Report(findings::IndexRecordWrongHeader(record, unwrapped, hdrOffset, walked_[walked].msgNum));
    } else if (kinds_[walked] == Kind::kActiveWithCrc) {
      CheckUserCrc(record, hdrOffset, entry.UserCrc(), walked);
    }
    return;
  }
  if (static_cast<std::uint64_t>(hdrOffset) + kMessageHeaderSize > area_.jhrSize) {
    Report(findings::IndexRecordPastEnd(record, msgNum, hdrOffset, area_.jhrSize));
  } else if (hdrOffset >= walkEnd_ && SignatureAt(jhr, hdrOffset)) {
    ++unreached_;
    Report(findings::IndexRecordUnreached(record, msgNum, hdrOffset));
  } else {
    Report(findings::IndexRecordNoHeader(record, msgNum, hdrOffset));
  }
}

// The records in order, read straight through in blocks. A read that fails
// (the file was opened, so this is a failing disk) ends the pass: the
// standard check reports the index as unreadable at the headers.
void DeepCheck::CheckIndexRecords(platform::FileHandle jhr, platform::FileHandle jdx) {
  if (!std::is_sorted(recordsSeen_.begin(), recordsSeen_.end())) std::sort(recordsSeen_.begin(), recordsSeen_.end());
  std::size_t seen = 0;
  std::vector<std::uint8_t>& block = memory_.indexBlock;
  block.resize(kIndexBlockRecords * kIndexRecordSize);
  std::uint32_t record = 0;
  while (record < area_.indexRecords) {
    std::size_t want = std::min<std::size_t>(kIndexBlockRecords, area_.indexRecords - record);
    long long n = platform::ReadFileAt(jdx, static_cast<std::uint64_t>(record) * kIndexRecordSize, block.data(),
                                       want * kIndexRecordSize);
    if (n <= 0) return;
    std::size_t got = static_cast<std::size_t>(n) / kIndexRecordSize;
    for (std::size_t i = 0; i < got; ++i, ++record) {
      if (seen < recordsSeen_.size() && recordsSeen_[seen] == record) {
        ++seen;  // tested in the scan
        continue;
      }
      JamIndexRecord entry;
      std::copy_n(block.data() + i * kIndexRecordSize, kIndexRecordSize, entry.bytes);
      if (!entry.IsEmpty()) CheckIndexRecord(jhr, record, entry);
    }
    if (got < want) return;  // the file got shorter since it was measured
  }
}

// A ReplyTo names a message by number: it must be a header walked, and that
// header's MSGIDcrc the CRC the reply keeps of its REPLY kludge.
void DeepCheck::CheckReplyLinks() {
  if (replyLinks_.empty()) return;
  ReplyLinkTable table;
  for (const WalkedHeader& header : walked_) table.Add(header.msgNum, header.msgIdCrc);
  std::vector<std::uint32_t> wrong;
  const ReplyLink* first = nullptr;
  for (const ReplyLink& link : replyLinks_) {
    if (table.Holds(link.replyTo, link.replyCrc)) continue;
    if (first == nullptr) first = &link;
    wrong.push_back(link.msgNum);
  }
  if (first != nullptr) Report(findings::ReplyLinkMismatch(std::move(wrong), first->offset, first->replyTo));
}

void DeepCheck::CheckHighwater() {
  const std::int64_t highest = std::max<std::int64_t>(
      static_cast<std::int64_t>(fixed_.BaseMsgNum()) + area_.indexRecords - 1, 0);
  const std::uint32_t highwater = DecodeFixed32(fixed_.bytes + kFixedHighwaterOffset);
  if (highwater > highest) Report(findings::HighwaterAboveHighest(highwater, static_cast<std::uint64_t>(highest)));
}

// Readers use UserCRC only to find a user's mail faster, so a writer that
// does not keep it at all loses nothing: when no record is right and every
// one holds the same value (CrashMail's one CRC, MBSE's 0), that is the
// writer's habit, one notice. Wrong records beside right ones are damage,
// whatever they hold.
void DeepCheck::ReportUserCrcs() {
  if (wrongUserCrcs_.empty()) return;
  if (rightUserCrcs_ == 0 && !wrongUserCrcsDiffer_) {
    Report(findings::UserCrcNotKept(area_.name, static_cast<std::uint32_t>(wrongUserCrcs_.size()),
                                    firstWrongUserCrc_));
    return;
  }
  // In index order, as message numbers.
  if (!std::is_sorted(wrongUserCrcs_.begin(), wrongUserCrcs_.end())) {
    std::sort(wrongUserCrcs_.begin(), wrongUserCrcs_.end());
  }
  for (std::uint32_t& record : wrongUserCrcs_) record += fixed_.BaseMsgNum();
  Report(findings::UserCrcMismatch(std::move(wrongUserCrcs_), firstWrongOffset_, firstWrongUserCrc_,
                                   firstWrongExpected_));
}

void DeepCheck::WalkPastBreak(platform::FileHandle jhr, std::uint64_t at) {
  HeaderResync resync(jhr, area_.jhrSize);
  JamMessageHeader header;
  SubfieldFacts facts;
  for (;;) {
    std::optional<std::uint64_t> next = resync.NextHeaderAfter(at);
    if (!next) return;
    // The headers from there to the next break, counted first: the gap's
    // notice comes before their findings.
    std::uint32_t headers = 0;
    std::uint64_t end = *next;
    while (resync.ReadHeader(end, &header, &facts)) {
      ++headers;
      end += kMessageHeaderSize + static_cast<std::uint64_t>(header.SubfieldLen());
    }
    Report(findings::HeaderGap(at, *next - at, headers));
    for (std::uint64_t offset = *next; offset < end && resync.ReadHeader(offset, &header, &facts);
         offset += kMessageHeaderSize + static_cast<std::uint64_t>(header.SubfieldLen())) {
      CheckHeader(header, static_cast<std::uint32_t>(offset), facts, nullptr);
    }
    // A whole header short of the end: trailing bytes, or the next gap.
    if (end + kMessageHeaderSize > area_.jhrSize || end > kLastOffset) return;
    at = end;
  }
}

void DeepCheck::Finish(platform::FileHandle jhr, platform::FileHandle jdx) {
  if (!area_.jdtFound) Report(findings::MissingTexts(area_.jdtName));
  CheckIndexRecords(jhr, jdx);
  if (unreached_ != 0) Report(findings::UnreachedHeaders(unreached_));
  ReportUserCrcs();
  if (msgIdCrcs_.headers != 0) {
    Report(findings::MsgIdCrcMismatch(msgIdCrcs_.headers, msgIdCrcs_.firstOffset, msgIdCrcs_.firstValue,
                                      msgIdCrcs_.firstExpected));
  }
  if (replyCrcs_.headers != 0) {
    Report(findings::ReplyCrcMismatch(replyCrcs_.headers, replyCrcs_.firstOffset, replyCrcs_.firstValue,
                                      replyCrcs_.firstExpected));
  }
  CheckReplyLinks();
  CheckHighwater();
  // The highest number the index covers, in 64 bits; a lastread of 0 (nothing
  // read yet) is never above it.
  std::int64_t highest = static_cast<std::int64_t>(fixed_.BaseMsgNum()) + area_.indexRecords - 1;
  CheckLastread(area_.jlrName, static_cast<std::uint64_t>(std::max<std::int64_t>(highest, 0)), reporter_, progress_);
}

}  // namespace quarvel
