// SPDX-License-Identifier: MIT
#include "present/message_log.h"
#include "util/format.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "jam_writer/jam_base_builder.h"
#include "present/run_output.h"
#include "support/check_fixture.h"
#include "support/temp_dir.h"

namespace quarvel::testing {
namespace {

// Pins the text of a log line and the bytes that end up in the log file. The format tests call
// FormatLogLine and FormatMessage directly and need no file. The fixture tests send text through a
// RunOutput that passes it to a CollectingPresenter and then a LogWriter, and compare the file's
// bytes or the collected messages afterwards.
TEST(LogLineFormatTest, StampHasDayMonthAndTimeWithLeadingZeros) {
  platform::LocalTime time;
  time.day = 1;
  // Months count from 0, so 2 comes out as Mar and 11 below as Dec, while days count from 1.
  time.month = 2;
  time.hour = 9;
  time.minute = 5;
  time.second = 3;
  EXPECT_EQ(FormatLogLine(time, "Begin, QUARVEL"), "\n  01 Mar 09:05:03 QRVL Begin, QUARVEL");
  time.day = 31;
  time.month = 11;
  time.hour = 23;
  time.minute = 59;
  time.second = 58;
  EXPECT_EQ(FormatLogLine(time, "x"), "\n  31 Dec 23:59:58 QRVL x");
}

TEST(LogLineFormatTest, TextIsNeverAFormat) {
  platform::LocalTime time;
  EXPECT_EQ(FormatLogLine(time, "100% %s %n done"), "\n  01 Jan 00:00:00 QRVL 100% %s %n done");
}

TEST(FormatMessageTest, LongMessagesAreNeverCut) {
  std::string path(300, 'p');
  std::string text = FormatMessage("Can't open %s!", path.c_str());
  EXPECT_EQ(text, "Can't open " + path + "!");
}

// A presenter that keeps the text of every message shown.
class CollectingPresenter : public Presenter {
 public:
  explicit CollectingPresenter(std::vector<std::string>* messages) : messages_(messages) {}
  void Show(std::string_view text) override { messages_->emplace_back(text); }
  void AreaStarted(const AreaEntry&, std::string_view heading) override { Show(heading); }

 private:
  std::vector<std::string>* messages_;
};

// The log beside another presenter, as a run has it: every message shown
// reaches both.
class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    output_.Add(&collector_);
    output_.Add(&log_);
  }
  void ShowMessage(std::string_view text) { output_.Show(text); }
  const std::vector<std::string>& messages() const { return messages_; }

  TempDir dir_;
  // Declared after dir_, so it is destroyed before the directory that holds its file.
  LogWriter log_;  // not open unless a test opens it

 private:
  std::vector<std::string> messages_;
  CollectingPresenter collector_{&messages_};
  RunOutput output_;
};

TEST_F(LogFileTest, LinesAreAppendedWithCrLfAndTheLogIsNeverTruncated) {
  std::string path = dir_.File("QUARVEL.LOG");
  ASSERT_TRUE(WriteBytes(path, Bytes{'o', 'l', 'd'}));
  log_.Open(path);
  log_.Line("first");
  ShowMessage("second\nline");
  log_.Line("End, QUARVEL\n");
  // The writer is still open here, so each line must have reached the file without a close.
  Bytes bytes = ReadBytes(path);
  std::string log(bytes.begin(), bytes.end());
  // A log line starts with its line feed instead of ending with one. The first line's feed is
  // therefore what ends "old".
  ASSERT_EQ(log.substr(0, 5), "old\r\n");
  // Every line feed is preceded by a carriage return, and there is no bare CR.
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i] == '\n') {
      EXPECT_EQ(log[i - 1], '\r') << i;
    }
    if (log[i] == '\r') {
      // For a CR in the last place, log[i + 1] is the string's terminating null, so the check
      // fails without reading past the end.
      EXPECT_EQ(log[i + 1], '\n') << i;
    }
  }
  EXPECT_NE(log.find(" QRVL first\r\n"), std::string::npos);
  // Only the start of a message is stamped; its second line follows bare.
  EXPECT_NE(log.find(" QRVL second\r\nline\r\n"), std::string::npos);
  // 12 characters of text plus CR and LF make 14.
  EXPECT_EQ(log.substr(log.size() - 14), "End, QUARVEL\r\n");
}

TEST_F(LogFileTest, WithoutALogNothingIsWrittenAndMessagesStillShow) {
  log_.Open(dir_.File("no-such-dir/QUARVEL.LOG"));
  ShowMessage("still shown");
  EXPECT_EQ(messages(), std::vector<std::string>{"still shown"});
}

}  // namespace
}  // namespace quarvel::testing
