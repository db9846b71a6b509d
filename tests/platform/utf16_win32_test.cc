// SPDX-License-Identifier: MIT
// Names between UTF-8 and the UTF-16 of the Windows API, and the long form
// that lifts the 260-character limit. Windows only.
#include "platform/utf16_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace quarvel::platform {
namespace {

TEST(Utf16Test, Utf8BothWays) {
  const std::string utf8 = "J\xC3\xA4rvi/\xD0\x9F\xD0\xBE\xD1\x87\xD1\x82\xD0\xB0/\xE2\x94\x8C";  // Järvi/Почта/┌
  const std::wstring wide = L"J\u00E4rvi/\u041F\u043E\u0447\u0442\u0430/\u250C";
  EXPECT_EQ(WideFromUtf8(utf8), wide);
  EXPECT_EQ(Utf8FromWide(wide), utf8);
  EXPECT_EQ(WideFromUtf8(""), L"");
  EXPECT_EQ(Utf8FromWide(L""), "");
}

// A name a DOS or ANSI program wrote is no UTF-8; it is read in the ANSI
// code page, as CreateFileA would read it, never dropped.
TEST(Utf16Test, BytesThatAreNoUtf8AreTakenInTheAnsiCodePage) {
  const std::string ansi = "area\xE4";  // a lone byte above 7Fh
  std::wstring wide = WideFromUtf8(ansi);
  ASSERT_EQ(wide.size(), 5u);
  EXPECT_EQ(wide.substr(0, 4), L"area");
  wchar_t expected = 0;
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xE4", 1, &expected, 1), 1);
  EXPECT_EQ(wide[4], expected);
}

TEST(Utf16Test, LongNamesGetTheLongForm) {
  const std::string component(100, 'd');
  struct Case {
    std::string path;
    std::wstring expected;
  };
  const std::wstring wideComponent(component.begin(), component.end());
  const Case cases[] = {
      {"C:\\fido\\area", L"C:\\fido\\area"},  // short: as given
      {"area/file.jhr", L"area/file.jhr"},    // short and relative: as given, slashes too
      {"C:/" + component + "/" + component + "/" + component + "/area.JHR",
       L"\\\\?\\C:\\" + wideComponent + L"\\" + wideComponent + L"\\" + wideComponent + L"\\area.JHR"},
      {"\\\\server\\share\\" + component + "\\" + component + "\\" + component,
       L"\\\\?\\UNC\\server\\share\\" + wideComponent + L"\\" + wideComponent + L"\\" + wideComponent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(WidePath(c.path), c.expected);
  }
  // A short relative name whose full form is long gets that full form.
  std::wstring relative = WidePath(component + "/" + component + "/" + component);
  EXPECT_EQ(relative.rfind(L"\\\\?\\", 0), 0u);
  EXPECT_EQ(relative.substr(relative.size() - 302), wideComponent + L"\\" + wideComponent + L"\\" + wideComponent);
}

}  // namespace
}  // namespace quarvel::platform
