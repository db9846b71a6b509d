// SPDX-License-Identifier: MIT
#include "repair/area_mender.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <string_view>
#include <unordered_map>

#include "jam/jam_records.h"
#include "jam/reply_links.h"
#include "util/coding.h"

namespace quarvel::repair {

namespace {

// Subfield bytes copied from the old .JHR to the new one in one piece.
constexpr std::size_t kCopyBytes = 1 << 20;
// Index records compared with the old .JDX in one read.
constexpr std::size_t kCompareRecords = 8192;

// The ceiling of the 32-bit fields: it bounds the count of old index records, the message numbers
// given out and the header offsets the index can hold.
constexpr std::uint32_t kMaxNumber = std::numeric_limits<std::uint32_t>::max();

}  // namespace

// Works the whole mending out in memory and writes nothing. The order matters: Number settles the
// message numbers and baseMsgNum_, Relink writes those numbers into the links, BuildIndex places
// records by them, and the fixed header and .JLR are then held against the length of the new
// index. WriteHeaders reads from the same window_ later, so files.jhr has to stay open until then.
bool AreaMender::Plan(const AreaFiles& files, std::string* reason) {
  changes_.clear();
  links_.clear();
  lastread_.reset();
  index_.clear();
  long long jhrLength = platform::FileLength(files.jhr);
  long long jdxLength = platform::FileLength(files.jdx);
  if (jhrLength < 0 || jdxLength < 0) {
    *reason = "the files cannot be measured";
    return false;
  }
  window_.emplace(files.jhr, static_cast<std::uint64_t>(jhrLength));
  const std::uint8_t* fixed = window_->Get(0, kFixedHeaderSize);
  if (fixed == nullptr) {
    *reason = window_->failed() ? "reading the .JHR failed" : "the fixed header is not whole";
    return false;
  }
  if (!IsJamSignature(fixed + kFixedSignatureOffset)) {
    *reason = "the fixed header has no JAM signature";
    return false;
  }
  // Copied out because the old counters are still needed after the window has been asked for other
  // parts of the file.
  oldFixed_.assign(fixed, fixed + kFixedHeaderSize);
  // Without .JDT every text would seem to lie past its end: a moved or
  // misnamed text file must not cost the headers their text ranges.
  if (!files.jdtFound) {
    *reason = "there is no .JDT to hold the texts against";
    return false;
  }
  // Only whole records count. With records of 8 bytes, a .JDX of 20 bytes has 2, and the 4 bytes
  // left over are told as dropped further down.
  oldRecords_ = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(static_cast<std::uint64_t>(jdxLength) / kIndexRecordSize, kMaxNumber));
  if (!recovery_.Walk(*window_, files.jdtSize)) {
    *reason = "reading the .JHR failed";
    return false;
  }

  const std::vector<RecoveredHeader>& found = recovery_.headers();
  jdtSize_ = files.jdtSize;
  // Mended reads links_[i] for every header, so the table has to be full before the first call of
  // it below.
  links_.resize(found.size());
  // The reply links as the headers hold them, read again: the walk keeps
  // only what it tests.
  for (std::size_t i = 0; i < found.size(); ++i) {
    // ReplyTo, Reply1st and ReplyNext lie side by side, 4 bytes each, so one read of 12 bytes gets
    // all three.
    const std::uint8_t* p = window_->Get(static_cast<std::uint64_t>(found[i].offset) + kHeaderReplyToOffset, 12);
    if (p == nullptr) {
      *reason = "reading the .JHR failed";
      return false;
    }
    links_[i] = Links{found[i].msgNum, DecodeFixed32(p), DecodeFixed32(p + 4), DecodeFixed32(p + 8)};
  }

