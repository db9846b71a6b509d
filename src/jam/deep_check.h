// SPDX-License-Identifier: MIT
// The deep check of one area (--deep): what the standard checks cannot see.
// Beside the standard tests of each header it looks at the header's text
// range, its subfield chain, its revision and its CRCs; after the scan it
// follows every .JDX record to the header it points at, sums up the CRCs,
// says when .JDT is missing and looks at the lastread file .JLR.
//
// Tested are active headers, as in the standard check; of a deleted header
// only whether its SubfieldLen reaches past the end of .JHR, which is where
// the header chain breaks. Two fields Husky uses are looked at only as far
// as they can be wrong: the highwater dword at .JHR offset 24 (in the
// reserved part of the fixed header) must not lie above the highest message
// number, since hpt exports only the messages above it; bit 800h of
// Attribute2 is never a finding.
#ifndef QUARVEL_JAM_DEEP_CHECK_H_
#define QUARVEL_JAM_DEEP_CHECK_H_

#include <cstdint>
#include <string>
#include <memory>
#include <vector>

#include "jam/check_reporter.h"
#include "jam/jam_records.h"
#include "jam/subfield_chain.h"
#include "platform/file.h"

namespace quarvel {

// The area as the deep check sees it, sizes taken once before the scan.
struct DeepArea {
  std::uint64_t jhrSize = 0;
  bool jdtFound = false;      // .JDT exists
  std::uint64_t jdtSize = 0;  // its size
  std::string jdtName;
  std::uint32_t indexRecords = 0;  // whole records in .JDX
  // The headers the tables of headers walked are made for at the start
  // (they grow past it as needed): made to size once, they never hold the
  // old and the new copy at once, as a table that doubles does.
  std::size_t expectedHeaders = 0;
  std::string jlrName;             // the lastread file's name as formed
  std::string name;                // the area as its notices name it
};

class DeepCheck {
 public:
  // Findings go to `reporter` and count in `progress`; `fixed` is the area's
  // fixed header. All three must outlive the check.
  DeepCheck(const JamFixedHeader& fixed, DeepArea area, CheckReporter& reporter, ScanProgress& progress);
  // The tables of the headers walked and the block of index records, kept
  // from one area's check to the next (CheckScratch), so that they keep
  // their size: one check at a time uses them.
  struct Memory;
  // The same check with the tables in `memory`, which must outlive it.
  DeepCheck(const JamFixedHeader& fixed, DeepArea area, CheckReporter& reporter, ScanProgress& progress,
            Memory& memory);
  ~DeepCheck();
  DeepCheck(const DeepCheck&) = delete;
  DeepCheck& operator=(const DeepCheck&) = delete;

  // The deep tests of a header with a valid signature at `offset`, whose
  // subfields came to `subfields` (HeaderStream's facts), after its standard
  // tests; the header joins the headers walked. Its findings: text range,
  // SubfieldLen past the end of .JHR, subfield chain, revision. The CRCs are
  // summed up for Finish. `ownRecord` is the header's index record when it
  // points back at the header: for an active header, as the standard test
  // found it; for a deleted one, as the scan found it in the index window
  // (numbered from BaseMsgNum on, as the record's own number). That
  // record's test is then made here, not again in Finish.
  void CheckHeader(const JamMessageHeader& header, std::uint32_t offset, const SubfieldFacts& subfields,
                   const JamIndexRecord* ownRecord);

  // Where the scan met no signature at `at` (the standard check's break):
  // looks past the bytes there for the next header start (HeaderResync),
  // names the gap (the notice header-gap, with the headers found after it,
  // up to the next break) and makes the deep tests of those headers, which
  // join the headers walked; then the same past the next break, until no
  // header follows. The standard counts and findings stay as they are.
  void WalkPastBreak(platform::FileHandle jhr, std::uint64_t at);

  // After the scan and its standard findings, when the scan was not stopped:
  // the missing .JDT, every .JDX record against the headers walked (read in
  // order from `jdx`; `jhr` is read only where a record points beyond the
  // end of the walk), the UserCRC summary, the MSGIDcrc and REPLYcrc
  // notices and the lastread file.
  void Finish(platform::FileHandle jhr, platform::FileHandle jdx);

 private:
  void Report(const Finding& finding) { ReportFinding(reporter_, progress_, finding); }
  void CheckIndexRecords(platform::FileHandle jhr, platform::FileHandle jdx);
  void CheckIndexRecord(platform::FileHandle jhr, std::uint32_t record, const JamIndexRecord& entry);
  // A record's UserCRC is right when it is the CRC of its header's
  // recipient, whole or cut as Husky cuts it (walked header `walked`).
  void CheckUserCrc(std::uint32_t record, std::uint32_t offset, std::uint32_t userCrc, std::size_t walked);
  void ReportUserCrcs();

