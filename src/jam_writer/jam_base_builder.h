// SPDX-License-Identifier: MIT
// A writer of JAM bases for tests, examples and benchmarks: every field at its
// offset, any field overridable, and small helpers to damage the bytes.
// The checker itself never writes a message base; this lives beside the tests.
#ifndef QUARVEL_JAM_WRITER_JAM_BASE_BUILDER_H_
#define QUARVEL_JAM_WRITER_JAM_BASE_BUILDER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "jam/jam_format.h"

namespace quarvel::testing {

using Bytes = std::vector<std::uint8_t>;

void PutFixed32At(Bytes& bytes, std::size_t offset, std::uint32_t value);
void PutFixed16At(Bytes& bytes, std::size_t offset, std::uint16_t value);
void SetByte(Bytes& bytes, std::size_t offset, std::uint8_t value);
void Truncate(Bytes& bytes, std::size_t length);
void AppendFixed32(Bytes& bytes, std::uint32_t value);

// Writes `bytes` to `path`, replacing it. Returns false on failure.
bool WriteBytes(const std::string& path, const Bytes& bytes);
Bytes ReadBytes(const std::string& path);

struct MessageSpec {
  std::uint32_t msgNum = 0;
  bool deleted = false;
  std::uint32_t txtOffset = 0;
  std::uint32_t txtLen = 0;
  Bytes subfields;                 // raw subfield bytes after the 76-byte header
  std::uint32_t attribute = 0;     // extra attribute bits (bit 31 comes from `deleted`)
  // Overrides, applied after the header is laid out.
  bool badSignature = false;       // 'J' 'A' 'M' 'X'
  bool overrideSubfieldLen = false;
  std::uint32_t subfieldLen = 0;   // used with overrideSubfieldLen
  bool indexed = true;             // write the index record for msgNum
  bool overrideIndexOffset = false;
  std::uint32_t indexOffset = 0;   // used with overrideIndexOffset
  // The message text: when not empty, Build() stores it in .JDT at txtOffset
  // (give txtLen its size). Without it the text bytes are filler.
  Bytes text;
  std::uint32_t dateWritten = 0;   // header bytes 36..39, seconds since 1970
  std::uint32_t msgIdCrc = 0;      // header bytes 16..19
  std::uint32_t replyCrc = 0;      // header bytes 20..23
  std::uint16_t revision = 1;      // header bytes 4..5
  std::uint32_t attribute2 = 0;    // header bytes 56..59
  bool overrideUserCrc = false;    // index UserCRC; 0x12345678 unless overridden
  std::uint32_t userCrc = 0;
};

// JAM subfield identifiers (LoID) of the subfields a tosser writes; those the
// checker itself looks at (recipient, MSGID, REPLYID) come from its format.
constexpr std::uint16_t kSubfieldOAddress = 0;
constexpr std::uint16_t kSubfieldDAddress = 1;
constexpr std::uint16_t kSubfieldSenderName = 2;
using quarvel::kSubfieldReceiverName;
using quarvel::kSubfieldMsgId;
using quarvel::kSubfieldReplyId;
constexpr std::uint16_t kSubfieldSubject = 6;
constexpr std::uint16_t kSubfieldPid = 7;
constexpr std::uint16_t kSubfieldFtsKludge = 2000;
constexpr std::uint16_t kSubfieldSeenBy2D = 2001;
constexpr std::uint16_t kSubfieldPath2D = 2002;
constexpr std::uint16_t kSubfieldTzUtcInfo = 2004;

// Appends one subfield: LoID (16 bits), HiID 0 (16 bits), DatLen (32 bits), data.
void AppendSubfield(Bytes& bytes, std::uint16_t loId, const std::string& data);

// The CRC-32 that JAM keeps of names and MSGIDs: the text lower-cased (ASCII),
// polynomial 0xEDB88320, start value 0xFFFFFFFF, no final inversion. Bit by
// bit, apart from the checker's own.
std::uint32_t JamCrc32(const std::string& text);

// Sets the CRCs a consistent base keeps of `msg`'s subfields (a whole chain):
// MSGIDcrc, REPLYcrc and the index record's UserCRC, each the CRC of the
// first MSGID, REPLYID and recipient subfield, or FFFFFFFFh without one.
void SetCrcsFromSubfields(MessageSpec& msg);

// A whole base in memory. Build() lays the headers out from offset 1024 in the
// order they were added; every indexed message gets its index record at
// MsgNum - BaseMsgNum, pointing at its header (or at indexOffset).
class JamBaseBuilder {
 public:
  JamBaseBuilder& BaseMsgNum(std::uint32_t value) { baseMsgNum_ = value; return *this; }
  // By default ActiveMsgs is the number of non-deleted messages added.
  JamBaseBuilder& ActiveMsgs(std::uint32_t value) { activeMsgs_ = value; activeSet_ = true; return *this; }
  // By default the index holds records up to the highest indexed number.
  JamBaseBuilder& IndexRecords(std::uint32_t count) { indexRecords_ = count; indexSet_ = true; return *this; }
  JamBaseBuilder& TextBytes(std::uint32_t size) { textSize_ = size; return *this; }
  JamBaseBuilder& Add(const MessageSpec& message);
  // An active message numbered `msgNum` with a small subfield and text.
  JamBaseBuilder& AddMessage(std::uint32_t msgNum, bool deleted = false);

  void Build(Bytes* jhr, Bytes* jdx, Bytes* jdt) const;
  // Offsets of the headers of the last Build, in the order added.
  const std::vector<std::uint32_t>& HeaderOffsets() const { return offsets_; }

  // Builds and writes base + ".JHR", ".JDX", ".JDT" (extensions as given).
  bool WriteTo(const std::string& basePath, const std::string& jhrExt = ".JHR",
               const std::string& jdxExt = ".JDX", const std::string& jdtExt = ".JDT") const;

 private:
  std::uint32_t baseMsgNum_ = 1;
  std::uint32_t activeMsgs_ = 0;
  bool activeSet_ = false;
  std::uint32_t indexRecords_ = 0;
  bool indexSet_ = false;
  std::uint32_t textSize_ = 0;  // 0: enough for every text
  std::vector<MessageSpec> messages_;
  mutable std::vector<std::uint32_t> offsets_;
};

// A 76-byte header's bytes for `msg` (subfieldLen from msg.subfields unless overridden).
Bytes EncodeMessageHeader(const MessageSpec& msg);
// A 1024-byte fixed header.
Bytes EncodeFixedHeader(std::uint32_t baseMsgNum, std::uint32_t activeMsgs);

}  // namespace quarvel::testing

#endif  // QUARVEL_JAM_WRITER_JAM_BASE_BUILDER_H_