  // The chain and the cuts, in file order.
  for (const ChainBreak& gap : recovery_.breaks()) {
    // A resumedAt of 0 means that no further header was found after the break. Everything from
    // dropFrom to the end of the file then goes, and a break exactly at the end drops nothing and
    // is not told.
    if (gap.resumedAt != 0) {
      changes_.push_back(findings::ResyncedHeaders(gap.dropFrom, gap.resumedAt, gap.resumedAt - gap.dropFrom));
    } else if (window_->size() > gap.dropFrom) {
      changes_.push_back(findings::DroppedTrailingBytes(files.jhrName, gap.dropFrom, window_->size() - gap.dropFrom));
    }
  }
  for (std::size_t i = 0; i < found.size(); ++i) {
    const RecoveredHeader& old = found[i];
    const MendedHeader header = Mended(i);
    if (header.subfieldLen != old.subfieldLen) {
      changes_.push_back(findings::CutSubfields(old.offset, old.msgNum, old.subfieldLen, header.subfieldLen));
    }
    // The offset is compared as well as the length: an empty text whose offset lies past the end
    // of .JDT changes only in its offset, which becomes 0.
    if (header.txtOffset != old.txtOffset || header.txtLen != old.txtLen) {
      changes_.push_back(findings::CutTextLength(old.offset, old.msgNum, old.txtLen, header.txtLen));
    }
  }

  // From here on links_ holds the final numbers, while the recovered headers keep the old ones for
  // the findings to name.
  if (!Number(files, reason)) return false;

  std::uint32_t crcsFixed = 0;
  std::uint32_t firstCrcFixed = 0;
  for (std::size_t i = 0; i < found.size(); ++i) {
    const RecoveredHeader& old = found[i];
    const MendedHeader header = Mended(i);
    // Counts headers, not fields: one with both CRCs and its revision wrong adds 1. The offset of
    // the first is kept so that the finding can point at a place.
    if (header.msgIdCrc != old.msgIdCrc || header.replyCrc != old.replyCrc || header.revision != old.revision) {
      if (crcsFixed++ == 0) firstCrcFixed = old.offset;
    }
  }
  if (crcsFixed != 0) changes_.push_back(findings::FixedCrcs(crcsFixed, firstCrcFixed));

  if (!Relink(reason)) return false;

  if (!BuildIndex(files, reason)) return false;
  if (jdxLength % kIndexRecordSize != 0) {
    changes_.push_back(findings::DroppedTrailingBytes(files.jdxName,
                                                      static_cast<std::uint64_t>(jdxLength) / kIndexRecordSize *
                                                          kIndexRecordSize,
                                                      static_cast<std::uint64_t>(jdxLength) % kIndexRecordSize));
  }

  std::uint32_t active = 0;
  for (const RecoveredHeader& old : found) active += old.deleted() ? 0 : 1;
  // Starting from the old bytes keeps every field that is not set below as it was.
  fixed_ = oldFixed_;
  JamFixedHeader before;
  std::memcpy(before.bytes, oldFixed_.data(), kFixedHeaderSize);
  if (before.ActiveMsgs() != active) {
    EncodeFixed32(fixed_.data() + kFixedActiveMsgsOffset, active);
    changes_.push_back(findings::FixedActiveCount(before.ActiveMsgs(), active));
  }
  EncodeFixed32(fixed_.data() + kFixedBaseMsgNumOffset, baseMsgNum_);
  // The last number the new index covers: base 1 with 50 records gives 50. An empty index with
  // base 0 would give -1, which is raised to 0 so that it fits the unsigned fields.
  const std::int64_t highest =
      std::max<std::int64_t>(static_cast<std::int64_t>(baseMsgNum_) + index_.size() / kIndexRecordSize - 1, 0);
  const std::uint32_t highwater = DecodeFixed32(oldFixed_.data() + kFixedHighwaterOffset);
  // The mark is only lowered, when it points past the last message. One below that is valid and
  // stays.
  if (highwater > highest) {
    EncodeFixed32(fixed_.data() + kFixedHighwaterOffset, static_cast<std::uint32_t>(highest));
    changes_.push_back(findings::FixedHighwater(highwater, static_cast<std::uint32_t>(highest)));
  }
  // Has to come before the test of changes_, so that a mended .JLR alone also moves the
  // modification counter.
  MendLastread(files);
  // Last of all, since any change told above counts. Programs that keep a copy of the base's state
  // see by the counter that they must read it again.
  if (!changes_.empty()) {
    EncodeFixed32(fixed_.data() + kFixedModCounterOffset, DecodeFixed32(oldFixed_.data() + kFixedModCounterOffset) + 1);
  }
  return true;
}

