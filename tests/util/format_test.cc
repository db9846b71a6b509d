// SPDX-License-Identifier: MIT
// FormatMessage makes a message of any length, never cut, from a printf
// format: the findings' texts name paths of thousands of characters.
#include "util/format.h"

#include <gtest/gtest.h>

#include <string>

namespace quarvel {
namespace {

TEST(FormatMessageTest, FormatsNumbersAndTextsAsPrintfDoes) {
  EXPECT_EQ(FormatMessage("Can't open %s!", "/fido/areas/ALPHA.JHR"), "Can't open /fido/areas/ALPHA.JHR!");
  EXPECT_EQ(FormatMessage("%lu bytes", 4294967295ul), "4294967295 bytes");
  EXPECT_EQ(FormatMessage("holds %08lX", 0x1A2Bul), "holds 00001A2B");
  EXPECT_EQ(FormatMessage("%ld seconds", -5l), "-5 seconds");
  EXPECT_EQ(FormatMessage("100%%"), "100%");
}

TEST(FormatMessageTest, NothingToFormatGivesAnEmptyText) {
  EXPECT_EQ(FormatMessage("%s", ""), "");
}

TEST(FormatMessageTest, LongMessagesAreWhole) {
  for (std::size_t length : {255u, 256u, 1023u, 1024u, 4096u, 70000u}) {
    SCOPED_TRACE(length);
    std::string path(length, 'p');
    path.back() = 'Z';
    std::string message = FormatMessage("Can't open %s!", path.c_str());
    EXPECT_EQ(message.size(), length + 12);
    EXPECT_EQ(message, "Can't open " + path + "!");
  }
}

TEST(FormatMessageTest, BytesOfAnyValuePassThrough) {
  const std::string bytes = "\x01\x7F\x80\xFF tag";
  EXPECT_EQ(FormatMessage("[%s]", bytes.c_str()), "[" + bytes + "]");
}

}  // namespace
}  // namespace quarvel
