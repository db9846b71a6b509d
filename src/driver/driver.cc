#include "driver/driver.h"

#include <string>

#include "areas/area_list.h"
#include "areas/area_readers.h"
#include "driver/fatal_stop.h"
#include "driver/main_screen.h"
#include "driver/message_log.h"
#include "driver/run_totals.h"
#include "jam/area_check.h"
#include "platform/clock.h"
#include "platform/terminal.h"
#include "screen/display.h"
#include "screen/video_state.h"

namespace quarvel {

namespace {

// Fills the area list from the command line or the first configuration file
// that can be opened.
void BuildAreaList(const CommandLine& commandLine) {
  if (commandLine.basePath) {
    std::string path = *commandLine.basePath;
    TrimTrailingBackslash(path);
    AddArea(areaList, path, path);
    return;
  }
  if (ReadKelvoAreaFile(areaList) == -1 && ReadFastEchoConfig(areaList) == -1 &&
      ReadXmailAreas(areaList) == -1) {
    FatalStop("No command line parameters & no areafile found!");
  }
  if (areaList.head == nullptr) FatalStop("No JAM areas found..");
}

// Line mode closes with the six totals, labelled as in the Totals window.
void EmitTotalsLines(const RunTotals& totals) {
  auto line = [](const char* label, std::uint32_t value) {
    EmitLine(FormatMessage("%s%lu", label, static_cast<unsigned long>(value)));
  };
  line("Headers scanned : ", totals.headersScanned);
  line("Headers active  : ", totals.headersActive);
  line("Headers deleted : ", totals.headersDeleted);
  line("Errors found   : ", totals.errorsFound);
  line("Areas scanned  : ", totals.areasScanned);
  line("Areas corrupt  : ", totals.areasCorrupt);
}

}  // namespace

int RunQuarvel(const CommandLine& commandLine, DisplayMode mode, bool color) {
  std::int64_t startTime = platform::NowSeconds();
  InitVideo();
  StartDisplay(mode, color);
  DrawMainScreen();
  OpenLog();
  LogLine("Begin, QUARVEL");
  SetMessageLimit(commandLine.maxMessages);

  BuildAreaList(commandLine);

  for (AreaEntry* entry = areaList.head; entry != nullptr; entry = entry->next) {
    ShowMessage(FormatMessage("Now working on: %s", entry->tag.c_str()));
    WriteAreaTag(entry->tag);
    CheckArea(entry->path);
    ++runTotals.areasScanned;
    WriteTotals(runTotals);
    PresentIfDue();
  }

  std::int64_t endTime = platform::NowSeconds();
  // The run time is the signed 32-bit difference of the two clock readings.
  std::int32_t seconds = static_cast<std::int32_t>(static_cast<std::uint32_t>(endTime - startTime));
  ShowMessage(FormatMessage("Done! Total runtime: %ld seconds.", static_cast<long>(seconds)));
  LogLine("End, QUARVEL\n");
  PresentFinalFrame();
  EmitTotalsLines(runTotals);
  return runTotals.errorsFound != 0 ? kExitErrorsFound : kExitClean;
}

DisplayMode ChooseDisplayMode(bool plain) {
  if (plain) return DisplayMode::kLines;
  if (!platform::IsScreenTerminal(platform::kStandardOutput)) return DisplayMode::kLines;
  int rows = 0;
  int columns = 0;
  if (!platform::TerminalSize(platform::kStandardOutput, &rows, &columns)) return DisplayMode::kLines;
  // The layout needs 80 columns and a message window with at least one row.
  if (rows < 19 || columns < 80) return DisplayMode::kLines;
  return DisplayMode::kFullScreen;
}

}  // namespace quarvel