// Gives every active header a number of its own within reach of the index.
bool AreaMender::Number(const AreaFiles& files, std::string* reason) {
  const std::vector<RecoveredHeader>& found = recovery_.headers();
  const std::uint32_t oldBase = DecodeFixed32(oldFixed_.data() + kFixedBaseMsgNumOffset);
  // The index may grow to twice the headers and 1000 records more, or stay
  // as long as it was.
  const std::uint64_t limit = std::max<std::uint64_t>(2 * static_cast<std::uint64_t>(found.size()) + 1000, oldRecords_);
  const std::uint64_t oldTop = oldRecords_ > 0 ? static_cast<std::uint64_t>(oldBase) + oldRecords_ - 1 : oldBase;
  std::vector<bool> renumber(found.size(), false);
  // The index ends at the highest active number it keeps, not where the old
  // one ended: a number below BaseMsgNum is garbage only when the index from
  // it to that number would be too long. That top is the highest number at
  // or above BaseMsgNum within reach, else the highest below it.
  std::uint64_t top = 0;
  bool topAbove = false;
  for (const RecoveredHeader& header : found) {
    const std::uint64_t n = header.msgNum;
    if (header.deleted()) continue;
    // A number too far above the base is passed over here. Taken as the top, it would make good
    // numbers below the base look out of reach.
    if (n >= oldBase && (n <= oldTop || n - oldBase + 1 <= limit)) {
      top = topAbove ? std::max(top, n) : n;
      topAbove = true;
    } else if (n < oldBase && !topAbove) {
      top = std::max(top, n);
    }
  }
  std::uint32_t base = oldBase;
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (found[i].deleted() || found[i].msgNum >= oldBase) continue;
    // With a top of 5009 and a limit of 1020, number 3 would need 5007 records and is given up;
    // with a top of 520 it needs 518, so it stays and the base goes down to 3. The top is at least
    // as high as each number tested here, so the subtraction cannot wrap.
    if (top - found[i].msgNum + 1 > limit) {
      renumber[i] = true;
    } else {
      base = std::min(base, found[i].msgNum);
    }
  }
  for (std::size_t i = 0; i < found.size(); ++i) {
    const std::uint32_t n = found[i].msgNum;
    if (found[i].deleted() || renumber[i] || n < base) continue;
    // Measured from the base as it is after lowering. Numbers the old index reached are not given
    // up here, however long that index was.
    if (n > oldTop && static_cast<std::uint64_t>(n) - base + 1 > limit) renumber[i] = true;
  }

  // Two active headers with one number: the index decides, else the file.
  // Positions as 32 bits (a .JHR holds fewer headers than that), and the
  // keepers of the few duplicates in a map: the tables of a million
  // headers stay small.
  std::vector<std::uint32_t> order;
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (!found[i].deleted() && !renumber[i]) order.push_back(static_cast<std::uint32_t>(i));
  }
  // The sort is stable, so headers with the same number stay in file order and the first of each
  // run is the first in the file.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return found[a].msgNum < found[b].msgNum; });
  std::unordered_map<std::size_t, std::size_t> keeperOf;
  for (std::size_t start = 0; start < order.size();) {
    std::size_t end = start + 1;
    while (end < order.size() && found[order[end]].msgNum == found[order[start]].msgNum) ++end;
    if (end - start > 1) {
      const std::uint32_t n = found[order[start]].msgNum;
      std::size_t keeper = order[start];
      // Record n - oldBase of the old .JDX belongs to number n: with base 1, number 7 is record 6.
      // Outside the old index there is nothing to ask, and the first header in the file keeps the
      // number.
      if (n >= oldBase && static_cast<std::uint64_t>(n) - oldBase < oldRecords_) {
        std::uint8_t record[kIndexRecordSize];
        if (platform::ReadFileAt(files.jdx, static_cast<std::uint64_t>(n - oldBase) * kIndexRecordSize, record,
                                 sizeof record) == static_cast<long long>(sizeof record)) {
          // The old index holds offsets in the old .JHR, the same as those of the recovered
          // headers. If the record points at none of the duplicates, the first in the file stays
          // the keeper.
          const std::uint32_t pointed = DecodeFixed32(record + kIndexHdrOffsetOffset);
          for (std::size_t k = start; k < end; ++k) {
            if (found[order[k]].offset == pointed) keeper = order[k];
          }
        }
      }
      for (std::size_t k = start; k < end; ++k) {
        if (order[k] != keeper) {
          renumber[order[k]] = true;
          keeperOf[order[k]] = keeper;
        }
      }
    }
    start = end;
  }

  // The highest number kept: of the active headers, and of the deleted ones
  // within reach of the index, whose numbers a new one must not take.
  std::int64_t highest = static_cast<std::int64_t>(base) - 1;
  for (std::size_t i = 0; i < found.size(); ++i) {
    const std::uint32_t n = found[i].msgNum;
    if (renumber[i] || n < base) continue;
    // A deleted header with a number far off must not push the new numbers out of reach of the
    // index, so it is left out.
    if (found[i].deleted() && static_cast<std::uint64_t>(n) - base >= limit) continue;
    highest = std::max<std::int64_t>(highest, n);
  }
  // Kept in 64 bits: after the highest 32-bit number, next is one past kMaxNumber and is caught
  // below instead of wrapping to 0.
  std::int64_t next = highest + 1;
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (!renumber[i]) continue;
    if (next > kMaxNumber) {
      *reason = "there are no message numbers left for the renumbered headers";
      return false;
    }
    links_[i].msgNum = static_cast<std::uint32_t>(next++);
    auto keeper = keeperOf.find(i);
    if (keeper != keeperOf.end()) {
      // An entry in keeperOf tells a duplicate from a number out of reach, and gives the finding
      // the header that kept the number.
      changes_.push_back(
          findings::RenumberedDuplicate(found[i].offset, found[i].msgNum, links_[i].msgNum, found[keeper->second].offset));
    } else {
      changes_.push_back(findings::RenumberedGarbage(found[i].offset, found[i].msgNum, links_[i].msgNum));
    }
  }
  baseMsgNum_ = base;
  if (base != oldBase) changes_.push_back(findings::LoweredBaseMsgnum(oldBase, base));
  return true;
}

