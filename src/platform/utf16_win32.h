// SPDX-License-Identifier: MIT
// Text between the program's UTF-8 and the UTF-16 of the Windows API.
#ifndef QUARVEL_PLATFORM_UTF16_WIN32_H_
#define QUARVEL_PLATFORM_UTF16_WIN32_H_

#include <string>
#include <string_view>

namespace quarvel::platform {

// `text` as UTF-16. Bytes that are no valid UTF-8 (a name written by a DOS
// or ANSI program) are taken in the ANSI code page instead, as the system's
// own byte-string calls would take them.
std::wstring WideFromUtf8(std::string_view text);

// `text` as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view text);

// The name to hand to CreateFileW for `path`: `path` in UTF-16, or, when its
// full form is MAX_PATH characters or longer, that full form behind the
// "\\?\" prefix that lifts the limit.
std::wstring WidePath(const std::string& path);

}  // namespace quarvel::platform

#endif  // QUARVEL_PLATFORM_UTF16_WIN32_H_
