// SPDX-License-Identifier: MIT
// The JSON report of a run (--report=FILE): what was checked, every finding
// as data and how the run ended, for scripts and monitoring. The file is
// written at the end of the run (after a fatal stop too) into a temporary
// file beside FILE, which then takes FILE's place, so that a reader never sees
// half a report. "-" writes it to standard output instead.
#ifndef QUARVEL_PRESENT_REPORT_WRITER_H_
#define QUARVEL_PRESENT_REPORT_WRITER_H_

#include <memory>
#include <string>
#include <string_view>

#include "present/presenter.h"
#include "platform/file.h"

namespace quarvel {

constexpr const char* kReportToStandardOutput = "-";

class ReportWriter : public Presenter {
 public:
  ReportWriter();
  ~ReportWriter() override;
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

  // Makes sure the report can be written to `path` before anything is
  // checked: creates the temporary file beside it. Returns false with the
  // reason in *error.
  bool Open(const std::string& path, std::string* error);

  void Show(std::string_view) override {}
  void SourceChosen(const AreaSource& source) override;
  void AreasPassedOver(const SkippedAreas& skipped) override;
  void AreaStarted(const AreaEntry& area, std::string_view heading) override;
  void Found(const Finding& finding) override;
  void AreaFinished(const AreaEntry& area, const AreaResult& result, const RunTotals& totals) override;
  void RunEnded(const RunEnd& end) override;

  // After RunEnded: empty when the report was written, else why not.
  const std::string& writeError() const { return writeError_; }

 private:
  struct Document;
  std::unique_ptr<Document> document_;
  std::string path_;
  std::string tempPath_;
  platform::FileHandle file_ = platform::kNoFile;
  std::string writeError_;
};

// `bytes` as JSON can carry them: unchanged when they are valid UTF-8, else
// each byte from 80h up as the screen shows it (code page 437).
std::string ReportText(std::string_view bytes);

}  // namespace quarvel

#endif  // QUARVEL_PRESENT_REPORT_WRITER_H_
