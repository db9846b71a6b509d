/*
 * Runs a plain function on a Win32 thread and counts the CPUs in the process's affinity mask.
 * Start hands RunBody a heap Handle, which must live until the thread ends. Join therefore waits
 * before it frees it.
 */
#include <windows.h>

#include <new>

#include "platform/thread.h"

namespace quarvel::platform {

struct Thread::Handle {
  HANDLE thread;
  void (*body)(void*);
  void* argument;
};

namespace {

DWORD WINAPI RunBody(LPVOID raw) {
  Thread::Handle* handle = static_cast<Thread::Handle*>(raw);
  handle->body(handle->argument);
  return 0;
}

}  // namespace

Thread::~Thread() { Join(); }

bool Thread::Start(void (*body)(void*), void* argument) {
  if (handle_ != nullptr) return false;
  Handle* handle = new (std::nothrow) Handle{nullptr, body, argument};
  if (handle == nullptr) return false;
  handle->thread = CreateThread(nullptr, 0, RunBody, handle, 0, nullptr);
  if (handle->thread == nullptr) {
    delete handle;
    return false;
  }
  handle_ = handle;
  return true;
}

void Thread::Join() {
  if (handle_ == nullptr) return;
  WaitForSingleObject(handle_->thread, INFINITE);
  // The wait does not release the thread's kernel object; closing its handle does.
  CloseHandle(handle_->thread);
  delete handle_;
  handle_ = nullptr;
}

int UsableCpuCount() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 1;
  int count = 0;
  // Each step clears the lowest set bit: 1011 becomes 1010, 1000, then 0, which counts 3.
  for (; process != 0; process &= process - 1) ++count;
  return count > 0 ? count : 1;
}

}  // namespace quarvel::platform