  // The active headers with a ReplyTo, tested in Finish against the
  // headers walked (jam/reply_links.h).
  struct ReplyLink {
    std::uint32_t offset;
    std::uint32_t msgNum;
    std::uint32_t replyTo;
    std::uint32_t replyCrc;
  };

  // How far the walk holds: what a header that was walked says of itself.
  enum class Kind : std::uint8_t {
    kDeleted,
    kActive,          // its recipient is not known: the subfields are not whole
    kActiveWithCrc,   // its recipientCrc is the CRC its index record needs
  };
  // A header walked: where it starts, its number, the CRC of its recipient
  // and the MSGIDcrc it keeps. One record a header, so that the scan adds
  // one and the pass over the index finds all it needs of a header in one
  // place; 16 bytes, four to a cache line.
  struct WalkedHeader {
    std::uint32_t offset;
    std::uint32_t msgNum;
    std::uint32_t recipientCrc;
    std::uint32_t msgIdCrc;
  };
  // The CRC of a recipient cut as Husky cuts it, for the few headers walked
  // whose recipient is longer than that (for the others it is the CRC of
  // the whole): `walked` is the header's place among the headers walked.
  struct CutRecipientCrc {
    std::uint32_t walked;
    std::uint32_t crc;
  };
  // The cut recipient's CRC of the header walked at `walked`.
  std::uint32_t CutRecipientCrcOf(std::size_t walked) const;
  // The header walked at `offset`, or kNotWalked.
  static constexpr std::size_t kNotWalked = static_cast<std::size_t>(-1);
  std::size_t FindWalked(std::uint32_t offset);

  // Headers whose CRC field differs from the CRC of its subfield.
  struct CrcTally {
    std::uint32_t headers = 0;
    std::uint32_t firstOffset = 0;
    std::uint32_t firstValue = 0;
    std::uint32_t firstExpected = 0;
    void Add(std::uint32_t offset, std::uint32_t value, std::uint32_t expected);
  };

  // The check with tables of its own, `own`, which it keeps.
  DeepCheck(const JamFixedHeader& fixed, DeepArea area, CheckReporter& reporter, ScanProgress& progress,
            std::unique_ptr<Memory> own);

  const JamFixedHeader& fixed_;
  DeepArea area_;
  CheckReporter& reporter_;
  ScanProgress& progress_;

  std::unique_ptr<Memory> ownMemory_;  // without memory given
  Memory& memory_;
  // The headers walked (in memory_), in file order (so by rising offset),
  // each with its kind beside it; 17 bytes a header. The CRCs of cut
  // recipients, in the same order, for those that differ from the whole.
  std::vector<WalkedHeader>& walked_;
  std::vector<Kind>& kinds_;
  std::vector<CutRecipientCrc>& cutRecipientCrcs_;
  std::size_t cursor_ = 0;  // where the last lookup hit: records mostly rise
  // Where the headers walked end: past it the scan reached nothing.
  std::uint64_t walkEnd_ = kFirstHeaderOffset;

  // The index records the scan found pointing back at their active header,
  // mostly in rising order (in memory_).
  std::vector<std::uint32_t>& recordsSeen_;
  std::vector<ReplyLink>& replyLinks_;

  void CheckReplyLinks();
  void CheckHighwater();

  CrcTally msgIdCrcs_;
  CrcTally replyCrcs_;
  std::uint32_t unreached_ = 0;
  // The records with a right UserCRC; those with a wrong one, and the
  // lowest of them; whether the wrong ones hold more than one value.
  std::uint32_t rightUserCrcs_ = 0;
  bool wrongUserCrcsDiffer_ = false;
  std::vector<std::uint32_t> wrongUserCrcs_;
  std::uint32_t firstWrongRecord_ = 0;
  std::uint32_t firstWrongOffset_ = 0;
  std::uint32_t firstWrongUserCrc_ = 0;
  std::uint32_t firstWrongExpected_ = 0;
};

struct DeepCheck::Memory {
  std::vector<WalkedHeader> walked;
  std::vector<Kind> kinds;
  std::vector<CutRecipientCrc> cutRecipientCrcs;
  std::vector<std::uint32_t> recordsSeen;
  std::vector<std::uint8_t> indexBlock;
  std::vector<ReplyLink> replyLinks;
};

}  // namespace quarvel

#endif  // QUARVEL_JAM_DEEP_CHECK_H_
