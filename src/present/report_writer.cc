// SPDX-License-Identifier: MIT
#include "present/report_writer.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <vector>

#include "platform/clock.h"
#include "platform/terminal.h"
#include "util/cp437.h"
#include "util/version.h"

namespace quarvel {

using Json = nlohmann::ordered_json;

namespace {

// The areas a source passed over, by type: {"squish": 12, "msg": 3}.
Json SkippedAreasJson(const SkippedAreas& skipped) {
  Json json = Json::object();
  // Types with a count of zero are written too, so the object has the same keys whichever types
  // were passed over.
  for (std::size_t i = 0; i < kSkippedTypeCount; ++i) json[kSkippedTypeNames[i].report] = skipped.counts[i];
  return json;
}

constexpr const char* kReportFormat = "quarvel-report/1";

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int length;
    std::uint32_t code;
    // The lead byte's top bits give the length and its low bits start the code: C3 A9 gives 03h,
    // then 03h << 6 | 29h = E9h. A stray continuation byte (80h to BFh) and F8h and up match none
    // of the three patterns and fail.
    if ((c & 0xE0) == 0xC0) {
      length = 2;
      code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3;
      code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4;
      code = c & 0x07;
    } else {
      return false;
    }
    // Checked before the loop reads on, so that a sequence cut off by the end of the text is
    // refused and not read past.
    if (i + static_cast<std::size_t>(length) > text.size()) return false;
    for (int k = 1; k < length; ++k) {
      unsigned char next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Indexed by length, the smallest code that needs that many bytes: C0 80 decodes to 0, below
    // 80h, and is refused as overlong. ED A0 80 passes that test with D800h but falls in the
    // surrogate range.
    static constexpr std::uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(length);
  }
  return true;
}

std::string IsoTime(std::int64_t seconds) {
  platform::LocalTime t = platform::ToLocalTime(seconds);
  int offset = t.utcOffsetSeconds;
  char sign = offset < 0 ? '-' : '+';
  // Made positive once the sign is kept, since quotient and remainder of a negative offset would
  // be negative too: -12600 becomes '-' and 12600, which gives 12600 / 3600 = 3 and 210 % 60 = 30,
  // so "-03:30".
  if (offset < 0) offset = -offset;
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.year, t.month + 1, t.day, t.hour,
                t.minute, t.second, sign, offset / 3600, (offset / 60) % 60);
  return text;
}

Json TextList(const std::vector<std::string>& lines) {
  Json list = Json::array();
  for (const std::string& line : lines) list.push_back(ReportText(line));
  return list;
}

Json FindingJson(const Finding& finding) {
  Json values = Json::object();
  for (const FindingValue& value : finding.values) values[value.name] = value.value;
  Json json;
  json["code"] = FindingCodeName(finding.code);
  json["severity"] = SeverityName(finding.severity);
  // Offset and message number are null when the finding has none, so both keys are in every
  // finding.
  json["offset"] = finding.offset ? Json(*finding.offset) : Json(nullptr);
  json["msgNum"] = finding.msgNum ? Json(*finding.msgNum) : Json(nullptr);
  json["values"] = std::move(values);
  // Only a summary finding carries the list of the cases it stands for.
  if (!finding.msgNums.empty()) json["msgNums"] = finding.msgNums;
  json["lines"] = TextList(finding.lines);
  return json;
}

Json TotalsJson(const RunTotals& totals) {
  Json json;
  json["headersScanned"] = totals.headersScanned;
  json["headersActive"] = totals.headersActive;
  json["headersDeleted"] = totals.headersDeleted;
  json["errorsFound"] = totals.errorsFound;
  json["areasScanned"] = totals.areasScanned;
  json["areasCorrupt"] = totals.areasCorrupt;
  if (totals.areasFixed) json["areasFixed"] = *totals.areasFixed;
  return json;
}

}  // namespace

// One invalid byte decides for the whole text: C3 A9 alone stays as it is, but in C3 A9 FF all
// three bytes are converted from code page 437, the valid pair included.
std::string ReportText(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  std::string text;
  text.reserve(bytes.size() * 2);
  for (char c : bytes) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text.push_back(c);
    } else {
      text.append(Cp437ToUtf8(byte));
    }
  }
  return text;
}

// Gathers the parts of the report until RunEnded, which moves the sources and areas out; RunEnded
// therefore has to come last and only once.
struct ReportWriter::Document {
  Json source = nullptr;           // the first of `sources`
  Json sources = Json::array();  // every source read, in order
  Json areas = Json::array();
  Json findings = Json::array();  // of the area being checked
};

ReportWriter::ReportWriter() : document_(std::make_unique<Document>()) {}

