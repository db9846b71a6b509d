// SPDX-License-Identifier: MIT
// The check of one Squish area: the base header of .SQD, the message chain
// from begin_frame and the free chain from free_frame, frame by frame, then
// the index in .SQI against the message chain and the lastread UMSGIDs of
// .SQL. Findings go to the reporter as they are made, through the same
// findings and counters as the JAM check: headers scanned are the frames of
// both chains, active those of the message chain, deleted the free ones.
#ifndef QUARVEL_SQUISH_SQUISH_CHECK_H_
#define QUARVEL_SQUISH_SQUISH_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "jam/area_check.h"
#include "jam/area_result.h"
#include "jam/check_reporter.h"
#include "platform/file.h"

namespace quarvel {

// The bytes of .SQD read at once: frame headers in file order share a block,
// and a text longer than a block is skipped unread.
constexpr std::size_t kSqdBlockSize = 64 * 1024;

// Memory the checks of a run's Squish areas share, kept from one area to
// the next as the JAM check's CheckScratch is, and kept in it as its part:
// a thread checks areas of both formats with one scratch.
class SquishScratch : public CheckScratch::Part {
 public:
  SquishScratch();
  ~SquishScratch() override;
  SquishScratch(const SquishScratch&) = delete;
  SquishScratch& operator=(const SquishScratch&) = delete;

  struct Buffers;
  Buffers& buffers() { return *buffers_; }

  // The bytes its tables and buffers hold now.
  std::size_t HeldBytes() const override;

 private:
  std::unique_ptr<Buffers> buffers_;
};

// The Squish part of `scratch`, made there when it has none.
SquishScratch& SquishScratchOf(CheckScratch& scratch);

// Checks the area whose files are basePath + ".SQD", ".SQI" and ".SQL"
// (found as the platform finds names), holding Squish's lock (byte 0 of
// .SQD) for reading while it checks: a writer that holds it longer than
// options.waitSeconds leaves the area passed over with the notice
// area-busy. `options.deep` adds the deep tests:
// the index hashes and UMSGIDs against the frames, the control information,
// and the bytes that no frame covers. A fatal stop met on the way (the
// message limit, an exhausted heap, a failed read) ends the check at once
// and is the result's status; the files are closed in every case. Without
// `scratch` the check has memory of its own.
AreaResult CheckSquishArea(const std::string& basePath, const CheckOptions& options, CheckReporter& reporter,
                           SquishScratch* scratch = nullptr, std::size_t blockSize = kSqdBlockSize);

// The same check with .SQD already open as `sqd` (the file stays open after
// the check): the one its caller holds Squish's lock on, so this check
// takes none.
AreaResult CheckSquishArea(const std::string& basePath, platform::FileHandle sqd, const CheckOptions& options,
                           CheckReporter& reporter, SquishScratch* scratch = nullptr,
                           std::size_t blockSize = kSqdBlockSize);

// The most memory one area's check can take when its .SQD is `sqdBytes`
// long (-1: missing), with or without the deep check, while at most
// `messageLimit` frames (0: any number) may be in its message chain: the
// tables kept per frame of either chain, counted for as many frames as the
// file could hold, at their peak while they grow, and the buffers. The
// frames of a chain have their ids at different offsets, and two ids cannot
// overlap, so the file holds at most one frame in every 4 bytes. Findings
// are the reporter's, not counted here.
std::size_t EstimatedSquishCheckBytes(long long sqdBytes, bool deep, std::uint32_t messageLimit);

}  // namespace quarvel

#endif  // QUARVEL_SQUISH_SQUISH_CHECK_H_
