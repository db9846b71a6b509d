// SPDX-License-Identifier: MIT
#include "repair/file_remover.h"

#include <system_error>
#include <utility>

#include "platform/file.h"

namespace quarvel::repair {

FileRemover::FileRemover() {
  try {
    thread_ = std::jthread([this](std::stop_token stop) { Loop(stop); });
  } catch (const std::system_error&) {
    // Without the thread Remove removes at once.
  }
}

FileRemover::~FileRemover() {
  if (thread_.joinable()) {
    thread_.request_stop();
    wake_.notify_all();
    thread_.join();
  }
}

void FileRemover::Remove(std::string path) {
  if (!thread_.joinable()) {
    platform::RemoveFile(path);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(path));
  }
  wake_.notify_one();
}

void FileRemover::Loop(std::stop_token stop) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // A stop asked for still lets the queue run dry first.
    wake_.wait(lock, stop, [this] { return !queue_.empty(); });
    if (queue_.empty()) return;
    std::string path = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    platform::RemoveFile(path);
    lock.lock();
  }
}

}  // namespace quarvel::repair
