// SPDX-License-Identifier: MIT
// A tosser at work while the checker runs: another writer appends headers
// and index records to a large area, or cuts its header file short, during
// the check. The run must end by itself, with a verdict (0 or 1), without a
// crash and within a hard time limit.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "jam/jam_format.h"
#include "support/file_snapshot.h"
#include "support/host.h"
#include "jam_writer/jam_base_builder.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quarvel::testing {
namespace {

constexpr std::uint32_t kMessages = 200000;

// Headers without subfields, numbered from 1, each indexed; laid out
// directly, as the builder is meant for small bases.
void AppendHeaders(Bytes& jhr, Bytes& jdx, std::uint32_t firstNumber, std::uint32_t count, std::uint64_t jhrOffset) {
  for (std::uint32_t i = 0; i < count; ++i) {
    MessageSpec message;
    message.msgNum = firstNumber + i;
    Bytes header = EncodeMessageHeader(message);
    jhr.insert(jhr.end(), header.begin(), header.end());
    AppendFixed32(jdx, 0x12345678u);
    AppendFixed32(jdx, static_cast<std::uint32_t>(jhrOffset + static_cast<std::uint64_t>(i) * kMessageHeaderSize));
  }
}

class WriterAtWorkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = scratch_.File("big");
    Bytes jhr = EncodeFixedHeader(1, kMessages);
    Bytes jdx;
    AppendHeaders(jhr, jdx, 1, kMessages, kFirstHeaderOffset);
    ASSERT_TRUE(WriteBytes(base_ + ".JHR", jhr));
    ASSERT_TRUE(WriteBytes(base_ + ".JDX", jdx));
    ASSERT_TRUE(WriteBytes(base_ + ".JDT", Bytes()));
    jhrSize_ = jhr.size();
  }

  // Runs the check while `writer` works beside it, then waits for the writer.
  ProgramResult RunBeside(const std::function<void()>& writer) {
    std::thread thread(writer);
    ProgramOptions options;
    options.cwd = scratch_.path();
    options.timeoutSeconds = 20;
    ProgramResult result = RunQuarvel({"--plain", "--max-messages=0", base_}, options);
    thread.join();
    return result;
  }

  TempDir scratch_;
  std::string base_;
  std::size_t jhrSize_ = 0;
};

TEST_F(WriterAtWorkTest, HeadersAppendedDuringTheRun) {
  ProgramResult run = RunBeside([this] {
    // Held open for writing, sharing reading and writing, as a tosser would.
    HeldFile jhr(base_ + ".JHR", Hold::kWritingSharingAll);
    HeldFile jdx(base_ + ".JDX", Hold::kWritingSharingAll);
    ASSERT_TRUE(jhr.held());
    ASSERT_TRUE(jdx.held());
    std::uint64_t offset = jhrSize_;
    std::uint32_t number = kMessages + 1;
    // A bounded amount, in small pieces, the way a tosser writes.
    for (int batch = 0; batch < 100; ++batch) {
      Bytes headers;
      Bytes records;
      AppendHeaders(headers, records, number, 100, offset);
      ASSERT_TRUE(jhr.Append(headers));
      ASSERT_TRUE(jdx.Append(records));
      offset += headers.size();
      number += 100;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  ASSERT_FALSE(run.timedOut);
  EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.exitCode << "\n" << run.err;
  EXPECT_EQ(Lines(run.out).back(), "Areas corrupt  : " + std::to_string(run.exitCode));
}

TEST_F(WriterAtWorkTest, HeaderFileCutShortDuringTheRun) {
  ProgramResult run = RunBeside([this] {
    std::string jhr = base_ + ".JHR";
    // Cut to ever shorter lengths, some in the middle of a header.
    for (std::size_t length : {jhrSize_ - 7, jhrSize_ / 2 + 31, jhrSize_ / 4, std::size_t{5000}, std::size_t{1000}}) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::error_code error;
      std::filesystem::resize_file(jhr, length, error);
      ASSERT_FALSE(error) << error.message();
    }
  });
  ASSERT_FALSE(run.timedOut);
  EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.exitCode << "\n" << run.err;
  EXPECT_EQ(Lines(run.out).back(), "Areas corrupt  : " + std::to_string(run.exitCode));
}

}  // namespace
}  // namespace quarvel::testing
