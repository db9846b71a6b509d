#include "jam/finding.h"

#include "util/format.h"

namespace quarvel {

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

Finding AtIndexRecord(FindingCode code, std::uint32_t record, std::uint32_t msgNum, std::uint32_t hdrOffset,
                      std::string secondLine) {
  Finding finding =
      Make(code, Severity::kError,
           {FormatMessage("Index record %lu (msgnum #%lu) has HdrOffset %lu,", U(record), U(msgNum), U(hdrOffset)),
            std::move(secondLine)});
  finding.msgNum = msgNum;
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

Finding IndexRecordWrongHeader(std::uint32_t record, std::uint32_t msgNum, std::uint32_t hdrOffset,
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

}  // namespace findings

}  // namespace quarvel
