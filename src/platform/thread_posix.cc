/*
 * Runs a plain function on a POSIX thread and counts the CPUs open to the process. Start puts the
 * function and its argument in a heap Handle, which RunBody reads on the new thread. Join waits,
 * then frees the Handle, after which Start can be used again.
 */
#include "platform/thread.h"

#include <pthread.h>
#include <sched.h>

#include <new>

namespace quarvel::platform {

struct Thread::Handle {
  pthread_t thread;
  void (*body)(void*);
  void* argument;
};

namespace {

void* RunBody(void* raw) {
  Thread::Handle* handle = static_cast<Thread::Handle*>(raw);
  handle->body(handle->argument);
  return nullptr;
}

}  // namespace

Thread::~Thread() { Join(); }

bool Thread::Start(void (*body)(void*), void* argument) {
  if (handle_ != nullptr) return false;
  Handle* handle = new (std::nothrow) Handle{pthread_t{}, body, argument};
  if (handle == nullptr) return false;
  if (pthread_create(&handle->thread, nullptr, RunBody, handle) != 0) {
    delete handle;
    return false;
  }
  // Set only on success, so Join never waits for a thread that was not created.
  handle_ = handle;
  return true;
}

void Thread::Join() {
  if (handle_ == nullptr) return;
  pthread_join(handle_->thread, nullptr);
  delete handle_;
  handle_ = nullptr;
}

int UsableCpuCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  int count = CPU_COUNT(&set);
  return count > 0 ? count : 1;
}

}  // namespace quarvel::platform
