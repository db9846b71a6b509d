// SPDX-License-Identifier: MIT
#include "squish/squish_finding.h"

#include <utility>

#include "util/format.h"

namespace quarvel::squish_findings {

namespace {

// Turns the facts of one problem into a Finding: a code, a severity, text of one or two lines, and
// the raw numbers as named values. The builders start from Make, or from AtFrame or AtIndexRecord,
// which call Make and fill in where the problem lies; they then add values and return the result,
// reporting nothing themselves. No state is shared, so they can be called in any order. Some codes
// serve several builders, and then the names in values tell the cases apart. Integers pass through
// a cast to unsigned long for the text, as %lu and %lX require that type.
unsigned long U(std::uint64_t value) { return static_cast<unsigned long>(value); }

// The braces fill Finding by position, so this list must follow the order of its members. Offset
// and message number start as nullopt, which keeps "no place known" apart from a real offset of 0;
// builders that know the place set them afterwards.
Finding Make(FindingCode code, Severity severity, std::vector<std::string> lines) {
  return Finding{code, severity, std::nullopt, std::nullopt, {}, std::move(lines), {}};
}

// For findings tied to one frame of known offset and message number. Both are set without a test,
// so a 0 passed here is stored as 0 and not left unset.
Finding AtFrame(FindingCode code, Severity severity, std::uint32_t offset, std::uint32_t msgNum,
                std::vector<std::string> lines) {
  Finding finding = Make(code, severity, std::move(lines));
  finding.offset = offset;
  finding.msgNum = msgNum;
  return finding;
}

// Returns string literals, so the pointer stays valid for the %s it is passed to. A type outside 0
// to 3, such as 7, gives "unknown", and the number printed beside it still identifies it.
const char* FrameTypeName(std::uint16_t type) {
  switch (type) {
    case 0: return "message";
    case 1: return "free";
    case 2: return "LZSS";
    case 3: return "being updated";
  }
  return "unknown";
}

}  // namespace

// Shares its code with BadBaseHeader but carries no values, since no field could be read.
Finding BaseHeaderUnreadable(const std::string& sqdName) {
  return Make(FindingCode::kSquishBadBaseHeader, Severity::kError,
              {FormatMessage("Error reading Squish header from %s!", sqdName.c_str())});
}

// The first line ends in a colon and `what` is printed as the second, so it should read as the
// explanation. The name of the single value is `field` itself, so it varies with the field at
// fault.
Finding BadBaseHeader(const std::string& sqdName, const char* field, std::uint64_t value, std::string what) {
  Finding finding = Make(FindingCode::kSquishBadBaseHeader, Severity::kError,
                         {FormatMessage("Invalid Squish header in %s:", sqdName.c_str()), std::move(what)});
  finding.values = {{field, value}};
  return finding;
}

// The id is shown as eight hex digits with leading zeros, so 0x1234 reads 00001234; the stored
// value is the plain number.
Finding BadFrameId(std::uint32_t offset, std::uint32_t msgNum, std::uint32_t id) {
  Finding finding = AtFrame(FindingCode::kSquishBadFrameId, Severity::kError, offset, msgNum,
                            {FormatMessage("Invalid Squish frame id %08lX found at offset %lu!", U(id), U(offset))});
  finding.values = {{"id", id}};
  return finding;
}

// `offset` is the target of the bad link, not the place that holds it. That place is named only in
// the text, through `from`.
Finding FrameOutside(std::uint32_t offset, std::uint32_t msgNum, const std::string& from, std::uint32_t len,
                     std::uint32_t endFrame) {
  Finding finding = AtFrame(
      FindingCode::kSquishFrameOutside, Severity::kError, offset, msgNum,
      {FormatMessage("Message #%lu: %s links to offset %lu,", U(msgNum), from.c_str(), U(offset)),
       FormatMessage("outside the frames from %lu (len) to %lu (end_frame)!", U(len), U(endFrame))});
  finding.values = {{"len", len}, {"endFrame", endFrame}};
  return finding;
}

// Uses the code of FrameOutside, as both concern a frame beyond its bounds. Here the bound is the
// real file size, kept as sqdSize, where FrameOutside keeps len and endFrame.
Finding FramePastFile(std::uint32_t offset, std::uint32_t msgNum, std::uint64_t fileSize) {
  Finding finding = AtFrame(FindingCode::kSquishFrameOutside, Severity::kError, offset, msgNum,
                            {FormatMessage("Frame of message #%lu at offset %lu", U(msgNum), U(offset)),
                             FormatMessage("runs past the end of the .SQD file, %lu bytes!", U(fileSize))});
  finding.values = {{"sqdSize", fileSize}};
  return finding;
}

Finding PrevLink(std::uint32_t offset, std::uint32_t msgNum, std::uint32_t prev, std::uint32_t expected) {
  Finding finding =
      AtFrame(FindingCode::kSquishPrevLink, Severity::kError, offset, msgNum,
              {FormatMessage("Frame at offset %lu (message #%lu) has prev_frame %lu,", U(offset), U(msgNum), U(prev)),
               FormatMessage("but the frame before it is at offset %lu!", U(expected))});
  finding.values = {{"prevFrame", prev}, {"expected", expected}};
  return finding;
}

// The first line ends in a comma, so `what` has to continue that sentence and bring its own
// closing punctuation. All three lengths are kept, whichever of them is wrong.
Finding FrameLengths(std::uint32_t offset, std::uint32_t msgNum, std::uint32_t frameLength, std::uint32_t msgLength,
                     std::uint32_t clen, std::string what) {
  Finding finding = AtFrame(FindingCode::kSquishFrameLengths, Severity::kError, offset, msgNum,
                            {FormatMessage("Frame at offset %lu: frame_length %lu, msg_length %lu, clen %lu,",
                                           U(offset), U(frameLength), U(msgLength), U(clen)),
                             std::move(what)});
  finding.values = {{"frameLength", frameLength}, {"msgLength", msgLength}, {"clen", clen}};
  return finding;
}

// The second line is fixed and denies that this is a message frame, so the text holds only for a
// type other than 0. Type 1, for example, reads "is of type 1 (free), no message frame, in the
// message chain!".
Finding FrameType(std::uint32_t offset, std::uint32_t msgNum, std::uint16_t type) {
  Finding finding = AtFrame(FindingCode::kSquishFrameType, Severity::kError, offset, msgNum,
                            {FormatMessage("Frame at offset %lu (message #%lu) is of type %lu (%s),", U(offset),
                                           U(msgNum), U(type), FrameTypeName(type)),
                             "no message frame, in the message chain!"});
  finding.values = {{"frameType", type}};
  return finding;
}

// A notice where FrameType is an error, with a code of its own. The type is not a parameter: text
// and value both fix it at 3.
Finding FrameBeingUpdated(std::uint32_t offset, std::uint32_t msgNum) {
  Finding finding = AtFrame(FindingCode::kSquishFrameBeingUpdated, Severity::kNotice, offset, msgNum,
                            {FormatMessage("Frame at offset %lu (message #%lu) is being updated (type 3).",
                                           U(offset), U(msgNum))});
  finding.values = {{"frameType", 3}};
  return finding;
}

// `offset` and `msgNum` belong to the frame that holds the backward link; the earlier frame it
// points to is kept as nextFrame.
Finding ChainLoop(std::uint32_t offset, std::uint32_t msgNum, std::uint32_t next) {
  Finding finding = AtFrame(FindingCode::kSquishChainLoop, Severity::kError, offset, msgNum,
                            {FormatMessage("Frame at offset %lu (message #%lu) links back to offset %lu:", U(offset),
                                           U(msgNum), U(next)),
                             "the message chain loops!"});
  finding.values = {{"nextFrame", next}};
  return finding;
}

// An offset of 0 selects the wording for an empty chain. With offset 0 and lastFrame 512 the text
// is "The message chain is empty, but last_frame is 512!"; with offset 256 it starts "The message
// chain ends at offset 256,".
Finding LastFrameNotLast(std::uint32_t offset, std::uint32_t lastFrame) {
  Finding finding =
      Make(FindingCode::kSquishLastFrame, Severity::kError,
           {offset == 0 ? std::string("The message chain is empty,")
                        : FormatMessage("The message chain ends at offset %lu,", U(offset)),
            FormatMessage("but last_frame is %lu!", U(lastFrame))});
  // For an empty chain there is no frame to point at, so the offset stays unset and is not stored
  // as 0.
  if (offset != 0) finding.offset = offset;
  finding.values = {{"lastFrame", lastFrame}};
  return finding;
}

// Has the code of LastFrameNotLast; the extra value nextFrame marks this case. The message number
// is left unset, as the caller passes none.
Finding LastFrameNext(std::uint32_t lastFrame, std::uint32_t next) {
  Finding finding = Make(FindingCode::kSquishLastFrame, Severity::kError,
                         {FormatMessage("The last frame at offset %lu (last_frame) has next_frame %lu,",
                                        U(lastFrame), U(next)),
                          "not 0!"});
  finding.offset = lastFrame;
  finding.values = {{"lastFrame", lastFrame}, {"nextFrame", next}};
  return finding;
}

// Concerns the area as a whole, so neither offset nor message number is set.
Finding CountMismatch(std::uint32_t numMsg, std::uint32_t found) {
  Finding finding = Make(FindingCode::kSquishCountMismatch, Severity::kError,
                         {FormatMessage("Expected messages (SQD.num_msg): %lu", U(numMsg)),
                          FormatMessage("Found messages   : %lu", U(found))});
  finding.values = {{"numMsg", numMsg}, {"found", found}};
  return finding;
}

// Free frames have no message number, so none is set. An offset of 0 is still printed in the text
// but is not stored as the finding's place.
Finding FreeChain(std::uint32_t offset, std::string what) {
  Finding finding = Make(FindingCode::kSquishFreeChain, Severity::kError,
                         {FormatMessage("The free chain breaks at offset %lu:", U(offset)), std::move(what)});
  if (offset != 0) finding.offset = offset;
  return finding;
}

// Works as LastFrameNotLast does, with 0 for an empty chain, but under the code of FreeChain. The
// value lastFreeFrame separates it from a break within the chain, which has no values.
Finding FreeChainEnd(std::uint32_t offset, std::uint32_t lastFreeFrame) {
  Finding finding =
      Make(FindingCode::kSquishFreeChain, Severity::kError,
           {offset == 0 ? std::string("The free chain is empty,")
                        : FormatMessage("The free chain ends at offset %lu,", U(offset)),
            FormatMessage("but last_free_frame is %lu!", U(lastFreeFrame))});
  if (offset != 0) finding.offset = offset;
  finding.values = {{"lastFreeFrame", lastFreeFrame}};
  return finding;
}

// `frames` counts all the wrong links, while `prev` and `expected` describe only the first. The
// offset is set without a test for 0, so the caller needs at least one such frame.
Finding FreePrevLinks(std::uint32_t frames, std::uint32_t firstOffset, std::uint32_t prev, std::uint32_t expected) {
  Finding finding =
      Make(FindingCode::kSquishFreeChain, Severity::kError,
           {FormatMessage("Free frames with a wrong prev_frame: %lu, the first at offset %lu,", U(frames),
                          U(firstOffset)),
            FormatMessage("holds %lu where the frame before it is at offset %lu!", U(prev), U(expected))});
  finding.offset = firstOffset;
  finding.values = {{"frames", frames}, {"prevFrame", prev}, {"expected", expected}};
  return finding;
}

Finding IndexCount(std::uint32_t numMsg, std::uint32_t inUse) {
  Finding finding = Make(FindingCode::kSquishIndexCount, Severity::kError,
                         {FormatMessage("Expected index records (SQD.num_msg): %lu", U(numMsg)),
                          FormatMessage("Found records in use : %lu", U(inUse))});
  finding.values = {{"numMsg", numMsg}, {"inUse", inUse}};
  return finding;
}

// `firstRecord` is printed and stored as passed, with no 1 added, and no message number is set
// because blank records stand for no message.
Finding IndexBlank(std::uint32_t blanks, std::uint32_t firstRecord) {
  Finding finding = Make(FindingCode::kSquishIndexBlank, Severity::kNotice,
                         {FormatMessage("Blank index records after the last one in use: %lu, from record %lu.",
                                        U(blanks), U(firstRecord))});
  finding.values = {{"records", blanks}, {"firstRecord", firstRecord}};
  return finding;
}

namespace {

// Index records count from 0 and messages from 1, so record 4 becomes message 5. The values start
// with the record number; callers must append with push_back, as assigning a new list would drop
// it.
Finding AtIndexRecord(FindingCode code, std::uint32_t record, std::string firstLine, std::string secondLine) {
  Finding finding = Make(code, Severity::kError, {std::move(firstLine), std::move(secondLine)});
  finding.msgNum = record + 1;
  finding.values = {{"record", record}};
  return finding;
}

}  // namespace

// The finding points at the frame's real offset in the message chain. The offset the index claims
// is kept only as the value ofs.
Finding IndexMismatch(std::uint32_t record, std::uint32_t ofs, std::uint32_t frameOffset) {
  Finding finding = AtIndexRecord(
      FindingCode::kSquishIndexMismatch, record,
      FormatMessage("Index record %lu (message #%lu) has ofs %lu,", U(record), U(record + 1), U(ofs)),
      FormatMessage("but the frame of message #%lu is at offset %lu!", U(record + 1), U(frameOffset)));
  finding.offset = frameOffset;
  finding.values.push_back({"ofs", ofs});
  return finding;
}

// The wording "not above" covers equal ids as well as falling ones: 40 after 40 fits it as much as
// 39 after 40.
Finding UmsgidOrder(std::uint32_t record, std::uint32_t umsgid, std::uint32_t before) {
  Finding finding = AtIndexRecord(
      FindingCode::kSquishUmsgidOrder, record,
      FormatMessage("Index record %lu (message #%lu) has UMSGID %lu,", U(record), U(record + 1), U(umsgid)),
      FormatMessage("not above the UMSGID %lu of the record before it!", U(before)));
  finding.values.push_back({"umsgid", umsgid});
  finding.values.push_back({"before", before});
  return finding;
}

// The text calls `uid` the next id to be given. The finding has a message number but no frame
// offset, since only the index record is known here.
Finding UmsgidAboveUid(std::uint32_t record, std::uint32_t umsgid, std::uint32_t uid) {
  Finding finding = AtIndexRecord(
      FindingCode::kSquishUmsgidAboveUid, record,
      FormatMessage("Index record %lu (message #%lu) has UMSGID %lu,", U(record), U(record + 1), U(umsgid)),
      FormatMessage("but the next UMSGID to be given (SQD.uid) is %lu!", U(uid)));
  finding.values.push_back({"umsgid", umsgid});
  finding.values.push_back({"uid", uid});
  return finding;
}

Finding LastreadLength(const std::string& sqlName, std::uint64_t size) {
  Finding finding = Make(FindingCode::kSquishLastreadLength, Severity::kNotice,
                         {FormatMessage("Error in length of lastread file %s: %lu bytes!", sqlName.c_str(), U(size))});
  finding.values = {{"size", size}};
  return finding;
}

// Built with Make and not AtIndexRecord because `record` numbers a lastread entry, not a message;
// deriving a message number from it would point at an unrelated message.
Finding LastreadAboveUid(std::uint32_t record, std::uint32_t umsgid, std::uint32_t uid) {
  Finding finding =
      Make(FindingCode::kSquishLastreadAboveUid, Severity::kNotice,
           {FormatMessage("Lastread record %lu holds UMSGID %lu,", U(record), U(umsgid)),
            FormatMessage("but the next UMSGID to be given (SQD.uid) is %lu!", U(uid))});
  finding.values = {{"record", record}, {"umsgid", umsgid}, {"uid", uid}};
  return finding;
}

// One finding sums up all the wrong hashes: `hash`, `expected` and `firstOffset` belong to the
// first message in the list, and the list itself goes along in msgNums.
Finding HashMismatch(std::vector<std::uint32_t> msgNums, std::uint32_t firstOffset, std::uint32_t hash,
                     std::uint32_t expected) {
  // Calling front() on an empty vector is undefined, so an empty list gives message number 0.
  std::uint32_t first = msgNums.empty() ? 0 : msgNums.front();
  Finding finding = Make(
      FindingCode::kSquishHashMismatch, Severity::kError,
      {FormatMessage("Index records with a wrong hash: %lu, the first for message #%lu,", U(msgNums.size()), U(first)),
       FormatMessage("holds %08lX where its recipient needs %08lX!", U(hash), U(expected))});
  finding.offset = firstOffset;
  finding.msgNum = first;
  finding.values = {{"records", msgNums.size()}, {"hash", hash}, {"expected", expected}};
  // The move has to stay after the values are built, because they read msgNums.size() and a
  // moved-from vector no longer has a dependable size.
  finding.msgNums = std::move(msgNums);
  return finding;
}

// Shares the code of HashMismatch but is a notice and lists no messages, since it speaks of all
// records at once. One hash is enough because they all hold the same.
Finding HashNotKept(std::uint32_t records, std::uint32_t hash) {
  Finding finding =
      Make(FindingCode::kSquishHashMismatch, Severity::kNotice,
           {FormatMessage("Index records without their recipient's hash: all %lu hold %08lX,", U(records), U(hash)),
            "as a writer that keeps no hash leaves them."});
  finding.values = {{"records", records}, {"hash", hash}};
  return finding;
}

// Built like HashMismatch: the two ids and the offset are those of the first message listed, and
// the count comes from the list's length.
Finding UmsgidMismatch(std::vector<std::uint32_t> msgNums, std::uint32_t firstOffset, std::uint32_t frameUmsgid,
                       std::uint32_t indexUmsgid) {
  std::uint32_t first = msgNums.empty() ? 0 : msgNums.front();
  Finding finding =
      Make(FindingCode::kSquishUmsgidMismatch, Severity::kError,
           {FormatMessage("Frames whose UMSGID is not their index record's: %lu, the first", U(msgNums.size())),
            FormatMessage("message #%lu at offset %lu with %lu where the index holds %lu!", U(first), U(firstOffset),
                          U(frameUmsgid), U(indexUmsgid))});
  finding.offset = firstOffset;
  finding.msgNum = first;
  finding.values = {{"frames", msgNums.size()}, {"frameUmsgid", frameUmsgid}, {"indexUmsgid", indexUmsgid}};
  // Last for the same reason as in HashMismatch: the count in the text and the values is taken
  // from the list before it is given away.
  finding.msgNums = std::move(msgNums);
  return finding;
}

// The position is printed in decimal and counts from 0, while the byte is two hex digits. With at
// 3, clen 20 and byte 0x0A the line ends "byte 3 of 20 is 0A!".
Finding ControlInfo(std::uint32_t offset, std::uint32_t msgNum, std::uint32_t at, std::uint8_t byte,
                    std::uint32_t clen) {
  Finding finding =
      AtFrame(FindingCode::kSquishControlInfo, Severity::kError, offset, msgNum,
              {FormatMessage("Frame at offset %lu (message #%lu) has control information", U(offset), U(msgNum)),
               FormatMessage("that is no run of kludges: byte %lu of %lu is %02lX!", U(at), U(clen), U(byte))});
  finding.values = {{"at", at}, {"byte", byte}, {"clen", clen}};
  return finding;
}

// The start of the uncovered bytes goes into the value `at` and not into the finding's offset,
// which stands for a frame; these bytes may hold no frame id at all.
Finding UnreachedFrames(std::uint64_t bytes, std::uint64_t firstAt, std::uint32_t frameIds) {
  Finding finding =
      Make(FindingCode::kSquishUnreachedFrames, Severity::kNotice,
           {FormatMessage("Bytes between the frames that neither chain reaches: %lu, from offset %lu,", U(bytes),
                          U(firstAt)),
            FormatMessage("holding %lu frame ids.", U(frameIds))});
  finding.values = {{"bytes", bytes}, {"at", firstAt}, {"frameIds", frameIds}};
  return finding;
}

}  // namespace quarvel::squish_findings
