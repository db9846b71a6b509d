// SPDX-License-Identifier: MIT
#include "driver/driver.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sources/area_list.h"
#include "sources/area_readers.h"
#include "sources/area_selection.h"
#include "sources/same_base.h"
#include "sources/area_sources.h"
#include "sources/bbs_sources.h"
#include "sources/directory_lister.h"
#include "driver/exit_codes.h"
#include "driver/fixes_ahead.h"
#include "present/line_printer.h"
#include "present/main_screen.h"
#include "present/message_log.h"
#include "present/report_writer.h"
#include "present/run_output.h"
#include "present/run_totals.h"
#include "present/screen_presenter.h"
#include "jam/area_check.h"
#include "jam/check_ahead.h"
#include "jam/standing_check.h"
#include "squish/squish_standing_format.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/interrupt.h"
#include "platform/utf8_path.h"
#include "platform/system.h"
#include "platform/terminal.h"
#include "repair/area_fix.h"
#include "repair/backup_claims.h"
#include "repair/file_remover.h"
#include "screen/alloc_notify.h"
#include "screen/display.h"
#include "screen/line_sink.h"
#include "screen/screen.h"
#include "util/fatal_stop.h"
#include "util/format.h"

namespace quarvel {

namespace {

// An environment variable's value, or nothing when it is not set.
std::optional<std::string> EnvironmentVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// Stands between the area readers and the run's output: counts the areas
// each source passes over because they are not JAM, among those the --area
// patterns select, and hands everything else on.
class SourceTally : public SourceReporter {
 public:
  SourceTally(RunOutput& output, const AreaSelection& selection) : output_(output), selection_(selection) {}

  void Message(std::string_view text) override { output_.Message(text); }
  void Problem(std::string_view text) override { output_.Problem(text); }
  void AreaPassedOver(SkippedType type, std::string_view tag) override {
    if (selection_.Selects(tag)) skipped_.Add(type);
  }

  // Of the areas from `start` on (those the source just read added), keeps
  // the ones that are selected; the others are removed. JAM and Squish
  // areas are both checked.
  void SortAreas(AreaList& areas, std::size_t start) { selection_.Apply(areas, start); }

  // Tells what `source`, the one chosen last, passed over, and starts the
  // count of the next source.
  void SourceDone(const AreaSource& source) {
    output_.AreasPassedOver(source, skipped_);
    skipped_ = SkippedAreas{};
  }

