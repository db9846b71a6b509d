// SPDX-License-Identifier: MIT
#include "jam/finding.h"

#include "util/format.h"

namespace quarvel {

bool LeavesAreaUnchecked(FindingCode code) {
  return code == FindingCode::kCannotOpen || code == FindingCode::kAreaBusy || code == FindingCode::kAreaChanged;
}

const char* FindingCodeName(FindingCode code) {
  switch (code) {
    case FindingCode::kCannotOpen: return "cannot-open";
    case FindingCode::kFixedHeaderUnreadable: return "fixed-header-unreadable";
    case FindingCode::kBadFixedHeaderSignature: return "bad-fixed-header-signature";
    case FindingCode::kBadHeaderSignature: return "bad-header-signature";
    case FindingCode::kDuplicateMsgnum: return "duplicate-msgnum";
    case FindingCode::kTextOffsetPastEnd: return "text-offset-past-end";
    case FindingCode::kMsgnumBelowBase: return "msgnum-below-base";
    case FindingCode::kMsgnumAboveHighest: return "msgnum-above-highest";
    case FindingCode::kIndexUnreadable: return "index-unreadable";
    case FindingCode::kIndexMismatch: return "index-mismatch";
    case FindingCode::kActiveCountMismatch: return "active-count-mismatch";
    case FindingCode::kTrailingData: return "trailing-data";
    case FindingCode::kIndexLength: return "index-length";
    case FindingCode::kTextPastEnd: return "text-past-end";
    case FindingCode::kSubfieldsPastEnd: return "subfields-past-end";
    case FindingCode::kSubfieldOverrun: return "subfield-overrun";
    case FindingCode::kSubfieldLeftover: return "subfield-leftover";
    case FindingCode::kBadRevision: return "bad-revision";
    case FindingCode::kIndexRecordPastEnd: return "index-record-past-end";
    case FindingCode::kIndexRecordNoHeader: return "index-record-no-header";
    case FindingCode::kIndexRecordUnreached: return "index-record-unreached";
    case FindingCode::kIndexRecordWrongHeader: return "index-record-wrong-header";
    case FindingCode::kUnreachedHeaders: return "unreached-headers";
    case FindingCode::kUserCrcMismatch: return "user-crc-mismatch";
    case FindingCode::kMsgIdCrcMismatch: return "msgid-crc-mismatch";
    case FindingCode::kReplyCrcMismatch: return "reply-crc-mismatch";
    case FindingCode::kMissingTexts: return "missing-texts";
    case FindingCode::kLastreadLength: return "lastread-length";
    case FindingCode::kLastreadAboveHighest: return "lastread-above-highest";
    case FindingCode::kReplyLinkMismatch: return "reply-link-mismatch";
    case FindingCode::kHighwaterAboveHighest: return "highwater-above-highest";
    case FindingCode::kFixedActiveCount: return "fixed-active-count";
    case FindingCode::kFixedIndex: return "fixed-index";
    case FindingCode::kRenumberedDuplicate: return "renumbered-duplicate";
    case FindingCode::kLoweredBaseMsgnum: return "lowered-base-msgnum";
    case FindingCode::kResyncedHeaders: return "resynced-headers";
    case FindingCode::kCutTextLength: return "cut-text-length";
    case FindingCode::kCutSubfields: return "cut-subfields";
    case FindingCode::kFixedCrcs: return "fixed-crcs";
    case FindingCode::kRelinkedReplies: return "relinked-replies";
    case FindingCode::kFixedHighwater: return "fixed-highwater";
    case FindingCode::kFixedLastread: return "fixed-lastread";
    case FindingCode::kDroppedTrailingBytes: return "dropped-trailing-bytes";
    case FindingCode::kFixAbandoned: return "fix-abandoned";
    case FindingCode::kFixDone: return "fix-done";
    case FindingCode::kFixDryRun: return "fix-dry-run";
    case FindingCode::kFixFinished: return "fix-finished";
    case FindingCode::kUserCrcNotKept: return "user-crc-not-kept";
    case FindingCode::kHeaderGap: return "header-gap";
    case FindingCode::kAreaBusy: return "area-busy";
    case FindingCode::kAreaChanged: return "area-changed";
    case FindingCode::kSquishBadBaseHeader: return "squish-bad-base-header";
    case FindingCode::kSquishBadFrameId: return "squish-bad-frame-id";
    case FindingCode::kSquishFrameOutside: return "squish-frame-outside";
    case FindingCode::kSquishPrevLink: return "squish-prev-link";
    case FindingCode::kSquishFrameLengths: return "squish-frame-lengths";
    case FindingCode::kSquishFrameType: return "squish-frame-type";
    case FindingCode::kSquishFrameBeingUpdated: return "squish-frame-being-updated";
    case FindingCode::kSquishChainLoop: return "squish-chain-loop";
    case FindingCode::kSquishLastFrame: return "squish-last-frame";
    case FindingCode::kSquishCountMismatch: return "squish-count-mismatch";
    case FindingCode::kSquishFreeChain: return "squish-free-chain";
    case FindingCode::kSquishIndexCount: return "squish-index-count";
    case FindingCode::kSquishIndexBlank: return "squish-index-blank";
    case FindingCode::kSquishIndexMismatch: return "squish-index-mismatch";
    case FindingCode::kSquishUmsgidOrder: return "squish-umsgid-order";
    case FindingCode::kSquishUmsgidAboveUid: return "squish-umsgid-above-uid";
    case FindingCode::kSquishLastreadLength: return "squish-lastread-length";
    case FindingCode::kSquishLastreadAboveUid: return "squish-lastread-above-uid";
    case FindingCode::kSquishHashMismatch: return "squish-hash-mismatch";
    case FindingCode::kSquishUmsgidMismatch: return "squish-umsgid-mismatch";
    case FindingCode::kSquishControlInfo: return "squish-control-info";
    case FindingCode::kSquishUnreachedFrames: return "squish-unreached-frames";
  }
  return "unknown";
}

const char* SeverityName(Severity severity) { return severity == Severity::kError ? "error" : "notice"; }

namespace findings {

namespace {

unsigned long U(std::uint64_t value) { return static_cast<unsigned long>(value); }

Finding Make(FindingCode code, Severity severity, std::vector<std::string> lines) {
  Finding finding{code, severity, std::nullopt, std::nullopt, {}, std::move(lines), {}};
  return finding;
}

Finding AtHeader(FindingCode code, std::uint32_t offset, std::uint32_t msgNum, std::vector<std::string> lines) {
  Finding finding = Make(code, Severity::kError, std::move(lines));
  finding.offset = offset;
  finding.msgNum = msgNum;
  return finding;
}

}  // namespace

// Neither open failure counts as an error: the area is not called corrupt
// when it cannot be read at all.
Finding CannotOpenHeaders(const std::string& jhrName) {
  return Make(FindingCode::kCannotOpen, Severity::kNotice, {FormatMessage("Can't open %s!", jhrName.c_str())});
}

Finding CannotOpenIndex(const std::string& jdxName) {
  return Make(FindingCode::kCannotOpen, Severity::kNotice, {FormatMessage("Can't open %s?!", jdxName.c_str())});
}

Finding FixedHeaderUnreadable(const std::string& jhrName) {
  return Make(FindingCode::kFixedHeaderUnreadable, Severity::kError,
              {FormatMessage("Error reading JAM header from %s!", jhrName.c_str())});
}

Finding BadFixedHeaderSignature(const std::string& jhrName) {
  return Make(FindingCode::kBadFixedHeaderSignature, Severity::kError,
              {FormatMessage("Invalid JAM signature in %s!", jhrName.c_str())});
}

Finding BadHeaderSignature(std::uint32_t offset) {
  Finding finding = Make(FindingCode::kBadHeaderSignature, Severity::kError, {"Invalid JAM signature found!"});
  finding.offset = offset;
  return finding;
}

Finding DuplicateMsgnum(std::uint32_t msgNum, std::uint32_t offset, std::uint32_t earlierOffset) {
  Finding finding =
      AtHeader(FindingCode::kDuplicateMsgnum, offset, msgNum,
               {FormatMessage("Warning! Found active header with MsgNum %lu at offset %lu, while", U(msgNum), U(offset)),
                FormatMessage("this number was also found in header at offset %lu!", U(earlierOffset))});
  finding.values = {{"earlierOffset", earlierOffset}};
  return finding;
}

Finding TextOffsetPastEnd(std::uint32_t offset, std::uint32_t msgNum, std::uint32_t txtOffset,
                          std::uint32_t jdtSize) {
  Finding finding = AtHeader(FindingCode::kTextOffsetPastEnd, offset, msgNum,
                             {FormatMessage("Message at offset %lu has a TxtOffset of %lu", U(offset), U(txtOffset)),
                              FormatMessage("But the .JDT file is only %lu bytes!", U(jdtSize))});
  finding.values = {{"txtOffset", txtOffset}, {"jdtSize", jdtSize}};
  return finding;
}

Finding MsgnumBelowBase(std::uint32_t offset, std::uint32_t msgNum, std::uint32_t baseMsgNum) {
  Finding finding = AtHeader(
      FindingCode::kMsgnumBelowBase, offset, msgNum,
      {FormatMessage("Message at offset %lu has msgnum #%lu, BaseMsgNum is %lu!", U(offset), U(msgNum), U(baseMsgNum))});
  finding.values = {{"baseMsgNum", baseMsgNum}};
  return finding;
}

Finding MsgnumAboveHighest(std::uint32_t offset, std::uint32_t msgNum, std::uint32_t highest) {
  Finding finding = AtHeader(
      FindingCode::kMsgnumAboveHighest, offset, msgNum,
      {FormatMessage("Message at offset %lu has msgnum #%lu, Highest should be %lu!", U(offset), U(msgNum), U(highest))});
  finding.values = {{"highest", highest}};
  return finding;
}

Finding IndexUnreadable(std::uint32_t offset, std::uint32_t msgNum) {
  return AtHeader(FindingCode::kIndexUnreadable, offset, msgNum, {"Error reading index!"});
}

Finding IndexMismatch(std::uint32_t offset, std::uint32_t msgNum, std::uint32_t hdrOffset) {
  Finding finding =
      AtHeader(FindingCode::kIndexMismatch, offset, msgNum,
               {FormatMessage("Warning! Found active message header with MsgNum #%lu at", U(msgNum)),
                FormatMessage("Offset %lu, but the equivalent .JDX entry .HdrOffset set to: %lu", U(offset), U(hdrOffset))});
  finding.values = {{"hdrOffset", hdrOffset}};
  return finding;
}

Finding ActiveCountMismatch(std::uint32_t expected, std::uint32_t found) {
  Finding finding = Make(FindingCode::kActiveCountMismatch, Severity::kError,
                         {FormatMessage("Expected active (JHR.ActiveMsgs): %lu", U(expected)),
                          FormatMessage("Found active   : %lu", U(found))});
  finding.values = {{"activeMsgs", expected}, {"foundActive", found}};
  return finding;
}

Finding TrailingData(std::uint64_t at, std::uint64_t bytes) {
  Finding finding = Make(FindingCode::kTrailingData, Severity::kNotice, {"Possibly trailing data in Header file?"});
  finding.values = {{"at", at}, {"bytes", bytes}};
  return finding;
}

Finding IndexLength(std::uint64_t bytesRead) {
  Finding finding = Make(FindingCode::kIndexLength, Severity::kNotice, {"Error in length of index file!?"});
  finding.values = {{"bytesRead", bytesRead}};
  return finding;
}

// The deep check's findings.

Finding TextPastEnd(std::uint32_t offset, std::uint32_t msgNum, std::uint32_t txtOffset, std::uint32_t txtLen,
                    std::uint64_t jdtSize) {
  Finding finding = AtHeader(
      FindingCode::kTextPastEnd, offset, msgNum,
      {FormatMessage("Message at offset %lu has a text of %lu bytes at TxtOffset %lu", U(offset), U(txtLen), U(txtOffset)),
       FormatMessage("But the .JDT file is only %lu bytes!", U(jdtSize))});
  finding.values = {{"txtOffset", txtOffset}, {"txtLen", txtLen}, {"jdtSize", jdtSize}};
  return finding;
}

Finding SubfieldsPastEnd(std::uint32_t offset, std::uint32_t msgNum, std::uint32_t subfieldLen,
                         std::uint64_t jhrSize) {
  Finding finding = AtHeader(FindingCode::kSubfieldsPastEnd, offset, msgNum,
                             {FormatMessage("Message at offset %lu has a SubfieldLen of %lu", U(offset), U(subfieldLen)),
                              FormatMessage("But the .JHR file is only %lu bytes!", U(jhrSize))});
  finding.values = {{"subfieldLen", subfieldLen}, {"jhrSize", jhrSize}};
  return finding;
}

Finding SubfieldOverrun(std::uint32_t offset, std::uint32_t msgNum, std::uint64_t at, std::uint16_t loId,
                        std::uint32_t datLen, std::uint32_t subfieldLen) {
  Finding finding = AtHeader(
      FindingCode::kSubfieldOverrun, offset, msgNum,
      {FormatMessage("Message at offset %lu has a subfield (LoID %lu) at offset %lu", U(offset), U(loId), U(at)),
       FormatMessage("whose %lu bytes run past its SubfieldLen of %lu!", U(datLen), U(subfieldLen))});
  finding.values = {{"at", at}, {"loId", loId}, {"datLen", datLen}, {"subfieldLen", subfieldLen}};
  return finding;
}

Finding SubfieldLeftover(std::uint32_t offset, std::uint32_t msgNum, std::uint64_t at, std::uint32_t bytes,
                         std::uint32_t subfieldLen) {
  Finding finding = AtHeader(
      FindingCode::kSubfieldLeftover, offset, msgNum,
      {FormatMessage("Message at offset %lu has %lu stray bytes at offset %lu,", U(offset), U(bytes), U(at)),
       FormatMessage("too few for a subfield, at the end of its SubfieldLen of %lu!", U(subfieldLen))});
  finding.values = {{"at", at}, {"bytes", bytes}, {"subfieldLen", subfieldLen}};
  return finding;
}

Finding BadRevision(std::uint32_t offset, std::uint32_t msgNum, std::uint16_t revision) {
  Finding finding =
      AtHeader(FindingCode::kBadRevision, offset, msgNum,
               {FormatMessage("Message at offset %lu has header revision %lu, not 1!", U(offset), U(revision))});
  finding.values = {{"revision", revision}};
  return finding;
}

namespace {

// `msgNum` is BaseMsgNum + `record` without wrapping: past 32 bits no header
// can have it, and the finding then names no message number.
Finding AtIndexRecord(FindingCode code, std::uint32_t record, std::uint64_t msgNum, std::uint32_t hdrOffset,
                      std::string secondLine) {
  Finding finding =
      Make(code, Severity::kError,
           {FormatMessage("Index record %lu (msgnum #%llu) has HdrOffset %lu,", U(record),
                          static_cast<unsigned long long>(msgNum), U(hdrOffset)),
            std::move(secondLine)});
  if (msgNum <= 0xFFFFFFFFu) finding.msgNum = static_cast<std::uint32_t>(msgNum);
  finding.values = {{"record", record}, {"hdrOffset", hdrOffset}};
  return finding;
}

}  // namespace

Finding IndexRecordPastEnd(std::uint32_t record, std::uint32_t msgNum, std::uint32_t hdrOffset,
                           std::uint64_t jhrSize) {
  Finding finding = AtIndexRecord(FindingCode::kIndexRecordPastEnd, record, msgNum, hdrOffset,
                                  FormatMessage("But the .JHR file is only %lu bytes!", U(jhrSize)));
  finding.values.push_back({"jhrSize", jhrSize});
  return finding;
}

Finding IndexRecordNoHeader(std::uint32_t record, std::uint32_t msgNum, std::uint32_t hdrOffset) {
  return AtIndexRecord(FindingCode::kIndexRecordNoHeader, record, msgNum, hdrOffset,
                       "where no message header starts!");
}

Finding IndexRecordUnreached(std::uint32_t record, std::uint32_t msgNum, std::uint32_t hdrOffset) {
  Finding finding = AtIndexRecord(FindingCode::kIndexRecordUnreached, record, msgNum, hdrOffset,
                                  "a header beyond where the header chain broke!");
  finding.offset = hdrOffset;
  return finding;
}

Finding IndexRecordWrongHeader(std::uint32_t record, std::uint64_t msgNum, std::uint32_t hdrOffset,
                               std::uint32_t headerMsgNum) {
  Finding finding = AtIndexRecord(FindingCode::kIndexRecordWrongHeader, record, msgNum, hdrOffset,
                                  FormatMessage("where the header has msgnum #%lu!", U(headerMsgNum)));
  finding.offset = hdrOffset;
  finding.values.push_back({"headerMsgNum", headerMsgNum});
  return finding;
}

Finding UnreachedHeaders(std::uint32_t records) {
  Finding finding =
      Make(FindingCode::kUnreachedHeaders, Severity::kNotice,
           {FormatMessage("Index records pointing at headers the scan never reached: %lu", U(records))});
  finding.values = {{"records", records}};
  return finding;
}

Finding UserCrcMismatch(std::vector<std::uint32_t> msgNums, std::uint32_t firstOffset, std::uint32_t userCrc,
                        std::uint32_t expected) {
  std::uint32_t first = msgNums.empty() ? 0 : msgNums.front();
  Finding finding = Make(
      FindingCode::kUserCrcMismatch, Severity::kError,
      {FormatMessage("Index records with a wrong UserCRC: %lu, the first for msgnum #%lu,", U(msgNums.size()), U(first)),
       FormatMessage("holds %08lX where its recipient needs %08lX!", U(userCrc), U(expected))});
  finding.offset = firstOffset;
  finding.msgNum = first;
  finding.values = {{"records", msgNums.size()}, {"userCrc", userCrc}, {"expected", expected}};
  finding.msgNums = std::move(msgNums);
  return finding;
}

namespace {

Finding HeaderCrcMismatch(FindingCode code, const char* field, const char* subfield, std::uint32_t headers,
                          std::uint32_t firstOffset, std::uint32_t value, std::uint32_t expected) {
  Finding finding = Make(
      code, Severity::kNotice,
      {FormatMessage("Headers whose %s is not the CRC of their %s: %lu,", field, subfield, U(headers)),
       FormatMessage("the first at offset %lu with %08lX where %08lX is due.", U(firstOffset), U(value), U(expected))});
  finding.offset = firstOffset;
  finding.values = {{"headers", headers}, {"value", value}, {"expected", expected}};
  return finding;
}

}  // namespace

Finding MsgIdCrcMismatch(std::uint32_t headers, std::uint32_t firstOffset, std::uint32_t msgIdCrc,
                         std::uint32_t expected) {
  return HeaderCrcMismatch(FindingCode::kMsgIdCrcMismatch, "MSGIDcrc", "MSGID", headers, firstOffset, msgIdCrc,
                           expected);
}

Finding ReplyCrcMismatch(std::uint32_t headers, std::uint32_t firstOffset, std::uint32_t replyCrc,
                         std::uint32_t expected) {
  return HeaderCrcMismatch(FindingCode::kReplyCrcMismatch, "REPLYcrc", "REPLYID", headers, firstOffset, replyCrc,
                           expected);
}

Finding MissingTexts(const std::string& jdtName) {
  return Make(FindingCode::kMissingTexts, Severity::kNotice,
              {FormatMessage("There is no %s: every text of this area is missing!", jdtName.c_str())});
}

Finding LastreadLength(const std::string& jlrName, std::uint64_t size) {
  Finding finding =
      Make(FindingCode::kLastreadLength, Severity::kError,
           {FormatMessage("Error in length of lastread file %s: %lu bytes!", jlrName.c_str(), U(size))});
  finding.values = {{"size", size}};
  return finding;
}

Finding LastreadAboveHighest(std::uint32_t record, std::uint32_t userId, std::uint32_t lastReadMsg,
                             std::uint32_t highReadMsg, std::uint64_t highest) {
  Finding finding = Make(
      FindingCode::kLastreadAboveHighest, Severity::kNotice,
      {FormatMessage("Lastread record %lu (UserID %lu): LastReadMsg %lu, HighReadMsg %lu,", U(record), U(userId),
                     U(lastReadMsg), U(highReadMsg)),
       FormatMessage("but the highest message number is %lu!", U(highest))});
  finding.values = {{"record", record},
                    {"userId", userId},
                    {"lastReadMsg", lastReadMsg},
                    {"highReadMsg", highReadMsg},
                    {"highest", highest}};
  return finding;
}

Finding ReplyLinkMismatch(std::vector<std::uint32_t> msgNums, std::uint32_t firstOffset, std::uint32_t replyTo) {
  std::uint32_t first = msgNums.empty() ? 0 : msgNums.front();
  Finding finding = Make(
      FindingCode::kReplyLinkMismatch, Severity::kError,
      {FormatMessage("Headers whose ReplyTo names the wrong message: %lu, the first", U(msgNums.size())),
       FormatMessage("msgnum #%lu at offset %lu, whose ReplyTo is #%lu!", U(first), U(firstOffset), U(replyTo))});
  finding.offset = firstOffset;
  finding.msgNum = first;
  finding.values = {{"headers", msgNums.size()}, {"replyTo", replyTo}};
  finding.msgNums = std::move(msgNums);
  return finding;
}

Finding HighwaterAboveHighest(std::uint32_t highwater, std::uint64_t highest) {
  Finding finding =
      Make(FindingCode::kHighwaterAboveHighest, Severity::kError,
           {FormatMessage("The highwater mark at .JHR offset 24 is %lu,", U(highwater)),
            FormatMessage("but the highest message number is %lu!", U(highest))});
  finding.values = {{"highwater", highwater}, {"highest", highest}};
  return finding;
}

namespace {

Finding Change(FindingCode code, std::vector<std::string> lines) {
  return Make(code, Severity::kNotice, std::move(lines));
}

Finding ChangeAtHeader(FindingCode code, std::uint32_t offset, std::uint32_t msgNum, std::vector<std::string> lines) {
  Finding finding = Change(code, std::move(lines));
  finding.offset = offset;
  finding.msgNum = msgNum;
  return finding;
}

}  // namespace

Finding FixedActiveCount(std::uint32_t was, std::uint32_t now) {
  Finding finding =
      Change(FindingCode::kFixedActiveCount, {FormatMessage("Fixed: ActiveMsgs set to %lu, was %lu.", U(now), U(was))});
  finding.values = {{"was", was}, {"now", now}};
  return finding;
}

Finding FixedIndex(std::uint64_t records, std::uint64_t changed) {
  Finding finding = Change(
      FindingCode::kFixedIndex,
      {FormatMessage("Fixed: .JDX rebuilt from the headers, %lu records, %lu changed.", U(records), U(changed))});
  finding.values = {{"records", records}, {"changed", changed}};
  return finding;
}

Finding RenumberedDuplicate(std::uint32_t offset, std::uint32_t msgNum, std::uint32_t newMsgNum,
                            std::uint32_t keeperOffset) {
  Finding finding = ChangeAtHeader(
      FindingCode::kRenumberedDuplicate, offset, msgNum,
      {FormatMessage("Fixed: header at offset %lu renumbered from #%lu to #%lu,", U(offset), U(msgNum), U(newMsgNum)),
       FormatMessage("the header at offset %lu keeps #%lu.", U(keeperOffset), U(msgNum))});
  finding.values = {{"newMsgNum", newMsgNum}, {"keeperOffset", keeperOffset}};
  return finding;
}

Finding RenumberedGarbage(std::uint32_t offset, std::uint32_t msgNum, std::uint32_t newMsgNum) {
  Finding finding = ChangeAtHeader(
      FindingCode::kRenumberedDuplicate, offset, msgNum,
      {FormatMessage("Fixed: header at offset %lu renumbered from #%lu to #%lu,", U(offset), U(msgNum), U(newMsgNum)),
       "a number too far from the others for the index."});
  finding.values = {{"newMsgNum", newMsgNum}};
  return finding;
}

Finding LoweredBaseMsgnum(std::uint32_t was, std::uint32_t now) {
  Finding finding = Change(FindingCode::kLoweredBaseMsgnum,
                           {FormatMessage("Fixed: BaseMsgNum lowered from %lu to %lu.", U(was), U(now))});
  finding.values = {{"was", was}, {"now", now}};
  return finding;
}

Finding ResyncedHeaders(std::uint64_t at, std::uint64_t resumedAt, std::uint64_t bytes) {
  Finding finding =
      Change(FindingCode::kResyncedHeaders,
             {FormatMessage("Fixed: header chain broken at offset %lu, picked up again", U(at)),
              FormatMessage("at offset %lu; %lu bytes between left out.", U(resumedAt), U(bytes))});
  finding.values = {{"at", at}, {"resumedAt", resumedAt}, {"bytes", bytes}};
  return finding;
}

Finding CutTextLength(std::uint32_t offset, std::uint32_t msgNum, std::uint32_t txtLen, std::uint32_t newTxtLen) {
  Finding finding = ChangeAtHeader(
      FindingCode::kCutTextLength, offset, msgNum,
      {FormatMessage("Fixed: TxtLen of the message at offset %lu cut from %lu to %lu.", U(offset), U(txtLen),
                     U(newTxtLen))});
  finding.values = {{"txtLen", txtLen}, {"newTxtLen", newTxtLen}};
  return finding;
}

Finding CutSubfields(std::uint32_t offset, std::uint32_t msgNum, std::uint32_t subfieldLen,
                     std::uint32_t newSubfieldLen) {
  Finding finding = ChangeAtHeader(
      FindingCode::kCutSubfields, offset, msgNum,
      {FormatMessage("Fixed: SubfieldLen of the message at offset %lu cut from %lu to %lu.", U(offset),
                     U(subfieldLen), U(newSubfieldLen))});
  finding.values = {{"subfieldLen", subfieldLen}, {"newSubfieldLen", newSubfieldLen}};
  return finding;
}

Finding FixedCrcs(std::uint32_t headers, std::uint32_t firstOffset) {
  Finding finding =
      Change(FindingCode::kFixedCrcs,
             {FormatMessage("Fixed: MSGIDcrc, REPLYcrc or Revision of %lu headers set,", U(headers)),
              FormatMessage("the first at offset %lu.", U(firstOffset))});
  finding.offset = firstOffset;
  finding.values = {{"headers", headers}};
  return finding;
}

Finding RelinkedReplies(std::uint32_t headers, std::uint32_t links) {
  Finding finding = Change(
      FindingCode::kRelinkedReplies,
      {FormatMessage("Fixed: reply links rebuilt from MSGID and REPLY, %lu headers", U(headers)),
       FormatMessage("changed, %lu replies linked.", U(links))});
  finding.values = {{"headers", headers}, {"links", links}};
  return finding;
}

Finding FixedHighwater(std::uint32_t was, std::uint32_t now) {
  Finding finding = Change(FindingCode::kFixedHighwater,
                           {FormatMessage("Fixed: highwater mark set to %lu, was %lu.", U(now), U(was))});
  finding.values = {{"was", was}, {"now", now}};
  return finding;
}

Finding FixedLastread(std::uint32_t records, std::uint64_t highest) {
  Finding finding = Change(
      FindingCode::kFixedLastread,
      {FormatMessage("Fixed: %lu lastread records set to the highest number %lu.", U(records), U(highest))});
  finding.values = {{"records", records}, {"highest", highest}};
  return finding;
}

Finding DroppedTrailingBytes(const std::string& fileName, std::uint64_t at, std::uint64_t bytes) {
  Finding finding = Change(FindingCode::kDroppedTrailingBytes,
                           {FormatMessage("Fixed: %lu bytes at offset %lu of %s dropped,", U(bytes), U(at),
                                          fileName.c_str()),
                            "they hold no whole record."});
  finding.values = {{"at", at}, {"bytes", bytes}};
  return finding;
}

Finding FixAbandoned(const std::string& area, const std::string& reason) {
  return Make(FindingCode::kFixAbandoned, Severity::kError,
              {FormatMessage("Fix of %s abandoned: %s", area.c_str(), reason.c_str())});
}

Finding FixDone(const std::string& area, const std::string& backupDir) {
  return Change(FindingCode::kFixDone, {FormatMessage("Fix of %s done, the old files are in", area.c_str()),
                                        FormatMessage("%s", backupDir.c_str())});
}

Finding FixDryRun(const std::string& area, std::uint32_t changes) {
  Finding finding = Change(FindingCode::kFixDryRun,
                           {FormatMessage("Fix of %s not made (dry run): %lu changes.", area.c_str(), U(changes))});
  finding.values = {{"changes", changes}};
  return finding;
}

Finding FixFinished(const std::string& area, const std::string& backupDir) {
  return Change(FindingCode::kFixFinished,
                {FormatMessage("Fix of %s finished from its journal, the old files are in", area.c_str()),
                 FormatMessage("%s", backupDir.c_str())});
}

Finding AsDryRun(Finding change) {
  static const std::string kDone = "Fixed: ";
  if (!change.lines.empty() && change.lines[0].compare(0, kDone.size(), kDone) == 0) {
    change.lines[0] = "Would fix: " + change.lines[0].substr(kDone.size());
  }
  return change;
}

Finding UserCrcNotKept(const std::string& areaName, std::uint32_t records, std::uint32_t userCrc) {
  Finding finding = Make(FindingCode::kUserCrcNotKept, Severity::kNotice,
                         {FormatMessage("The writer of %s does not keep UserCRC in .JDX (%lu records)",
                                        areaName.c_str(), U(records))});
  finding.values = {{"records", records}, {"userCrc", userCrc}};
  return finding;
}

Finding HeaderGap(std::uint64_t at, std::uint64_t bytes, std::uint32_t headers) {
  Finding finding =
      Make(FindingCode::kHeaderGap, Severity::kNotice,
           {FormatMessage("A gap of %lu bytes between headers at offset %lu;", U(bytes), U(at)),
            FormatMessage("the chain goes on at offset %lu, headers found after it: %lu", U(at + bytes), U(headers))});
  finding.values = {{"at", at}, {"bytes", bytes}, {"nextOffset", at + bytes}, {"headers", headers}};
  return finding;
}

Finding AreaBusy(const std::string& areaName, long long holderPid) {
  std::string line =
      holderPid > 0
          ? FormatMessage("%s is being written (locked by process %lu), passed over", areaName.c_str(),
                          U(static_cast<std::uint64_t>(holderPid)))
          : FormatMessage("%s is being written (locked by another process), passed over", areaName.c_str());
  Finding finding = Make(FindingCode::kAreaBusy, Severity::kNotice, {std::move(line)});
  finding.values = {{"pid", static_cast<std::uint64_t>(holderPid > 0 ? holderPid : 0)}};
  return finding;
}

Finding AreaChanged(const std::string& areaName, std::uint32_t checks) {
  Finding finding =
      Make(FindingCode::kAreaChanged, Severity::kNotice,
           {FormatMessage("%s changed while it was checked, passed over", areaName.c_str())});
  finding.values = {{"checks", checks}};
  return finding;
}

}  // namespace findings

}  // namespace quarvel
