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
};

// An error adds one to the area's error count; a notice is shown and logged
// but counts nothing.
enum class Severity { kError, kNotice };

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
  std::optional<std::uint32_t> offset;  // the message header's offset in .JHR
  std::optional<std::uint32_t> msgNum;
  std::vector<FindingValue> values;
  std::vector<std::string> lines;  // the text, one shown message per line
};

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

}  // namespace findings

}  // namespace quarvel

#endif  // QUARVEL_JAM_FINDING_H_
