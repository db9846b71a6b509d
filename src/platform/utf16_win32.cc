// SPDX-License-Identifier: MIT
#include "platform/utf16_win32.h"

#include <windows.h>

namespace quarvel::platform {

namespace {

// The first call only measures, the second fills a string of that length. An empty result stands
// for a failure as well as for empty text.
std::wstring Convert(UINT codePage, DWORD flags, std::string_view text) {
  if (text.empty()) return std::wstring();
  int length = MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

}  // namespace

std::wstring WideFromUtf8(std::string_view text) {
  if (text.empty()) return std::wstring();
  std::wstring wide = Convert(CP_UTF8, MB_ERR_INVALID_CHARS, text);
  // `text` is not empty here, so an empty result means that the strict conversion refused it.
  if (!wide.empty()) return wide;
  return Convert(CP_ACP, 0, text);
}

std::string Utf8FromWide(std::wstring_view text) {
  if (text.empty()) return std::string();
  int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string();
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::wstring WidePath(const std::string& path) {
  std::wstring wide = WideFromUtf8(path);
  if (wide.empty()) return wide;
  // The limit applies to the full form, which a short relative name in a
  // deep current directory may exceed.
  DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  // `needed` counts the terminating NUL: a full form of 258 characters gives 259 and keeps the
  // short route, one of 259 gives 260 and goes on. A failure gives 0 and keeps the name too.
  if (needed < MAX_PATH) return wide;
  std::wstring full(needed, L'\0');
  DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  // On success `length` leaves out the NUL and so is below `needed`; otherwise the full form no
  // longer fits the buffer.
  if (length == 0 || length >= needed) return wide;
  full.resize(length);
  // "\\?\" and "\\.\" names are passed on as they are.
  if (full.rfind(L"\\\\?\\", 0) == 0 || full.rfind(L"\\\\.\\", 0) == 0) return full;
  // \\server\share\a becomes \\?\UNC\server\share\a, its own two leading backslashes dropped.
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace quarvel::platform
