// Threads of the process: the deep check reads and takes headers apart on
// helpers of its own while the scan goes on. Started without exceptions: a
// thread that cannot be had is a false return, and the caller does the work
// itself.
#ifndef QUARVEL_PLATFORM_THREAD_H_
#define QUARVEL_PLATFORM_THREAD_H_

namespace quarvel::platform {

class Thread {
 public:
  Thread() = default;
  ~Thread();  // joins a thread that is still running
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Runs `body(argument)` on a new thread. False when no thread could be
  // started (nothing runs then).
  bool Start(void (*body)(void*), void* argument);

  // Waits until the thread's body has returned; nothing when none runs.
  void Join();

  struct Handle;  // the system's own, in the platform file

 private:
  Handle* handle_ = nullptr;
};

// How many CPUs this process may run on (its affinity), at least 1.
int UsableCpuCount();

}  // namespace quarvel::platform

#endif  // QUARVEL_PLATFORM_THREAD_H_
