// SPDX-License-Identifier: MIT
#include "driver/fixes_ahead.h"

#include <utility>

#include "platform/file.h"
#include "squish/squish_standing_format.h"

namespace quarvel {

namespace {

// JAM's standing format, whose areas take the memory of their mending
// beside that of their check.
class MendingJamFormat : public StandingFormat {
 public:
  // Every override but EstimatedBytes passes straight through to JAM's own format, so areas are
  // locked and checked the same with or without mending.
  std::string LockFileName(const std::string& basePath) const override { return jam().LockFileName(basePath); }
  std::vector<std::string> NotedFiles(const std::string& basePath) const override {
    return jam().NotedFiles(basePath);
  }
  std::vector<std::uint32_t> NotedFields(platform::FileHandle lockFile) const override {
    return jam().NotedFields(lockFile);
  }
  AreaResult Check(const std::string& basePath, platform::FileHandle lockFile, const CheckOptions& options,
                   CheckReporter& reporter, CheckScratch* scratch) const override {
    return jam().Check(basePath, lockFile, options, reporter, scratch);
  }
  AreaResult Unread(const std::string& basePath) const override { return jam().Unread(basePath); }
  std::size_t EstimatedBytes(const std::string& basePath, const CheckOptions& options) const override {
    // The mending's share is worked out from the size of the .JHR file alone, found after the case
    // of its name is resolved.
    const long long jhrBytes = platform::FileSizeByName(platform::ResolveNameCase(basePath + ".JHR"));
    return jam().EstimatedBytes(basePath, options) + repair::EstimatedMendBytes(jhrBytes);
  }

 private:
  static const StandingFormat& jam() { return JamStandingFormat(); }
};

}  // namespace

// Keeps a reference to `areas`, so the list must outlive this object and keep its order. prepared_
// gets one empty slot per area here and is not resized while checks run, so threads can fill
// different slots without a lock.
FixesAhead::FixesAhead(const AreaList& areas, const repair::FixOptions& options)
    : areas_(areas), options_(options), mendingJam_(std::make_unique<MendingJamFormat>()), prepared_(areas.size()) {
  for (std::size_t index = 0; index < areas.size(); ++index) indexOfPath_.emplace(areas[index].path, index);
}

// Fixes made ready and never taken are dropped before the formats go.
FixesAhead::~FixesAhead() { prepared_.clear(); }

std::vector<const StandingFormat*> FixesAhead::Formats() const {
  std::vector<const StandingFormat*> formats;
  for (const AreaEntry& entry : areas_) {
    // JAM areas share the one mendingJam_, owned here, so these pointers must not be used once
    // this object is gone.
    formats.push_back(entry.format == AreaFormat::kSquish ? &SquishStandingFormat() : mendingJam_.get());
  }
  return formats;
}

CheckAhead::Checker FixesAhead::Checker() {
  // The closure holds `this`, so the object must outlive its calls. `basePath` must be spelled
  // exactly as in the area list, as at() throws for an unknown path.
  return [this](const std::string& basePath, const CheckOptions& options, RecordedCheck& record,
                CheckScratch* scratch) {
    const std::size_t index = indexOfPath_.at(basePath);
    const bool jam = areas_[index].format == AreaFormat::kJam;
    AreaResult result = StandingCheck(jam ? JamStandingFormat() : SquishStandingFormat(), basePath, options, record,
                                      scratch);
    // Findings given up (an overflowed record) are found again in the
    // area's turn, and its fix made there.
    if (jam && result.status.ok() && result.counts.errors != 0 && !record.overflowed()) {
      // A copy for each area, since several checks can run at once, each with its own name and
      // scratch.
      repair::FixOptions fixOptions = options_;
      fixOptions.areaName = options.areaName;
      fixOptions.scratch = scratch;
      prepared_[index] = repair::PrepareFix(basePath, fixOptions, record);
    }
    return result;
  };
}

std::optional<repair::PreparedFix> FixesAhead::Take(std::size_t index) {
  std::optional<repair::PreparedFix> prepared = std::move(prepared_[index]);
  // A moved-from optional still holds a value, so without the reset a second Take would return an
  // emptied fix instead of none.
  prepared_[index].reset();
  return prepared;
}

}  // namespace quarvel
