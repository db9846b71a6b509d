// SPDX-License-Identifier: MIT
// What the area check found, as data: a stable code, how it counts, where in
// the base it is, the numbers involved and the lines of text that show it.
// Every presenter (screen, log, plain lines, the report) works from this.
#ifndef QUARVEL_JAM_FINDING_H_
#define QUARVEL_JAM_FINDING_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarvel {

enum class FindingCode {
  kCannotOpen,              // .JHR or .JDX cannot be opened
  kFixedHeaderUnreadable,   // fewer than 1024 bytes of fixed header
  kBadFixedHeaderSignature,
  kBadHeaderSignature,      // a message header without "JAM\0": the scan stops
  kDuplicateMsgnum,         // one for each earlier active header with the number
  kTextOffsetPastEnd,
  kMsgnumBelowBase,
  kMsgnumAboveHighest,
  kIndexUnreadable,
  kIndexMismatch,
  kActiveCountMismatch,
  kTrailingData,            // notice: 1 to 75 bytes where a header should start
  kIndexLength,             // notice: .JDX ends in a partial record
  // The deep check's findings (--deep).
  kTextPastEnd,             // TxtOffset + TxtLen beyond the end of .JDT
  kSubfieldsPastEnd,        // SubfieldLen reaches past the end of .JHR
  kSubfieldOverrun,         // a subfield's data runs past SubfieldLen
  kSubfieldLeftover,        // bytes after the last subfield, too few for another
  kBadRevision,             // a header revision other than 1
  kIndexRecordPastEnd,      // an index record's HdrOffset lies past the end of .JHR
  kIndexRecordNoHeader,     // ... where no message header starts
  kIndexRecordUnreached,    // ... at a header beyond where the header chain broke
  kIndexRecordWrongHeader,  // ... at a header with another message number
  kUnreachedHeaders,        // notice: how many index records point at unreached headers
  kUserCrcMismatch,         // one summary of every index record with a wrong UserCRC
  kMsgIdCrcMismatch,        // notice: headers whose MSGIDcrc is not the CRC of their MSGID
  kReplyCrcMismatch,        // notice: the same for REPLYcrc and REPLYID
  kMissingTexts,            // notice: there is no .JDT
  kLastreadLength,          // .JLR is not a whole number of 16-byte records
  kLastreadAboveHighest,    // notice: a lastread above the highest message number
  kReplyLinkMismatch,       // one summary of every ReplyTo that names the wrong message or none
  kHighwaterAboveHighest,   // Husky's highwater at .JHR offset 24 above the highest number
  // What a fix (--fix) changed, each a notice, and the fix given up.
  kFixedActiveCount,
  kFixedIndex,
  kRenumberedDuplicate,     // an active header given a new number: a duplicate's or a garbage one
  kLoweredBaseMsgnum,
  kResyncedHeaders,         // the header chain picked up again after a break
  kCutTextLength,
  kCutSubfields,
  kFixedCrcs,               // MSGIDcrc, REPLYcrc or Revision set from the header's subfields
  kRelinkedReplies,
  kFixedHighwater,
  kFixedLastread,
  kDroppedTrailingBytes,
  kFixAbandoned,            // an error: the area is left as it was
  kFixDone,                 // the mended files are in place, the old ones in the backup
  kFixDryRun,               // --dry-run: the changes were told, nothing replaced
  kFixFinished,             // a fix stopped half way finished from its journal
  kUserCrcNotKept,          // notice: every UserCRC holds one wrong value (a writer's habit)
  kHeaderGap,               // notice: bytes between two headers, and the headers after them
  // Areas that were not checked.
  kAreaBusy,                // notice: a writer held JAM's lock for longer than the wait
  kAreaChanged,             // notice: the files kept changing while they were checked
  // The Squish check's findings (squish/squish_finding.h).
  kSquishBadBaseHeader,      // a base header field out of range; the area stops when no chain can be walked
  kSquishBadFrameId,         // a frame of the message chain without AFAE4453h: the walk stops
  kSquishFrameOutside,       // a link to an offset below len or at or after end_frame
  kSquishPrevLink,           // prev_frame is not the frame before
  kSquishFrameLengths,       // msg_length, clen and frame_length do not fit together or in the file
  kSquishFrameType,          // a free, LZSS or unknown frame in the message chain
  kSquishFrameBeingUpdated,  // notice: a frame of type 3
  kSquishChainLoop,          // the message chain comes back to a frame it passed
  kSquishLastFrame,          // the chain's last frame is not last_frame, or its next is not 0
  kSquishCountMismatch,      // frames in the message chain against num_msg
  kSquishFreeChain,          // the free chain is broken
  kSquishIndexCount,         // .SQI records in use against num_msg
  kSquishIndexBlank,         // notice: blank .SQI records after the last one in use
  kSquishIndexMismatch,      // an index record not pointing at its message's frame
  kSquishUmsgidOrder,        // index UMSGIDs not strictly ascending
  kSquishUmsgidAboveUid,     // an index UMSGID at or above uid
  kSquishLastreadLength,     // notice: .SQL is not a whole number of UMSGIDs
  kSquishLastreadAboveUid,   // notice: a lastread UMSGID at or above uid
  kSquishHashMismatch,       // deep: one summary of the index records with a wrong hash
  kSquishUmsgidMismatch,     // deep: one summary of the frames whose UMSGID is not their record's
  kSquishControlInfo,        // deep: control information that is no run of kludges
  kSquishUnreachedFrames,    // deep notice: bytes between the frames that no chain covers
};

