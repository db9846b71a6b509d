// SPDX-License-Identifier: MIT
// Removes files on a thread of its own. A fix's new files are synced to the
// disk before they are copied into place, so removing one frees blocks on
// the disk, which costs milliseconds a file (more where freed blocks are
// discarded at once): time the run need not wait for. They may go at any
// time once the journal is gone; a leftover new file is removed by the
// next fix of its area.
#ifndef QUARVEL_REPAIR_FILE_REMOVER_H_
#define QUARVEL_REPAIR_FILE_REMOVER_H_

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace quarvel::repair {

class FileRemover {
 public:
  FileRemover();
  // Removes what is still to be removed, then ends the thread.
  ~FileRemover();
  FileRemover(const FileRemover&) = delete;
  FileRemover& operator=(const FileRemover&) = delete;

  // `path` is removed soon (at once, where no thread could be started).
  void Remove(std::string path);

 private:
  void Loop(std::stop_token stop);

  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::deque<std::string> queue_;  // guarded by mutex_
  std::jthread thread_;            // last: started when the rest is there
};

}  // namespace quarvel::repair

#endif  // QUARVEL_REPAIR_FILE_REMOVER_H_