 private:
  RunOutput& output_;
  const AreaSelection& selection_;
  SkippedAreas skipped_;
};

// Fills `areas` with the selected areas of the first of the three
// configuration files that can be opened. Returns the fatal stop that ends
// the run, if any.
Status ReadConfigurationFiles(AreaList& areas, SourceTally& tally, RunOutput& output) {
  using Reader = ReadOutcome (*)(AreaList&, const std::string&, SourceReporter&);
  struct ConfigSource {
    const char* kind;
    const char* fileName;
    Reader read;
  };
  static constexpr ConfigSource kSources[] = {
      {"kelvo", kKelvoFileName, ReadKelvoAreaFile},
      {"fastecho", kFastEchoFileName, ReadFastEchoConfig},
      {"xmail", kXmailFileName, ReadXmailAreas},
  };
  for (const ConfigSource& source : kSources) {
    // Named as the platform finds it, so the report names the file read.
    std::string fileName = platform::ResolveNameCase(source.fileName);
    ReadOutcome outcome = source.read(areas, source.fileName, tally);
    if (!outcome.opened) continue;
    AreaSource chosen{source.kind, fileName};
    output.SourceChosen(chosen);
    tally.SortAreas(areas, 0);
    tally.SourceDone(chosen);
    if (!outcome.status.ok()) return outcome.status;
    if (areas.empty()) return fatal_stops::NoJamAreas();
    return Status::Ok();
  }
  return fatal_stops::NoAreaSource();
}

// Appends the areas of one source named on the command line and returns it
// as it was read (nothing for a base path). A source that cannot be opened
// stops the run.
Status ReadSource(const SourceArgument& source, std::optional<AreaFormat> format, AreaList& areas,
                  SourceTally& output, std::optional<AreaSource>* chosen) {
  using Kind = SourceArgument::Kind;
  if (source.kind == Kind::kBasePath) {
    AddBasePathArgument(areas, source.value.value_or(""), format);
    return Status::Ok();
  }
  std::string name;
  const char* kind = "";
  ReadOutcome outcome;
  switch (source.kind) {
    case Kind::kScan: {
      kind = "scan";
      name = source.value.value_or("");
      FileSystemLister lister;
      outcome = ScanForJamBases(areas, name, lister, output);
      break;
    }
    case Kind::kFidoconfig: {
      kind = "fidoconfig";
      name = source.value ? *source.value
                          : DefaultSourceFile(EnvironmentVariable(kFidoconfigVariable), kFidoconfigDefaultFiles);
      FidoconfigContext context{EnvironmentVariable, platform::HostOsName()};
      outcome = ReadFidoconfig(areas, name, context, output);
      break;
    }
    case Kind::kCrashMailPrefs:
      kind = "crashmail-prefs";
      name = source.value ? *source.value
                          : DefaultSourceFile(EnvironmentVariable(kCrashMailVariable), kCrashMailDefaultFiles);
      outcome = ReadCrashMailPrefs(areas, name, output);
      break;
    case Kind::kJamNntpdGroups:
      kind = "jamnntpd-groups";
      name = source.value ? *source.value : DefaultSourceFile(std::nullopt, kJamNntpdDefaultFiles);
      outcome = ReadJamNntpdGroups(areas, name, output);
      break;
    case Kind::kGolded: {
      kind = "golded";
      auto exists = [](const std::string& file) { return platform::FileSizeByName(file) >= 0; };
      auto isDirectory = [](const std::string& dir) {
        std::error_code ec;
        return std::filesystem::is_directory(PathFromUtf8(dir), ec);
      };
      name = source.value ? *source.value : DefaultGoldedFile(EnvironmentVariable, exists, isDirectory);
      GoldedContext context{EnvironmentVariable, platform::HostOsName()};
      outcome = ReadGoldedConfig(areas, name, context, output);
      break;
    }
    case Kind::kMbse:
      kind = "mbse";
      name = source.value ? *source.value : DefaultMbseAreaFile(EnvironmentVariable);
      outcome = ReadMbseAreas(areas, name, output);
      break;
    case Kind::kVision3: {
      kind = "vision3";
      std::string root = source.value.value_or(".");
      outcome = ReadVision3Areas(areas, root, output);
      name = Vision3AreaFile(root);
      break;
    }
    case Kind::kBasePath:
      break;
  }
  if (!outcome.opened) return fatal_stops::CannotOpenSource(name);
  chosen->emplace(AreaSource{kind, source.kind == Kind::kScan ? name : platform::ResolveNameCase(name)});
  return outcome.status;
}

// Fills `areas` from the sources named on the command line, in their order,
// or else from the configuration files, and keeps those the --area patterns
// select. Every source is read before any area is checked. Returns the fatal
// stop that ends the run, if any.
Status BuildAreaList(const CommandLine& commandLine, AreaList& areas, RunOutput& output) {
  AreaSelection selection(commandLine.areaPatterns);
  SourceTally tally(output, selection);
  if (commandLine.sources.empty()) return ReadConfigurationFiles(areas, tally, output);
  const AreaSource commandLineSource{"command-line", ""};
  bool afterBasePath = false;
  for (const SourceArgument& source : commandLine.sources) {
    bool basePath = source.kind == SourceArgument::Kind::kBasePath;
    // Base paths next to each other are one source, the command line.
    if (afterBasePath && !basePath) tally.SourceDone(commandLineSource);
    if (basePath && !afterBasePath) output.SourceChosen(commandLineSource);
    afterBasePath = basePath;
    std::size_t start = areas.size();
    std::optional<AreaSource> chosen;
    Status status = ReadSource(source, commandLine.format, areas, tally, &chosen);
    if (chosen) output.SourceChosen(*chosen);
    tally.SortAreas(areas, start);
    if (chosen) tally.SourceDone(*chosen);
    if (!status.ok()) return status;
  }
  if (afterBasePath) tally.SourceDone(commandLineSource);
  if (areas.empty()) return fatal_stops::NoJamAreas();
  return Status::Ok();
}

// How the checks of an area in `entry`'s format stand while writers work.
const StandingFormat& FormatOf(const AreaEntry& entry) {
  return entry.format == AreaFormat::kSquish ? SquishStandingFormat() : JamStandingFormat();
}

// Says on standard error that the report at `path` cannot be written, and
// why; the run ends with the exit code of a fatal stop.
int ReportNotWritten(const std::string& path, const std::string& error) {
  platform::WriteAllToFd(platform::kStandardError, "quarvel: cannot write the report " + path + ": " + error + "\n");
  return kExitFatal;
}

// The run itself, drawing on `screen` through `display` and printing line
// mode's lines to `standardOutput`. An exhausted heap outside an area's check
// (which stops the run with its own "Out of memory!") leaves it as
// std::bad_alloc, after the presenters have been taken down: a report that
// was not finished leaves no file behind.
// The name of a fix run's backup folder: its start time in local time,
// such as 20261225-134500 (no colons, which Windows does not allow).
std::string RunFolderName(std::int64_t startTime) {
  platform::LocalTime t = platform::ToLocalTime(startTime);
  return FormatMessage("%04d%02d%02d-%02d%02d%02d", t.year, t.month + 1, t.day, t.hour, t.minute, t.second);
}

int Run(const CommandLine& commandLine, DisplayMode mode, bool color, Screen& screen, Display& display,
        LineSink& standardOutput) {
  RunEnd end;
  end.startTime = platform::NowSeconds();

  // A report that cannot be written stops the run before anything is shown
  // or checked.
  std::optional<ReportWriter> report;
  if (commandLine.reportPath) {
    report.emplace();
    std::string error;
    if (!report->Open(*commandLine.reportPath, &error)) return ReportNotWritten(*commandLine.reportPath, error);
  }

  // The log is opened before the screen is taken, so that a word about a
  // log that cannot be written does not land in the middle of the screen.
  LogWriter log;
  if (!commandLine.noLog) {
    std::string logPath = commandLine.logPath.value_or(kLogFileName);
    log.Open(logPath);
    // The log in the current directory goes missing quietly, as it always
    // has; one the command line names is missed out loud.
    if (!log.isOpen() && commandLine.logPath) {
      platform::WriteAllToFd(platform::kStandardError,
                             "quarvel: cannot write the log " + logPath + "; the run goes on without it\n");
    }
  }

  SizeToTerminal(screen);
  display.Start(mode, color);
  DrawMainScreen(screen);
  if (commandLine.fix) DrawAreasFixedCaption(screen);
  ScreenPresenter screenPresenter(screen, display);
  LinePrinter lines(standardOutput, commandLine.quiet);
  RunOutput output;
  output.Add(&screenPresenter, /*followsProgress=*/true);
  // Plain lines go to standard output only when it is not the full screen's.
  if (mode == DisplayMode::kLines) output.Add(&lines);
  output.Add(&log);
  if (report) output.Add(&*report);

  log.Line("Begin, QUARVEL");

  CheckOptions options;
  options.messageLimit = commandLine.maxMessages;
  // A fix mends what the standard and the deep check find.
  options.deep = commandLine.deep || commandLine.fix;
  options.waitSeconds = commandLine.waitSeconds;
  options.interruption = platform::InterruptSignal;
  AreaList areas;
  CheckScratch scratch;
  Status status = BuildAreaList(commandLine, areas, output);
  if (status.ok()) {
    for (const SameBase& same : RemoveSameBases(areas)) output.Show(SameBaseMessage(same));
  }
  repair::FixOptions fixOptions;
  repair::BackupClaims backupClaims;
  std::optional<repair::FileRemover> remover;
  if (commandLine.fix) {
    end.totals.areasFixed = 0;
    remover.emplace();
    fixOptions.backupClaims = &backupClaims;
    fixOptions.remover = &*remover;
    fixOptions.dryRun = commandLine.dryRun;
    fixOptions.backupDir = commandLine.backupDir;
    fixOptions.runFolder = RunFolderName(end.startTime);
    fixOptions.waitSeconds = commandLine.waitSeconds;
    fixOptions.scratch = &scratch;
    // A fix stopped half way by an earlier run is finished before any area
    // is checked, so that no check sees its files half replaced.
    for (std::size_t index = 0; status.ok() && index < areas.size(); ++index) {
      if (areas[index].format != AreaFormat::kJam) continue;
      fixOptions.areaName = areas[index].tag;
      repair::FinishInterruptedFix(areas[index].path, fixOptions, output);
    }
  }
  // In a fix run the areas with errors that were not mended.
  std::uint32_t areasNotMended = 0;
  // The deep check is bound by the CPU, not by reading: helpers check the
  // next areas, of either format, while this thread reports the current one.
  // In a fix run they also make the fixes ready, up to the swap.
  std::optional<FixesAhead> fixesAhead;
  std::optional<CheckAhead> ahead;
  if (status.ok() && options.deep && areas.size() > 1) {
    std::vector<std::string> basePaths;
    std::vector<std::string> tags;
    std::vector<const StandingFormat*> formats;
    for (const AreaEntry& entry : areas) {
      basePaths.push_back(entry.path);
      tags.push_back(entry.tag);
      formats.push_back(&FormatOf(entry));
    }
    CheckAhead::Checker checker;
    if (commandLine.fix) {
      fixesAhead.emplace(areas, fixOptions);
      checker = fixesAhead->Checker();
      formats = fixesAhead->Formats();
    }
    ahead.emplace(std::move(basePaths), options, DefaultAheadHelpers(), CheckAheadLimits(), std::move(tags),
                  std::move(checker), std::move(formats));
  }
  for (std::size_t index = 0; status.ok() && index < areas.size(); ++index) {
    if (int signal = platform::InterruptSignal()) {
      status = fatal_stops::Interrupted(signal);
      break;
    }
    const AreaEntry& entry = areas[index];
    output.AreaStarted(entry, FormatMessage("Now working on: %s", entry.tag.c_str()));
    AreaResult result;
    const bool replayed = ahead && ahead->Take(index, output, scratch, &result) == CheckAhead::Turn::kReplayed;
    std::optional<repair::PreparedFix> prepared;
    if (fixesAhead) prepared = fixesAhead->Take(index);
    if (!replayed) {
      // A fix made ready with a check that is not replayed is dropped: the
      // area is checked, and fixed, in its turn.
      prepared.reset();
      CheckOptions areaOptions = options;
      areaOptions.areaName = entry.tag;
      result = CheckAreaInTurn(FormatOf(entry), entry.path, areaOptions, output, &scratch);
    }
    status = result.status;
    if (status.ok()) {
      AddAreaCounts(end.totals, result.counts);
      ++end.totals.areasScanned;
    }
    if (status.ok() && commandLine.fix && result.counts.errors != 0) {
      bool mended = false;
      if (entry.format == AreaFormat::kJam) {
        fixOptions.areaName = entry.tag;
        repair::FixResult fixed =
            prepared ? repair::CommitFix(*prepared, output) : repair::FixArea(entry.path, fixOptions, output);
        // A dry run mends nothing: its errors are still in the base.
        mended = fixed.outcome == repair::FixOutcome::kFixed;
        if (mended) ++*end.totals.areasFixed;
      }
      if (!mended) ++areasNotMended;
    }
    output.AreaFinished(entry, result, end.totals);
  }
  // After a fatal stop the areas checked ahead are not wanted, nor the
  // fixes made ready for them.
  ahead.reset();
  fixesAhead.reset();
  remover.reset();

  end.endTime = platform::NowSeconds();
  // Sources read in full before an interruption are not checked now.
  if (status.ok() && platform::InterruptSignal() != 0) status = fatal_stops::Interrupted(platform::InterruptSignal());
  if (status.code() == StatusCode::kInterrupted) {
    // Not a fatal stop: the run ends as a finished one does, its last line
    // the interruption, with no totals and no report.
    output.Problem(status.message());
    end.interruptedBy = platform::InterruptSignal();
    end.exitCode = kExitInterrupted + end.interruptedBy;
    output.RunEnded(end);
    platform::RestoreTerminal();
    return end.exitCode;
  }
  if (!status.ok()) {
    output.Show(status.message());
    // The stop names the option that lifts it, on a line of its own.
    if (status.code() == StatusCode::kMessageLimit) output.Show(fatal_stops::MessageLimitHint());
    end.fatal = status.message();
    end.exitCode = kExitFatal;
  } else {
    // The run time is the signed 32-bit difference of the two clock readings.
    std::int32_t seconds = static_cast<std::int32_t>(static_cast<std::uint32_t>(end.endTime - end.startTime));
    output.Show(FormatMessage("Done! Total runtime: %ld seconds.", static_cast<long>(seconds)));
    // A fix run is clean when every area with errors was mended (its new
    // files checked clean before they took the old ones' place).
    bool errorsLeft = commandLine.fix ? areasNotMended != 0 : end.totals.errorsFound != 0;
    end.exitCode = errorsLeft ? kExitErrorsFound : kExitClean;
  }
  output.RunEnded(end);

  if (report && !report->writeError().empty()) return ReportNotWritten(*commandLine.reportPath, report->writeError());
  return end.exitCode;
}

}  // namespace

int RunQuarvel(const CommandLine& commandLine, DisplayMode mode, bool color) {
  // What draws owns the screen and the display; they outlive the run so
  // that the notice of an exhausted heap can still be shown on them.
  Screen screen;
  Display display;
  StandardOutputLines standardOutput;
  try {
    return Run(commandLine, mode, color, screen, display, standardOutput);
  } catch (const std::bad_alloc&) {
    // The display was started (or not) by the run: the notice goes where
    // the run's output went.
    ShowOutOfMemoryNotice(screen, display, display.mode() == DisplayMode::kLines ? &standardOutput : nullptr);
    return kExitFatal;
  }
}

DisplayMode ChooseDisplayMode(const CommandLine& commandLine) {
  if (commandLine.reportPath && *commandLine.reportPath == kReportToStandardOutput) return DisplayMode::kNone;
  if (commandLine.plain || commandLine.quiet) return DisplayMode::kLines;
  if (!platform::IsScreenTerminal(platform::kStandardOutput)) return DisplayMode::kLines;
  int rows = 0;
  int columns = 0;
  if (!platform::TerminalSize(platform::kStandardOutput, &rows, &columns)) return DisplayMode::kLines;
  // The layout needs 80 columns and a message window with at least one row.
  if (rows < 19 || columns < 80) return DisplayMode::kLines;
  return DisplayMode::kFullScreen;
}

}  // namespace quarvel