// An error adds one to the area's error count (a summary finding as many as
// it stands for, see Finding::msgNums); a notice is shown and logged but
// counts nothing.
enum class Severity { kError, kNotice };

// Whether a finding of `code` means that its area was not checked at all (its
// files could not be opened, a writer held them locked, they kept changing):
// a quiet run names such areas even when nothing else is wrong.
bool LeavesAreaUnchecked(FindingCode code);

// The code as the report spells it, such as "duplicate-msgnum".
const char* FindingCodeName(FindingCode code);
const char* SeverityName(Severity severity);

struct FindingValue {
  const char* name;  // such as "txtOffset"; a string literal
  std::uint64_t value;
};

struct Finding {
  FindingCode code;
  Severity severity;
  std::optional<std::uint32_t> offset;  // the message header's offset in .JHR (a frame's in .SQD)
  std::optional<std::uint32_t> msgNum;
  std::vector<FindingValue> values;
  std::vector<std::string> lines;  // the text, one shown message per line
  // A summary finding that stands for many cases of one kind (the UserCRC
  // summary): the message number of each, in index order. Empty for every
  // other finding.
  std::vector<std::uint32_t> msgNums;
};

// What `finding` adds to its area's error count: 0 for a notice, else 1, or
// for a summary the number of cases it stands for.
inline std::uint32_t ErrorCount(const Finding& finding) {
  if (finding.severity != Severity::kError) return 0;
  return finding.msgNums.empty() ? 1u : static_cast<std::uint32_t>(finding.msgNums.size());
}

