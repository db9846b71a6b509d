// SPDX-License-Identifier: MIT
// The findings of the Squish check, with the text each one is shown with.
// A finding's offset is the frame's offset in .SQD; its msgNum is the
// message number (the position in the message chain, or the index record's
// number, from 1).
#ifndef QUARVEL_SQUISH_SQUISH_FINDING_H_
#define QUARVEL_SQUISH_SQUISH_FINDING_H_

#include <cstdint>
#include <string>
#include <vector>

#include "jam/finding.h"

namespace quarvel::squish_findings {

// The base header: fewer than 256 bytes in .SQD (the area stops there).
Finding BaseHeaderUnreadable(const std::string& sqdName);
// A field of the base header out of range: `field` its name, `what` why.
Finding BadBaseHeader(const std::string& sqdName, const char* field, std::uint64_t value, std::string what);

Finding BadFrameId(std::uint32_t offset, std::uint32_t msgNum, std::uint32_t id);
// `from` is where the link stands ("begin_frame", or the frame before).
Finding FrameOutside(std::uint32_t offset, std::uint32_t msgNum, const std::string& from, std::uint32_t len,
                     std::uint32_t endFrame);
// The frame header at `offset` runs past the end of .SQD, `fileSize` bytes.
Finding FramePastFile(std::uint32_t offset, std::uint32_t msgNum, std::uint64_t fileSize);
Finding PrevLink(std::uint32_t offset, std::uint32_t msgNum, std::uint32_t prev, std::uint32_t expected);
Finding FrameLengths(std::uint32_t offset, std::uint32_t msgNum, std::uint32_t frameLength, std::uint32_t msgLength,
                     std::uint32_t clen, std::string what);
Finding FrameType(std::uint32_t offset, std::uint32_t msgNum, std::uint16_t type);
Finding FrameBeingUpdated(std::uint32_t offset, std::uint32_t msgNum);
Finding ChainLoop(std::uint32_t offset, std::uint32_t msgNum, std::uint32_t next);
// The chain's last frame at `offset` is not `lastFrame` (0 for an empty chain).
Finding LastFrameNotLast(std::uint32_t offset, std::uint32_t lastFrame);
// The frame `lastFrame` is the last one, yet its next_frame is `next`.
Finding LastFrameNext(std::uint32_t lastFrame, std::uint32_t next);
Finding CountMismatch(std::uint32_t numMsg, std::uint32_t found);

// The free chain; `what` says where it breaks.
Finding FreeChain(std::uint32_t offset, std::string what);
// The free chain ends at `offset` (0: it is empty), which is not
// `lastFreeFrame`.
Finding FreeChainEnd(std::uint32_t offset, std::uint32_t lastFreeFrame);
// Every free frame whose prev_frame is not the frame before it, in one.
Finding FreePrevLinks(std::uint32_t frames, std::uint32_t firstOffset, std::uint32_t prev, std::uint32_t expected);

Finding IndexCount(std::uint32_t numMsg, std::uint32_t inUse);
Finding IndexBlank(std::uint32_t blanks, std::uint32_t firstRecord);
// `record` is the index record's number from 0, for message record + 1.
Finding IndexMismatch(std::uint32_t record, std::uint32_t ofs, std::uint32_t frameOffset);
Finding UmsgidOrder(std::uint32_t record, std::uint32_t umsgid, std::uint32_t before);
Finding UmsgidAboveUid(std::uint32_t record, std::uint32_t umsgid, std::uint32_t uid);
Finding LastreadLength(const std::string& sqlName, std::uint64_t size);
Finding LastreadAboveUid(std::uint32_t record, std::uint32_t umsgid, std::uint32_t uid);

// The deep check's findings. `msgNums` lists the messages of a summary.
Finding HashMismatch(std::vector<std::uint32_t> msgNums, std::uint32_t firstOffset, std::uint32_t hash,
                     std::uint32_t expected);
// Every record holds `hash` and none is right: a writer that leaves the hash
// alone, which readers do without; a notice.
Finding HashNotKept(std::uint32_t records, std::uint32_t hash);
Finding UmsgidMismatch(std::vector<std::uint32_t> msgNums, std::uint32_t firstOffset, std::uint32_t frameUmsgid,
                       std::uint32_t indexUmsgid);
// Byte `at` of the control information (from 0) is `byte`.
Finding ControlInfo(std::uint32_t offset, std::uint32_t msgNum, std::uint32_t at, std::uint8_t byte,
                    std::uint32_t clen);
Finding UnreachedFrames(std::uint64_t bytes, std::uint64_t firstAt, std::uint32_t frameIds);

}  // namespace quarvel::squish_findings

#endif  // QUARVEL_SQUISH_SQUISH_FINDING_H_
