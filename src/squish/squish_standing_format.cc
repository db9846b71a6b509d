// SPDX-License-Identifier: MIT
#include "squish/squish_standing_format.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file.h"
#include "squish/squish_check.h"
#include "squish/squish_format.h"

namespace quarvel {

namespace {

// Supplies what a standing check needs to know of a Squish area: which file carries the lock,
// which files and header fields to watch for changes, how to run the check and how much memory to
// plan for. The methods work from the base path, the path without an extension, and NotedFields
// and Check also take an open handle to the data file. The class has no fields of its own, so one
// shared object serves all areas.
class SquishFormat : public StandingFormat {
 public:
  std::string LockFileName(const std::string& basePath) const override { return basePath + ".SQD"; }

  std::vector<std::string> NotedFiles(const std::string& basePath) const override {
    return {platform::ResolveNameCase(basePath + ".SQD"), platform::ResolveNameCase(basePath + ".SQI"),
            platform::ResolveNameCase(basePath + ".SQL")};
  }

  // What a writer changes in the base header when it adds or removes a
  // message (the counts, the next UMSGID, the ends of both chains and of
  // the frames) or when it trims the base (skip_msg, high_water).
  std::vector<std::uint32_t> NotedFields(platform::FileHandle sqd) const override {
    SquishBaseHeader base;
    // A read that gives fewer than 256 bytes yields an empty list rather than a list of zeros, so
    // a header that could not be read whole differs from one whose fields are all 0.
    if (platform::ReadFileAt(sqd, 0, base.bytes, kSquishBaseSize) != static_cast<long long>(kSquishBaseSize)) {
      return {};
    }
    std::vector<std::uint32_t> fields;
    // Ten values come back in this fixed order. The header's length, name, max_msg, keep_days and
    // sz_sqhdr are left out, so a change to those alone gives an equal list.
    for (std::size_t offset : {kBaseNumMsgOffset, kBaseHighMsgOffset, kBaseSkipMsgOffset, kBaseHighWaterOffset,
                               kBaseUidOffset, kBaseBeginFrameOffset, kBaseLastFrameOffset, kBaseFreeFrameOffset,
                               kBaseLastFreeOffset, kBaseEndFrameOffset}) {
      fields.push_back(DecodeFixed32(base.bytes + offset));
    }
    return fields;
  }

  AreaResult Check(const std::string& basePath, platform::FileHandle sqd, const CheckOptions& options,
                   CheckReporter& reporter, CheckScratch* scratch) const override {
    // Without a scratch the null pointer is passed on to CheckSquishArea; with one, its Squish
    // part is picked out.
    SquishScratch* squish = scratch != nullptr ? &SquishScratchOf(*scratch) : nullptr;
    return CheckSquishArea(basePath, sqd, options, reporter, squish);
  }

  AreaResult Unread(const std::string& basePath) const override {
    AreaResult result;
    result.sqdName = basePath + ".SQD";
    result.sqiName = basePath + ".SQI";
    result.sqlName = basePath + ".SQL";
    return result;
  }

  std::size_t EstimatedBytes(const std::string& basePath, const CheckOptions& options) const override {
    // Of the three files just the data file's size enters the estimate.
    return EstimatedSquishCheckBytes(platform::FileSizeByName(basePath + ".SQD"), options.deep,
                                     options.messageLimit);
  }
};

}  // namespace

const StandingFormat& SquishStandingFormat() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const SquishFormat format;
  return format;
}

}  // namespace quarvel
