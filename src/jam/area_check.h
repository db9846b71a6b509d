// SPDX-License-Identifier: MIT
// The check of one JAM area: every message header of .JHR in file order,
// tested against the fixed header, the earlier headers, the size of .JDT and
// the index in .JDX. Findings go to the reporter as they are made; the counts
// come back in the result.
#ifndef QUARVEL_JAM_AREA_CHECK_H_
#define QUARVEL_JAM_AREA_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "jam/area_result.h"
#include "jam/check_reporter.h"
#include "platform/file.h"

namespace quarvel {

// Active headers an area may hold unless the run says otherwise.
constexpr std::uint32_t kDefaultMessageLimit = 16000;

struct CheckOptions {
  // The number of active headers an area may hold before the run stops with
  // "Cannot handle areas with more than N messages!"; 0 means no limit.
  std::uint32_t messageLimit = kDefaultMessageLimit;
  // Also run the deep check (--deep, jam/deep_check.h): its findings come
  // after the standard ones of each header and of the area, which stay the
  // same with it as without it.
  bool deep = false;
  // How long a writer's lock on .JHR is waited for (StandingCheck); 0: not.
  unsigned waitSeconds = 30;
  // The area as the notices that name it say (the tag); empty: its base path.
  std::string areaName;
  // Asked every few dozen headers: a signal number when the run is to stop
  // (the check then ends with fatal_stops::Interrupted), else 0. Nothing:
  // the check is never cut short.
  int (*interruption)() = nullptr;
};

// Memory that the checks of a run's areas share: the chunk buffer, the index
// window's block and the tables of active headers keep their size from one
// area to the next: released and taken again for every area, they would
// make the heap shrink and grow by some 200 KiB each time, and the page
// faults of that cost a sixth of a run over many areas.
class CheckScratch {
 public:
  CheckScratch();
  ~CheckScratch();
  CheckScratch(const CheckScratch&) = delete;
  CheckScratch& operator=(const CheckScratch&) = delete;

  struct Buffers;
  Buffers& buffers() { return *buffers_; }

  // The memory of another format's checks, kept beside this one's so that
  // one scratch serves a thread's areas of every format.
  class Part {
   public:
    virtual ~Part() = default;
    virtual std::size_t HeldBytes() const = 0;
  };
  std::unique_ptr<Part>& part() { return part_; }

  // The bytes its tables and buffers hold now, its part's among them.
  std::size_t HeldBytes() const;
  // Gives all of it back to the heap: the next check starts small again.
  void Release();

 private:
  std::unique_ptr<Buffers> buffers_;
  std::unique_ptr<Part> part_;
};

// Checks the area whose files are basePath + ".JHR", ".JDX" and ".JDT" (and
// with the deep check ".JLR"). A
// fatal stop met on the way (the message limit, an exhausted heap, a failed
// read of .JHR) ends the check at once and is the result's status; the
// files are closed in every case. `scratch` may be shared by the checks of
// one thread; without it the check has memory of its own.
AreaResult CheckArea(const std::string& basePath, const CheckOptions& options, CheckReporter& reporter,
                     CheckScratch* scratch = nullptr);

// The four files of an area by name. They share one base path, except for
// a mended area's new files, checked beside the texts they go with before
// they take the old files' place.
struct AreaFileNames {
  std::string jhr;
  std::string jdx;
  std::string jdt;
  std::string jlr;
  std::string base;  // the base path the notices name an area by without a tag
};

// basePath + ".JHR", ".JDX", ".JDT" and ".JLR".
AreaFileNames AreaFileNamesOf(const std::string& basePath);

// The same check of the files `names` gives; `jhr` as below, or kNoFile.
AreaResult CheckArea(const AreaFileNames& names, platform::FileHandle jhr, const CheckOptions& options,
                     CheckReporter& reporter, CheckScratch* scratch);

// The same check with .JHR already open as `jhr` (from its start; the file
// stays open after the check): the one its caller holds JAM's lock on.
AreaResult CheckArea(const std::string& basePath, platform::FileHandle jhr, const CheckOptions& options,
                     CheckReporter& reporter, CheckScratch* scratch);

// The most memory the tables and buffers of one area's check can take in a
// scratch when its .JHR is `jhrBytes` long (-1: missing), with or without the
// deep check: every table counted for as many headers as the file could
// hold, grown to twice what they use (the hash of numbers outside the
// index's range at its peak, while it doubles). Findings are the
// reporter's, not counted here.
std::size_t EstimatedCheckBytes(long long jhrBytes, bool deep);

}  // namespace quarvel

#endif  // QUARVEL_JAM_AREA_CHECK_H_
