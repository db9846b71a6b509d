// SPDX-License-Identifier: MIT
// The mending of one JAM area: from the files as they are, the new .JHR,
// .JDX and (where it changes) .JLR of the same base, and every change made,
// each as a finding. It writes nothing of its own accord and prints nothing:
// the new .JHR goes to the sink it is handed, the rest is kept in memory
// (the index is 8 bytes a message number, the lastread file 16 a user).
// .JDT is never changed: every text stays where it is.
//
// What a mended base keeps: every header that can be read (the signature,
// its fixed part within the file), active or deleted, with its fields, its
// whole subfields, its text range and its number, except where it breaks the
// rules of a consistent base:
// - ActiveMsgs is the number of active headers; ModCounter goes up by one.
// - .JDX has one record per number from BaseMsgNum to the highest active
//   number: the active header's offset and the CRC of its recipient, or
//   FFFFFFFFh twice where no active header has the number.
// - Of two active headers with one number the one the index pointed at
//   keeps it (else the first in the file); the other gets the next number
//   above the highest. A number that would stretch the index past twice the
//   headers plus 1000 records is treated the same way. A number below
//   BaseMsgNum lowers BaseMsgNum instead: readers' lastread pointers hold
//   numbers, so numbers stay.
// - A text partly past the end of .JDT is cut to what is there; a chain of
//   subfields that breaks is cut to its whole subfields; MSGIDcrc and
//   REPLYcrc are those of the subfields, Revision is 1.
// - Reply links that name the wrong message are rebuilt, for the whole area,
//   from the MSGID and REPLY texts; Husky's highwater mark and the lastread
//   records are brought down to the highest number.
// - Bytes between headers and after the last one, which hold no header, are
//   left out.
// Deleted headers whose subfields are whole stay exactly as they are.
#ifndef QUARVEL_REPAIR_AREA_MENDER_H_
#define QUARVEL_REPAIR_AREA_MENDER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jam/finding.h"
#include "platform/file.h"
#include "repair/byte_sink.h"
#include "repair/header_recovery.h"
#include "repair/jhr_window.h"

namespace quarvel::repair {

// The files of an area as the mender reads them. The handles are the
// caller's (open, and locked against writers while the area is mended).
struct AreaFiles {
  platform::FileHandle jhr = platform::kNoFile;
  platform::FileHandle jdx = platform::kNoFile;
  std::string jhrName;
  std::string jdxName;
  std::string jlrName;
  bool jdtFound = false;
  std::uint64_t jdtSize = 0;
  // The lastread file's bytes, when there is one.
  std::optional<std::vector<std::uint8_t>> jlr;
};

// What becomes of one header the walk found, in the mended base (its fields
// that the mending sets; it lands right after the header before it).
struct MendedHeader {
  std::uint32_t msgNum = 0;
  std::uint32_t subfieldLen = 0;
  std::uint32_t txtOffset = 0;
  std::uint32_t txtLen = 0;
  std::uint32_t msgIdCrc = 0;
  std::uint32_t replyCrc = 0;
  std::uint32_t replyTo = 0;
  std::uint32_t reply1st = 0;
  std::uint32_t replyNext = 0;
  std::uint16_t revision = 0;
};

class AreaMender {
 public:
  // Reads the area and works out the mended base. Returns false with the
  // reason (a sentence for "Fix of AREA abandoned: REASON") when the area
  // cannot be mended: a read fails, the fixed header is not there, there is
  // no .JDT to measure the texts against, or the numbers run out.
  bool Plan(const AreaFiles& files, std::string* reason);

  // Whether anything changes; without changes nothing need be written.
  bool changed() const { return !changes_.empty(); }
  const std::vector<Finding>& changes() const { return changes_; }

  // Writes the mended .JHR to `sink` (after Plan). Returns false with the
  // reason when a read of the old .JHR or a write fails.
  bool WriteHeaders(ByteSink& sink, std::string* reason);

  const std::vector<std::uint8_t>& index() const { return index_; }
  // The mended .JLR, or nothing when it stays as it is.
  const std::optional<std::vector<std::uint8_t>>& lastread() const { return lastread_; }

  // The headers found in the old .JHR, and beside each what it becomes.
  const std::vector<RecoveredHeader>& found() const { return recovery_.headers(); }
  MendedHeader Mended(std::size_t i) const;
  const std::vector<std::uint8_t>& fixedHeader() const { return fixed_; }

 private:
  bool Number(const AreaFiles& files, std::string* reason);
  bool Relink(std::string* reason);
  bool BuildIndex(const AreaFiles& files, std::string* reason);
  void MendLastread(const AreaFiles& files);

  std::optional<JhrWindow> window_;
  HeaderRecovery recovery_;
  // What a header's number and reply links become; the rest of its
  // MendedHeader follows from what the walk found (16 bytes a header: the
  // mending of a million messages stays within the memory of a check).
  struct Links {
    std::uint32_t msgNum;
    std::uint32_t replyTo;
    std::uint32_t reply1st;
    std::uint32_t replyNext;
  };
  std::vector<Links> links_;
  std::uint64_t jdtSize_ = 0;
  std::vector<std::uint8_t> oldFixed_;
  std::vector<std::uint8_t> fixed_;
  std::uint32_t baseMsgNum_ = 0;
  std::uint32_t oldRecords_ = 0;
  std::vector<std::uint8_t> index_;
  std::optional<std::vector<std::uint8_t>> lastread_;
  std::vector<Finding> changes_;
};

}  // namespace quarvel::repair

#endif  // QUARVEL_REPAIR_AREA_MENDER_H_
