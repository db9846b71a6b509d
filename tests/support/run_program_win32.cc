// SPDX-License-Identifier: MIT
// RunProgram on Windows: CreateProcessW with pipes for the standard output
// and error and NUL for the input, the child in a job object that is
// terminated, with everything the child started, at the time limit. The
// pipes are polled, so that a pipe that some other process keeps open never
// holds the test past its time limit.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <map>
#include <string>

#include "platform/utf16_win32.h"
#include "support/run_program.h"

namespace quarvel::testing {

namespace {

// One argument quoted the way CommandLineToArgvW and the C runtime read it
// back: backslashes are literal unless they stand before a quote.
std::wstring QuoteArgument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  for (std::size_t i = 0;; ++i) {
    std::size_t backslashes = 0;
    while (i < argument.size() && argument[i] == L'\\') {
      ++i;
      ++backslashes;
    }
    if (i == argument.size()) {
      quoted.append(backslashes * 2, L'\\');
      break;
    }
    if (argument[i] == L'"') {
      quoted.append(backslashes * 2 + 1, L'\\');
    } else {
      quoted.append(backslashes, L'\\');
    }
    quoted.push_back(argument[i]);
  }
  quoted.push_back(L'"');
  return quoted;
}

// Environment names compare without regard to case on Windows.
struct NameLess {
  bool operator()(const std::wstring& a, const std::wstring& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
      return std::towupper(x) < std::towupper(y);
    });
  }
};

// The child's environment block: this process's, changed as `options` say,
// sorted by name as Windows keeps it.
std::wstring EnvironmentBlock(const ProgramOptions& options) {
  std::map<std::wstring, std::wstring, NameLess> variables;
  std::vector<std::wstring> hidden;  // "=C:=C:\..." entries: the current directory of each drive
  if (LPWCH strings = GetEnvironmentStringsW()) {
    for (const wchar_t* entry = strings; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
      std::wstring text = entry;
      std::wstring::size_type eq = text.find(L'=', 1);
      if (text[0] == L'=' || eq == std::wstring::npos) {
        hidden.push_back(text);
        continue;
      }
      variables[text.substr(0, eq)] = text.substr(eq + 1);
    }
    FreeEnvironmentStringsW(strings);
  }
  for (const std::string& name : options.unsetEnv) variables.erase(platform::WideFromUtf8(name));
  for (const auto& [name, value] : options.env) variables[platform::WideFromUtf8(name)] = platform::WideFromUtf8(value);
  std::wstring block;
  for (const std::wstring& text : hidden) block += text + L'\0';
  for (const auto& [name, value] : variables) block += name + L'=' + value + L'\0';
  block += L'\0';
  return block;
}

void CloseIfOpen(HANDLE& handle) {
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  handle = nullptr;
}

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& argv, const ProgramOptions& options) {
  ProgramResult result;
  if (argv.empty()) return result;
  std::wstring application = platform::WideFromUtf8(argv[0]);
  std::replace(application.begin(), application.end(), L'/', L'\\');
  std::wstring commandLine;
  for (std::size_t i = 0; i < argv.size(); ++i) {
    if (i != 0) commandLine.push_back(L' ');
    commandLine += QuoteArgument(i == 0 ? application : platform::WideFromUtf8(argv[i]));
  }
  std::wstring environment = EnvironmentBlock(options);
  std::wstring cwd = platform::WideFromUtf8(options.cwd);

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
  if (!CreatePipe(&outRead, &outWrite, &inherit, 0)) return result;
  if (!CreatePipe(&errRead, &errWrite, &inherit, 0)) {
    CloseIfOpen(outRead);
    CloseIfOpen(outWrite);
    return result;
  }
  // Only the child's ends are inherited.
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                             nullptr);

  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job != nullptr) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  PROCESS_INFORMATION process{};
  // Wine, on a busy machine, now and then fails to create a process that it
  // creates at the next try; the program under test has not run then, so a
  // few tries are made before the run counts as not started.
  BOOL started = FALSE;
  DWORD startError = 0;
  for (int attempt = 0; attempt < 3 && !started; ++attempt) {
    if (attempt != 0) Sleep(200);
    started = CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                             CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT, environment.data(),
                             cwd.empty() ? nullptr : cwd.c_str(), &startup, &process);
    if (!started) startError = GetLastError();
  }
  CloseIfOpen(outWrite);
  CloseIfOpen(errWrite);
  CloseIfOpen(input);
  if (!started) {
    result.err = "CreateProcessW failed with error " + std::to_string(startError) + "\n";
    CloseIfOpen(outRead);
    CloseIfOpen(errRead);
    CloseIfOpen(job);
    return result;
  }
  if (job != nullptr) AssignProcessToJobObject(job, process.hProcess);
  ResumeThread(process.hThread);
  CloseIfOpen(process.hThread);

  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::milliseconds(static_cast<long>(options.timeoutSeconds * 1000));
  auto kill = [&] {
    result.timedOut = true;
    if (job != nullptr) TerminateJobObject(job, 1);
    TerminateProcess(process.hProcess, 1);
  };
  HANDLE pipes[2] = {outRead, errRead};
  std::string* sinks[2] = {&result.out, &result.err};
  int stillOpen = 2;
  while (stillOpen > 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill();
      break;
    }
    bool moved = false;
    for (int i = 0; i < 2; ++i) {
      if (pipes[i] == nullptr) continue;
      DWORD available = 0;
      if (!PeekNamedPipe(pipes[i], nullptr, 0, nullptr, &available, nullptr)) {
        // The writing ends are all closed and nothing is left to read.
        CloseIfOpen(pipes[i]);
        --stillOpen;
        continue;
      }
      if (available == 0) continue;
      char buffer[65536];
      DWORD got = 0;
      if (ReadFile(pipes[i], buffer, std::min<DWORD>(available, sizeof buffer), &got, nullptr) && got > 0) {
        sinks[i]->append(buffer, got);
        moved = true;
      }
    }
    if (!moved) Sleep(1);
  }
  for (HANDLE& pipe : pipes) CloseIfOpen(pipe);

  // Both pipes are closed: the child has ended or is about to. Wait for it,
  // still within the bound.
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    DWORD wait = result.timedOut ? INFINITE : static_cast<DWORD>(std::max<long long>(left.count(), 0));
    if (WaitForSingleObject(process.hProcess, wait) == WAIT_OBJECT_0) break;
    if (result.timedOut) break;
    kill();
  }
  DWORD code = 0;
  if (GetExitCodeProcess(process.hProcess, &code) && code != STILL_ACTIVE) result.exitCode = static_cast<int>(code);
  CloseIfOpen(process.hProcess);
  CloseIfOpen(job);
  return result;
}

}  // namespace quarvel::testing