// The reply links are left alone while every ReplyTo holds; when one does
// not, the whole area is relinked from the kludges, so that ReplyTo,
// Reply1st and ReplyNext agree with each other again.
bool AreaMender::Relink(std::string* reason) {
  const std::vector<RecoveredHeader>& found = recovery_.headers();
  ReplyLinkTable table;
  // Filled with the new numbers and the CRCs taken from the subfields, deleted headers included,
  // so that the links are tested against the area as it will be written.
  for (std::size_t i = 0; i < found.size(); ++i) table.Add(links_[i].msgNum, Mended(i).msgIdCrc);
  bool holds = true;
  for (std::size_t i = 0; i < found.size() && holds; ++i) {
    // A ReplyTo of 0 names no message, so there is nothing to test.
    if (found[i].deleted() || links_[i].replyTo == 0) continue;
    holds = table.Holds(links_[i].replyTo, Mended(i).replyCrc);
  }
  if (holds) return true;
  // The texts are read only when a link fails, which spares an area with good links the time and
  // the memory.
  if (!recovery_.ReadTexts(*window_)) {
    *reason = "reading the .JHR failed";
    return false;
  }

  // The MSGID texts, compared as text: the first active header with one.
  std::unordered_map<std::string_view, std::size_t> byMsgId;
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (found[i].deleted() || recovery_.MsgIdText(i).empty()) continue;
    // emplace leaves an existing entry alone, which is what makes the first header win. The keys
    // are views, so the texts must stay where they are while the map is used.
    byMsgId.emplace(recovery_.MsgIdText(i), i);
  }
  const std::vector<Links> before = links_;
  // found.size() is no valid position and stands for "no parent".
  std::vector<std::size_t> parent(found.size(), found.size());
  std::vector<std::size_t> replies;
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (found[i].deleted() || recovery_.ReplyText(i).empty()) continue;
    auto at = byMsgId.find(recovery_.ReplyText(i));
    // A reply to a MSGID that is not in the area, or to the header itself, gets no parent; a link
    // to itself would be a loop.
    if (at == byMsgId.end() || at->second == i) continue;
    parent[i] = at->second;
    replies.push_back(i);
  }
  for (std::size_t i = 0; i < found.size(); ++i) {
    // Deleted headers keep the links they had. They are not in byMsgId either, so no new link
    // leads to one.
    if (found[i].deleted()) continue;
    links_[i].replyTo = parent[i] < found.size() ? links_[parent[i]].msgNum : 0;
    links_[i].reply1st = 0;
    links_[i].replyNext = 0;
  }
  // Each message's replies in the order of their numbers.
  std::stable_sort(replies.begin(), replies.end(), [&](std::size_t a, std::size_t b) {
    // Sorting by parent first puts the replies to one message side by side, which the loop below
    // relies on to find where each family starts and ends.
    return parent[a] != parent[b] ? parent[a] < parent[b] : links_[a].msgNum < links_[b].msgNum;
  });
  // Example: replies 12, 15 and 20 to message 10 give Reply1st 12 in 10, ReplyNext 15 in 12 and 20
  // in 15. The last keeps the 0 set above, which ends the chain.
  for (std::size_t k = 0; k < replies.size(); ++k) {
    const std::size_t child = replies[k];
    if (k == 0 || parent[replies[k - 1]] != parent[child]) links_[parent[child]].reply1st = links_[child].msgNum;
    if (k + 1 < replies.size() && parent[replies[k + 1]] == parent[child]) {
      links_[child].replyNext = links_[replies[k + 1]].msgNum;
    }
  }
  std::uint32_t changed = 0;
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (links_[i].replyTo != before[i].replyTo || links_[i].reply1st != before[i].reply1st ||
        links_[i].replyNext != before[i].replyNext) {
      ++changed;
    }
  }
  changes_.push_back(findings::RelinkedReplies(changed, static_cast<std::uint32_t>(replies.size())));
  return true;
}