ReportWriter::~ReportWriter() {
  // A report that was never finished leaves nothing behind.
  if (file_ != platform::kNoFile) {
    platform::CloseFile(file_);
    platform::RemoveFile(tempPath_);
  }
}

bool ReportWriter::Open(const std::string& path, std::string* error) {
  path_ = path;
  // No temporary file is created here; file_ stays kNoFile, so the destructor has nothing to
  // remove and RunEnded goes by path_.
  if (path == kReportToStandardOutput) return true;
  file_ = platform::CreateFileBeside(path, &tempPath_, error);
  return file_ != platform::kNoFile;
}

void ReportWriter::SourceChosen(const AreaSource& source) {
  Json json;
  json["kind"] = source.kind;
  json["file"] = source.file.empty() ? Json(nullptr) : Json(ReportText(source.file));
  // The copy has to be taken before the next line moves json away; later sources leave it alone.
  if (document_->sources.empty()) document_->source = json;
  document_->sources.push_back(std::move(json));
}

void ReportWriter::AreasPassedOver(const SkippedAreas& skipped) {
  // A source that passed nothing over says nothing about it.
  if (document_->sources.empty() || skipped.total() == 0) return;
  document_->sources.back()["skippedAreas"] = SkippedAreasJson(skipped);
  // The first source is held twice, and its copy in `source` was taken before the counts were
  // known, so it is renewed here.
  if (document_->sources.size() == 1) document_->source = document_->sources.back();
}

void ReportWriter::AreaStarted(const AreaEntry&, std::string_view) { document_->findings = Json::array(); }

void ReportWriter::Found(const Finding& finding) { document_->findings.push_back(FindingJson(finding)); }

void ReportWriter::AreaFinished(const AreaEntry& area, const AreaResult& result, const RunTotals&) {
  Json json;
  json["tag"] = ReportText(area.tag);
  json["basePath"] = ReportText(area.path);
  json["format"] = AreaFormatName(area.format);
  if (area.format == AreaFormat::kSquish) {
    json["files"] = {{"sqd", ReportText(result.sqdName)},
                     {"sqi", ReportText(result.sqiName)},
                     {"sql", ReportText(result.sqlName)}};
  } else {
    json["files"] = {{"jhr", ReportText(result.jhrName)},
                     {"jdx", ReportText(result.jdxName)},
                     {"jdt", ReportText(result.jdtName)}};
  }
  json["completed"] = result.status.ok();
  json["headersScanned"] = result.counts.scanned;
  json["headersActive"] = result.counts.active;
  json["headersDeleted"] = result.counts.deleted;
  json["errors"] = result.counts.errors;
  json["findings"] = std::move(document_->findings);
  // The move left a null behind; a new array makes sure that an area without findings shows an
  // empty list.
  document_->findings = Json::array();
  document_->areas.push_back(std::move(json));
}

void ReportWriter::RunEnded(const RunEnd& end) {
  // An interrupted run writes no report: the temporary file goes with the
  // writer, and a report already at the path stays as it was.
  if (end.interruptedBy != 0) return;
  Json report;
  report["format"] = kReportFormat;
  report["program"] = kProgramName;
  report["version"] = kProgramVersion;
  report["started"] = IsoTime(end.startTime);
  report["ended"] = IsoTime(end.endTime);
  report["exitCode"] = end.exitCode;
  report["fatal"] = end.fatal ? Json({{"message", ReportText(*end.fatal)}}) : Json(nullptr);
  report["source"] = document_->source;
  report["sources"] = std::move(document_->sources);
  report["totals"] = TotalsJson(end.totals);
  report["areas"] = std::move(document_->areas);
  // Every text went through ReportText, so nothing here is invalid UTF-8;
  // replacing is only the last guard.
  std::string text = report.dump(2, ' ', false, Json::error_handler_t::replace);
  text.push_back('\n');

  if (path_ == kReportToStandardOutput) {
    if (!platform::WriteAllToFd(platform::kStandardOutput, text)) writeError_ = "cannot write to standard output";
    return;
  }
  if (file_ == platform::kNoFile) return;
  bool written = platform::WriteFile(file_, text.data(), text.size());
  platform::CloseFile(file_);
  // The file is closed after a failed write too, and before it is replaced or removed. Resetting
  // the handle keeps the destructor from closing it a second time.
  file_ = platform::kNoFile;
  std::string error;
  // A partly written file never takes the report's place: ReplaceFile is tried only after a full
  // write. Both failures go on to remove the temporary file, while success returns before that.
  if (!written) {
    writeError_ = "cannot write " + tempPath_;
  } else if (!platform::ReplaceFile(tempPath_, path_, &error)) {
    writeError_ = error;
  } else {
    return;
  }
  platform::RemoveFile(tempPath_);
}

}  // namespace quarvel