// The findings of the check, with the text each one is shown with.
namespace findings {

Finding CannotOpenHeaders(const std::string& jhrName);
Finding CannotOpenIndex(const std::string& jdxName);
Finding FixedHeaderUnreadable(const std::string& jhrName);
Finding BadFixedHeaderSignature(const std::string& jhrName);
Finding BadHeaderSignature(std::uint32_t offset);
Finding DuplicateMsgnum(std::uint32_t msgNum, std::uint32_t offset, std::uint32_t earlierOffset);
Finding TextOffsetPastEnd(std::uint32_t offset, std::uint32_t msgNum, std::uint32_t txtOffset,
                          std::uint32_t jdtSize);
Finding MsgnumBelowBase(std::uint32_t offset, std::uint32_t msgNum, std::uint32_t baseMsgNum);
Finding MsgnumAboveHighest(std::uint32_t offset, std::uint32_t msgNum, std::uint32_t highest);
Finding IndexUnreadable(std::uint32_t offset, std::uint32_t msgNum);
Finding IndexMismatch(std::uint32_t offset, std::uint32_t msgNum, std::uint32_t hdrOffset);
Finding ActiveCountMismatch(std::uint32_t expected, std::uint32_t found);
Finding TrailingData(std::uint64_t at, std::uint64_t bytes);
Finding IndexLength(std::uint64_t bytesRead);

// The deep check's findings.
Finding TextPastEnd(std::uint32_t offset, std::uint32_t msgNum, std::uint32_t txtOffset, std::uint32_t txtLen,
                    std::uint64_t jdtSize);
Finding SubfieldsPastEnd(std::uint32_t offset, std::uint32_t msgNum, std::uint32_t subfieldLen,
                         std::uint64_t jhrSize);
// `at` is the file offset of the subfield head that fails.
Finding SubfieldOverrun(std::uint32_t offset, std::uint32_t msgNum, std::uint64_t at, std::uint16_t loId,
                        std::uint32_t datLen, std::uint32_t subfieldLen);
Finding SubfieldLeftover(std::uint32_t offset, std::uint32_t msgNum, std::uint64_t at, std::uint32_t bytes,
                         std::uint32_t subfieldLen);
Finding BadRevision(std::uint32_t offset, std::uint32_t msgNum, std::uint16_t revision);
// `record` is the index record's number k, for message BaseMsgNum + k.
Finding IndexRecordPastEnd(std::uint32_t record, std::uint32_t msgNum, std::uint32_t hdrOffset,
                           std::uint64_t jhrSize);
Finding IndexRecordNoHeader(std::uint32_t record, std::uint32_t msgNum, std::uint32_t hdrOffset);
Finding IndexRecordUnreached(std::uint32_t record, std::uint32_t msgNum, std::uint32_t hdrOffset);
// `msgNum` is BaseMsgNum + `record` in 64 bits: a record past the last
// 32-bit number belongs to no header, whatever number its header has.
Finding IndexRecordWrongHeader(std::uint32_t record, std::uint64_t msgNum, std::uint32_t hdrOffset,
                               std::uint32_t headerMsgNum);
Finding UnreachedHeaders(std::uint32_t records);
// The first wrong record's message number, header offset, UserCRC and the
// CRC its recipient needs; `msgNums` lists every wrong record.
Finding UserCrcMismatch(std::vector<std::uint32_t> msgNums, std::uint32_t firstOffset, std::uint32_t userCrc,
                        std::uint32_t expected);
Finding MsgIdCrcMismatch(std::uint32_t headers, std::uint32_t firstOffset, std::uint32_t msgIdCrc,
                         std::uint32_t expected);
Finding ReplyCrcMismatch(std::uint32_t headers, std::uint32_t firstOffset, std::uint32_t replyCrc,
                         std::uint32_t expected);
Finding MissingTexts(const std::string& jdtName);
Finding LastreadLength(const std::string& jlrName, std::uint64_t size);
Finding LastreadAboveHighest(std::uint32_t record, std::uint32_t userId, std::uint32_t lastReadMsg,
                             std::uint32_t highReadMsg, std::uint64_t highest);

// The deep check's tests of the reply links and of Husky's highwater.
// `msgNums` lists the headers whose ReplyTo is wrong, in file order; the
// first is at `firstOffset` and names `replyTo`.
Finding ReplyLinkMismatch(std::vector<std::uint32_t> msgNums, std::uint32_t firstOffset, std::uint32_t replyTo);
Finding HighwaterAboveHighest(std::uint32_t highwater, std::uint64_t highest);

// What a fix changed. Offsets and numbers are those of the base as it was.
Finding FixedActiveCount(std::uint32_t was, std::uint32_t now);
Finding FixedIndex(std::uint64_t records, std::uint64_t changed);
Finding RenumberedDuplicate(std::uint32_t offset, std::uint32_t msgNum, std::uint32_t newMsgNum,
                            std::uint32_t keeperOffset);
Finding RenumberedGarbage(std::uint32_t offset, std::uint32_t msgNum, std::uint32_t newMsgNum);
Finding LoweredBaseMsgnum(std::uint32_t was, std::uint32_t now);
Finding ResyncedHeaders(std::uint64_t at, std::uint64_t resumedAt, std::uint64_t bytes);
Finding CutTextLength(std::uint32_t offset, std::uint32_t msgNum, std::uint32_t txtLen, std::uint32_t newTxtLen);
Finding CutSubfields(std::uint32_t offset, std::uint32_t msgNum, std::uint32_t subfieldLen,
                     std::uint32_t newSubfieldLen);
Finding FixedCrcs(std::uint32_t headers, std::uint32_t firstOffset);
Finding RelinkedReplies(std::uint32_t headers, std::uint32_t links);
Finding FixedHighwater(std::uint32_t was, std::uint32_t now);
Finding FixedLastread(std::uint32_t records, std::uint64_t highest);
// `fileName` is the file as it was opened; `at` where the dropped bytes begin.
Finding DroppedTrailingBytes(const std::string& fileName, std::uint64_t at, std::uint64_t bytes);
Finding FixAbandoned(const std::string& area, const std::string& reason);
Finding FixDone(const std::string& area, const std::string& backupDir);
Finding FixDryRun(const std::string& area, std::uint32_t changes);
Finding FixFinished(const std::string& area, const std::string& backupDir);
// A change as a dry run tells it: "Would fix: ..." for "Fixed: ...".
Finding AsDryRun(Finding change);
// Every index record tested holds `userCrc` and none is right: the writer
// does not keep the field. `records` is how many were tested.
Finding UserCrcNotKept(const std::string& areaName, std::uint32_t records, std::uint32_t userCrc);
// `bytes` bytes at `at` where the next header should start; the next whole
// header was found at `at` + `bytes`, and `headers` headers from there on.
Finding HeaderGap(std::uint64_t at, std::uint64_t bytes, std::uint32_t headers);

// Areas passed over. `holderPid` 0: the system did not say who holds the
// lock.
Finding AreaBusy(const std::string& areaName, long long holderPid);
// `checks` is how many checks were made, each with changes under it.
Finding AreaChanged(const std::string& areaName, std::uint32_t checks);

}  // namespace findings

}  // namespace quarvel

#endif  // QUARVEL_JAM_FINDING_H_