// Relies on Number: each active header has a number of its own, not below baseMsgNum_. Two with
// the same number would overwrite each other's record, and a lower one would land outside the
// table.
bool AreaMender::BuildIndex(const AreaFiles& files, std::string* reason) {
  const std::vector<RecoveredHeader>& found = recovery_.headers();
  std::int64_t top = static_cast<std::int64_t>(baseMsgNum_) - 1;
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (!found[i].deleted()) top = std::max<std::int64_t>(top, links_[i].msgNum);
  }
  const std::size_t records = static_cast<std::size_t>(top - baseMsgNum_ + 1);
  // A record of all 0xFF is JAM's mark for a number without a message. Active numbers 1, 2 and 5
  // with base 1 give 5 records, of which 3 and 4 stay that way.
  index_.assign(records * kIndexRecordSize, 0xFF);
  // Each header lands right after the one before it in the new .JHR.
  std::uint64_t offset = kFirstHeaderOffset;
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (offset > kMaxNumber) {
      *reason = "the mended .JHR would be too long";
      return false;
    }
    // A deleted header gets no record but still takes its room in the new .JHR, so the offset
    // moves on for it too.
    if (!found[i].deleted()) {
      std::uint8_t* record = index_.data() + static_cast<std::size_t>(links_[i].msgNum - baseMsgNum_) * kIndexRecordSize;
      EncodeFixed32(record + kIndexUserCrcOffset, found[i].recipientCrcOfSubfields);
      EncodeFixed32(record + kIndexHdrOffsetOffset, static_cast<std::uint32_t>(offset));
    }
    // Must add up exactly what WriteHeaders writes for a header, in the same order; otherwise
    // every later record would point into the middle of another header.
    offset += kMessageHeaderSize + found[i].keptSubfields;
  }
  // How many records differ from the old ones, counting those that come or go.
  std::uint64_t changed = records > oldRecords_ ? records - oldRecords_ : oldRecords_ - records;
  std::vector<std::uint8_t> block(kCompareRecords * kIndexRecordSize);
  const std::size_t common = std::min<std::size_t>(records, oldRecords_);
  for (std::size_t record = 0; record < common;) {
    std::size_t want = std::min(kCompareRecords, common - record);
    long long n = platform::ReadFileAt(files.jdx, static_cast<std::uint64_t>(record) * kIndexRecordSize, block.data(),
                                       want * kIndexRecordSize);
    std::size_t got = n > 0 ? static_cast<std::size_t>(n) / kIndexRecordSize : 0;
    for (std::size_t k = 0; k < want; ++k) {
      // Records a short read did not deliver count as changed, so a failed comparison can only
      // make the count larger. The index itself does not depend on it.
      if (k >= got || std::memcmp(block.data() + k * kIndexRecordSize,
                                  index_.data() + (record + k) * kIndexRecordSize, kIndexRecordSize) != 0) {
        ++changed;
      }
    }
    record += want;
  }
  if (changed != 0) changes_.push_back(findings::FixedIndex(records, changed));
  return true;
}

