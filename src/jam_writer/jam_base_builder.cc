// SPDX-License-Identifier: MIT
#include "jam_writer/jam_base_builder.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "jam/jam_format.h"

namespace quarvel::testing {

// Lays out a JAM message base as byte vectors. The put helpers store integers low byte first and
// grow the vector when a field lies past its end; the two encoders use them to place header fields
// at their offsets. JamBaseBuilder queues MessageSpec values, and nothing is encoded until Build,
// which gathers totals, then writes headers, index and text in that order. The index needs the
// offsets noted while the headers were appended, so the header pass must come first. WriteTo runs
// Build and stores the three buffers.
void PutFixed32At(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  if (bytes.size() < offset + 4) bytes.resize(offset + 4);
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void PutFixed16At(Bytes& bytes, std::size_t offset, std::uint16_t value) {
  if (bytes.size() < offset + 2) bytes.resize(offset + 2);
  bytes[offset] = static_cast<std::uint8_t>(value);
  bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void SetByte(Bytes& bytes, std::size_t offset, std::uint8_t value) {
  if (bytes.size() <= offset) bytes.resize(offset + 1);
  bytes[offset] = value;
}

// Only shortens: a length past the end leaves the bytes as they are, without padding.
void Truncate(Bytes& bytes, std::size_t length) {
  if (bytes.size() > length) bytes.resize(length);
}

void AppendFixed32(Bytes& bytes, std::uint32_t value) { PutFixed32At(bytes, bytes.size(), value); }

bool WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// A file that cannot be opened gives an empty vector, just as an empty file does.
Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void AppendSubfield(Bytes& bytes, std::uint16_t loId, const std::string& data) {
  PutFixed16At(bytes, bytes.size(), loId);
  PutFixed16At(bytes, bytes.size(), 0);
  AppendFixed32(bytes, static_cast<std::uint32_t>(data.size()));
  bytes.insert(bytes.end(), data.begin(), data.end());
}

std::uint32_t JamCrc32(const std::string& text) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    // Folding A to Z by hand keeps the CRC independent of the locale and leaves bytes above 127
    // alone.
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    crc ^= c;
    // The subtraction gives all ones when the low bit is set and zero otherwise, so the polynomial
    // is mixed in only for a set bit.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc;
}

void SetCrcsFromSubfields(MessageSpec& msg) {
  std::uint32_t crcs[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};  // recipient, MSGID, REPLYID
  bool found[3] = {};
  const Bytes& s = msg.subfields;
  for (std::size_t at = 0; at + 8 <= s.size();) {
    std::uint16_t loId = static_cast<std::uint16_t>(s[at] | (s[at + 1] << 8));
    std::uint32_t datLen = DecodeFixed32(&s[at + 4]);
    // A length reaching past the end stops the walk; CRCs found before it are kept.
    if (at + 8 + datLen > s.size()) break;
    int kind = loId == kSubfieldReceiverName ? 0 : loId == kSubfieldMsgId ? 1 : loId == kSubfieldReplyId ? 2 : -1;
    if (kind >= 0 && !found[kind]) {
      found[kind] = true;
      crcs[kind] = JamCrc32(std::string(s.begin() + static_cast<long>(at + 8), s.begin() + static_cast<long>(at + 8 + datLen)));
    }
    at += 8 + datLen;
  }
  // Set even when no recipient was found, as Build would otherwise store its fixed 0x12345678 in
  // place of userCrc.
  msg.overrideUserCrc = true;
  msg.userCrc = crcs[0];
  msg.msgIdCrc = crcs[1];
  msg.replyCrc = crcs[2];
}

Bytes EncodeFixedHeader(std::uint32_t baseMsgNum, std::uint32_t activeMsgs) {
  Bytes bytes(kFixedHeaderSize, 0);
  bytes[0] = 'J';
  bytes[1] = 'A';
  bytes[2] = 'M';
  PutFixed32At(bytes, 4, 0x5F000000u);  // DateCreated
  PutFixed32At(bytes, 8, 1);            // ModCounter
  PutFixed32At(bytes, kFixedActiveMsgsOffset, activeMsgs);
  PutFixed32At(bytes, 16, 0);           // PasswordCRC
  PutFixed32At(bytes, kFixedBaseMsgNumOffset, baseMsgNum);
  return bytes;
}

Bytes EncodeMessageHeader(const MessageSpec& msg) {
  Bytes bytes(kMessageHeaderSize, 0);
  bytes[0] = 'J';
  bytes[1] = 'A';
  bytes[2] = 'M';
  bytes[3] = msg.badSignature ? 'X' : 0;
  PutFixed16At(bytes, kHeaderRevisionOffset, msg.revision);
  // An override changes only the length the header claims; Build still appends all of
  // msg.subfields.
  std::uint32_t subfieldLen =
      msg.overrideSubfieldLen ? msg.subfieldLen : static_cast<std::uint32_t>(msg.subfields.size());
  PutFixed32At(bytes, kHeaderSubfieldLenOffset, subfieldLen);
  PutFixed32At(bytes, kHeaderMsgIdCrcOffset, msg.msgIdCrc);
  PutFixed32At(bytes, kHeaderReplyCrcOffset, msg.replyCrc);
  PutFixed32At(bytes, 36, msg.dateWritten);
  PutFixed32At(bytes, kHeaderMsgNumOffset, msg.msgNum);
  // Build counts active messages by `deleted` alone, so a kMsgDeleted bit given through
  // `attribute` reaches the header without lowering that count.
  PutFixed32At(bytes, kHeaderAttributeOffset, msg.attribute | (msg.deleted ? kMsgDeleted : 0));
  PutFixed32At(bytes, kHeaderAttribute2Offset, msg.attribute2);
  PutFixed32At(bytes, kHeaderTxtOffsetOffset, msg.txtOffset);
  PutFixed32At(bytes, kHeaderTxtLenOffset, msg.txtLen);
  return bytes;
}

JamBaseBuilder& JamBaseBuilder::Add(const MessageSpec& message) {
  messages_.push_back(message);
  return *this;
}

JamBaseBuilder& JamBaseBuilder::AddMessage(std::uint32_t msgNum, bool deleted) {
  MessageSpec msg;
  msg.msgNum = msgNum;
  msg.deleted = deleted;
  // A FROM subfield: LoID 2, HiID 0, DatLen, data.
  const std::string from = "Sysop";
  Bytes sub;
  sub.push_back(2);
  sub.push_back(0);
  sub.push_back(0);
  sub.push_back(0);
  AppendFixed32(sub, static_cast<std::uint32_t>(from.size()));
  sub.insert(sub.end(), from.begin(), from.end());
  msg.subfields = sub;
  msg.txtLen = 16;
  // Texts are packed by summing earlier lengths, not by looking at their offsets: three calls on
  // an empty builder give 0, 16 and 32.
  std::uint32_t textSoFar = 0;
  for (const MessageSpec& m : messages_) textSoFar += m.txtLen;
  msg.txtOffset = textSoFar;
  return Add(msg);
}

void JamBaseBuilder::Build(Bytes* jhr, Bytes* jdx, Bytes* jdt) const {
  std::uint32_t active = 0;
  std::uint32_t highestIndexed = 0;
  bool anyIndexed = false;
  std::uint64_t textEnd = 0;
  for (const MessageSpec& m : messages_) {
    if (!m.deleted) ++active;
    // Numbers below the base are left out, since the unsigned subtraction would wrap to a huge
    // record number.
    if (m.indexed && m.msgNum >= baseMsgNum_) {
      std::uint32_t n = m.msgNum - baseMsgNum_;
      // anyIndexed tells an empty index from one whose highest record is 0, which still needs one
      // record.
      if (!anyIndexed || n > highestIndexed) highestIndexed = n;
      anyIndexed = true;
    }
    std::uint64_t end = static_cast<std::uint64_t>(m.txtOffset) + m.txtLen;
    // Ends at 16 MiB or beyond do not count, so a spec with a huge txtOffset cannot make the
    // default text buffer gigabytes long.
    if (end > textEnd && end < (1u << 24)) textEnd = end;
  }

  *jhr = EncodeFixedHeader(baseMsgNum_, activeSet_ ? activeMsgs_ : active);
  offsets_.clear();
  for (const MessageSpec& m : messages_) {
    // Noted before the header is appended: the first is 1024, and after a 13-byte subfield block
    // the next is 1024 + 76 + 13 = 1113. Unindexed messages get an entry too, which keeps
    // offsets_[i] in step with messages_[i].
    offsets_.push_back(static_cast<std::uint32_t>(jhr->size()));
    Bytes header = EncodeMessageHeader(m);
    jhr->insert(jhr->end(), header.begin(), header.end());
    jhr->insert(jhr->end(), m.subfields.begin(), m.subfields.end());
  }

  std::uint32_t records = indexSet_ ? indexRecords_ : (anyIndexed ? highestIndexed + 1 : 0);
  // Records that no message claims stay all FFh. With base 1 and messages 1 and 4 there are four
  // records, and the middle two keep this fill.
  jdx->assign(static_cast<std::size_t>(records) * kIndexRecordSize, 0xFF);
  for (std::size_t i = 0; i < messages_.size(); ++i) {
    const MessageSpec& m = messages_[i];
    if (!m.indexed || m.msgNum < baseMsgNum_) continue;
    std::uint64_t n = m.msgNum - baseMsgNum_;
    // A count set through IndexRecords may be too small for some messages; their records are
    // dropped. Of two messages with one number, the later overwrites the earlier.
    if (n >= records) continue;
    PutFixed32At(*jdx, n * kIndexRecordSize + kIndexUserCrcOffset,
                 m.overrideUserCrc ? m.userCrc : 0x12345678u);
    PutFixed32At(*jdx, n * kIndexRecordSize + kIndexHdrOffsetOffset,
                 m.overrideIndexOffset ? m.indexOffset : offsets_[i]);
  }

  std::uint64_t size = textSize_ != 0 ? textSize_ : textEnd;
  jdt->assign(size, 'T');
  for (const MessageSpec& m : messages_) {
    // Text that does not fit whole is skipped, not cut, which keeps the copy inside the buffer.
    if (m.text.empty() || static_cast<std::uint64_t>(m.txtOffset) + m.text.size() > size) continue;
    std::copy(m.text.begin(), m.text.end(), jdt->begin() + m.txtOffset);
  }
}

bool JamBaseBuilder::WriteTo(const std::string& basePath, const std::string& jhrExt,
                             const std::string& jdxExt, const std::string& jdtExt) const {
  Bytes jhr, jdx, jdt;
  Build(&jhr, &jdx, &jdt);
  // The first failed write stops the chain, leaving files already written in place.
  return WriteBytes(basePath + jhrExt, jhr) && WriteBytes(basePath + jdxExt, jdx) &&
         WriteBytes(basePath + jdtExt, jdt);
}

}  // namespace quarvel::testing
