// SPDX-License-Identifier: MIT
// The fatal stops: each carries its kind, for a caller to branch on, and
// the exact message every presenter shows for it.
#include "util/fatal_stop.h"

#include <gtest/gtest.h>

#include <string>

namespace quarvel {
namespace {

// Tests Status by itself first, then the stops that the fatal_stops functions return. A default
// Status and one made by Status::Stop show how code, message and the kind queries agree; a table
// then pairs each stop with its expected code and text, and the last test compares the hint about
// the message limit.
TEST(StatusTest, OkHasNoKindAndNoMessage) {
  Status status;
  EXPECT_TRUE(status.ok());
  EXPECT_EQ(status.code(), StatusCode::kOk);
  EXPECT_TRUE(status.message().empty());
  EXPECT_FALSE(status.IsOutOfMemory() || status.IsReadError() || status.IsCannotOpen());
  EXPECT_TRUE(Status::Ok().ok());
}

TEST(StatusTest, AStopIsNotOkAndTellsItsKind) {
  Status status = Status::Stop(StatusCode::kReadError, "Error reading header file!");
  EXPECT_FALSE(status.ok());
  // The kind queries exclude one another here: a read error answers yes to its own and no to the
  // other two.
  EXPECT_TRUE(status.IsReadError());
  EXPECT_FALSE(status.IsOutOfMemory());
  EXPECT_FALSE(status.IsCannotOpen());
  EXPECT_EQ(status.message(), "Error reading header file!");
}

TEST(FatalStopTest, EachStopHasItsKindAndMessage) {
  struct Case {
    const char* name;
    Status status;
    StatusCode code;
    std::string message;
  };
  // Some rows differ in one detail only. The name "50%s.cfg" must come out unchanged, which fails
  // if it is ever used as a format itself. The limit 4294967295 is the largest 32-bit value and
  // would print as -1 if taken as signed. The two out of memory stops share a code but not a text,
  // so the code alone cannot tell them apart.
  const Case cases[] = {
      {"no source", fatal_stops::NoAreaSource(), StatusCode::kFatalStop,
       "No command line parameters & no areafile found!"},
      {"no areas", fatal_stops::NoJamAreas(), StatusCode::kFatalStop, "No JAM areas found.."},
      {"cannot open", fatal_stops::CannotOpenSource("/etc/fido/config"), StatusCode::kCannotOpen,
       "Can't open /etc/fido/config!"},
      {"cannot open, % in name", fatal_stops::CannotOpenSource("50%s.cfg"), StatusCode::kCannotOpen,
       "Can't open 50%s.cfg!"},
      {"not MBSE's", fatal_stops::NotAnMbseAreaFile("/opt/mbse/var/mareas.data"), StatusCode::kReadError,
       "/opt/mbse/var/mareas.data: not an MBSE area file"},
      {"areafile header", fatal_stops::AreaFileHeaderUnreadable(), StatusCode::kReadError,
       "Error reading AREAFILE header"},
      {"limit", fatal_stops::TooManyMessages(16000), StatusCode::kMessageLimit,
       "Cannot handle areas with more than 16000 messages!"},
      {"limit, largest", fatal_stops::TooManyMessages(4294967295u), StatusCode::kMessageLimit,
       "Cannot handle areas with more than 4294967295 messages!"},
      {"interrupted", fatal_stops::Interrupted(15), StatusCode::kInterrupted, "Interrupted by signal 15"},
      {"check out of memory", fatal_stops::CheckOutOfMemory(), StatusCode::kOutOfMemory, "Out of memory!"},
      {"buffer out of memory", fatal_stops::HeaderBufferOutOfMemory(), StatusCode::kOutOfMemory,
       "Error: out of memory!"},
      {"header file", fatal_stops::HeaderFileUnreadable(), StatusCode::kReadError, "Error reading header file!"},
  };
  for (const Case& c : cases) {
    // The rows share the same expectations, so the trace is what names the row that failed.
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.status.ok());
    EXPECT_EQ(c.status.code(), c.code);
    EXPECT_EQ(c.status.message(), c.message);
  }
}

}  // namespace
TEST(FatalStopTest, TheMessageLimitNamesItsOption) {
  // As a std::string the hint is compared by its characters; EXPECT_EQ on two C strings would
  // compare their addresses.
  EXPECT_EQ(std::string(fatal_stops::MessageLimitHint()), "Give --max-messages=N to raise the limit, 0 for none.");
}

}  // namespace quarvel