// The header as it will be written. The findings, the link test and WriteHeaders all get it from
// here, so what is told and what is written agree. Before Number has run, it carries the old
// message number.
MendedHeader AreaMender::Mended(std::size_t i) const {
  const RecoveredHeader& old = recovery_.headers()[i];
  MendedHeader header;
  header.msgNum = links_[i].msgNum;
  header.replyTo = links_[i].replyTo;
  header.reply1st = links_[i].reply1st;
  header.replyNext = links_[i].replyNext;
  header.subfieldLen = old.keptSubfields;
  header.txtOffset = old.txtOffset;
  header.txtLen = old.txtLen;
  header.msgIdCrc = old.msgIdCrc;
  header.replyCrc = old.replyCrc;
  header.revision = old.revision;
  // A deleted header keeps its text range, CRCs and revision; only its subfields may have been
  // cut.
  if (old.deleted()) return header;
  // An active header: its text cut to what .JDT holds, its CRCs those of its
  // subfields, revision 1.
  if (old.txtOffset > jdtSize_) {
    header.txtOffset = 0;
    header.txtLen = 0;
  } else if (static_cast<std::uint64_t>(old.txtOffset) + old.txtLen > jdtSize_) {
    // With a .JDT of 1000 bytes, a text at 900 of length 300 is cut to 100. The sum is tested in
    // 64 bits, since an offset and a length near the 32-bit limit would wrap and seem to fit.
    header.txtLen = static_cast<std::uint32_t>(jdtSize_ - old.txtOffset);
    // Reached when the text starts exactly at the end of .JDT: nothing is left of it, so it is
    // written like one that starts beyond.
    if (header.txtLen == 0) header.txtOffset = 0;
  }
  header.msgIdCrc = old.msgIdCrcOfSubfields;
  header.replyCrc = old.replyCrcOfSubfields;
  header.revision = kHeaderRevision;
  return header;
}

