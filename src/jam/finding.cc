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
  }
  return "unknown";
}

const char* SeverityName(Severity severity) { return severity == Severity::kError ? "error" : "notice"; }

namespace findings {

namespace {

unsigned long U(std::uint64_t value) { return static_cast<unsigned long>(value); }

Finding Make(FindingCode code, Severity severity, std::vector<std::string> lines) {
  Finding finding{code, severity, std::nullopt, std::nullopt, {}, std::move(lines)};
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

}  // namespace findings

}  // namespace quarvel