// Sets lastread_ only when something differs. Left unset, it makes the fix write no new .JLR and
// leave the old one in place.
void AreaMender::MendLastread(const AreaFiles& files) {
  if (!files.jlr) return;
  const std::vector<std::uint8_t>& old = *files.jlr;
  const std::uint64_t highest = static_cast<std::uint64_t>(
      std::max<std::int64_t>(static_cast<std::int64_t>(baseMsgNum_) + index_.size() / kIndexRecordSize - 1, 0));
  // With records of 16 bytes, a file of 40 keeps 32, and the 8 after them are told as dropped.
  const std::size_t whole = old.size() / kLastreadRecordSize * kLastreadRecordSize;
  std::vector<std::uint8_t> bytes(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(whole));
  std::uint32_t changed = 0;
  for (std::size_t at = 0; at < whole; at += kLastreadRecordSize) {
    JamLastreadRecord record;
    std::memcpy(record.bytes, bytes.data() + at, kLastreadRecordSize);
    if (!record.InUse()) continue;
    bool change = false;
    // Each mark is lowered by itself, but the record counts once. With a highest number of 50,
    // marks of 60 and 45 become 50 and 45.
    if (record.LastReadMsg() > highest) {
      EncodeFixed32(bytes.data() + at + kLastreadLastReadMsgOffset, static_cast<std::uint32_t>(highest));
      change = true;
    }
    if (record.HighReadMsg() > highest) {
      EncodeFixed32(bytes.data() + at + kLastreadHighReadMsgOffset, static_cast<std::uint32_t>(highest));
      change = true;
    }
    changed += change ? 1 : 0;
  }
  if (changed != 0) changes_.push_back(findings::FixedLastread(changed, highest));
  if (whole != old.size()) changes_.push_back(findings::DroppedTrailingBytes(files.jlrName, whole, old.size() - whole));
  if (changed != 0 || whole != old.size()) lastread_ = std::move(bytes);
}

// Needs a Plan that succeeded. Writes the fixed header and then each header with its kept
// subfields, without gaps and in file order, as BuildIndex reckoned the offsets. The caller
// finishes the sink.
bool AreaMender::WriteHeaders(ByteSink& sink, std::string* reason) {
  if (!sink.Write(fixed_.data(), fixed_.size())) {
    *reason = "writing the new .JHR failed";
    return false;
  }
  const std::vector<RecoveredHeader>& found = recovery_.headers();
  for (std::size_t i = 0; i < found.size(); ++i) {
    const RecoveredHeader& old = found[i];
    const MendedHeader header = Mended(i);
    const std::uint8_t* p = window_->Get(old.offset, kMessageHeaderSize);
    if (p == nullptr) {
      *reason = "reading the .JHR failed";
      return false;
    }
    std::uint8_t bytes[kMessageHeaderSize];
    // The old header is taken whole and only the mended fields are written over it, so everything
    // else in it survives.
    std::memcpy(bytes, p, kMessageHeaderSize);
    EncodeFixed16(bytes + kHeaderRevisionOffset, header.revision);
    EncodeFixed32(bytes + kHeaderSubfieldLenOffset, header.subfieldLen);
    EncodeFixed32(bytes + kHeaderMsgIdCrcOffset, header.msgIdCrc);
    EncodeFixed32(bytes + kHeaderReplyCrcOffset, header.replyCrc);
    EncodeFixed32(bytes + kHeaderReplyToOffset, header.replyTo);
    EncodeFixed32(bytes + kHeaderReply1stOffset, header.reply1st);
    EncodeFixed32(bytes + kHeaderReplyNextOffset, header.replyNext);
    EncodeFixed32(bytes + kHeaderMsgNumOffset, header.msgNum);
    EncodeFixed32(bytes + kHeaderTxtOffsetOffset, header.txtOffset);
    EncodeFixed32(bytes + kHeaderTxtLenOffset, header.txtLen);
    if (!sink.Write(bytes, sizeof bytes)) {
      *reason = "writing the new .JHR failed";
      return false;
    }
    // Read from the old place but written straight after the header. Bytes past the kept length
    // are not copied, which is how a cut takes effect and how gaps in the chain close.
    std::uint64_t at = static_cast<std::uint64_t>(old.offset) + kMessageHeaderSize;
    std::uint64_t left = header.subfieldLen;
    while (left > 0) {
      std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, kCopyBytes));
      const std::uint8_t* data = window_->Get(at, piece);
      if (data == nullptr) {
        *reason = "reading the .JHR failed";
        return false;
      }
      if (!sink.Write(data, piece)) {
        *reason = "writing the new .JHR failed";
        return false;
      }
      at += piece;
      left -= piece;
    }
  }
  return true;
}

}  // namespace quarvel::repair
