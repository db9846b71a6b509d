// The message headers of one .JHR file for the deep check: the same headers
// at the same offsets, the same trailing-data notice and the same fatal stops
// as HeaderStream gives, and with each header the facts of its subfields.
//
// The file is read straight through once, as long as it was when the stream
// started (a writer's later bytes are not looked at), in blocks at fixed
// places; a header that starts in a block and runs past it is read with it
// (its rest again as the next block's start), one longer than two blocks in
// pieces.
// With helper threads each block is read, its headers found and their
// subfields taken apart on one helper while the bytes are still in its
// cache, several blocks at a time; only finding the headers goes from block
// to block in file order. The scan itself, and every finding, stays on the
// caller's thread, in file order. A stream belongs to the check of one area.
#ifndef QUARVEL_JAM_DEEP_HEADER_STREAM_H_
#define QUARVEL_JAM_DEEP_HEADER_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "jam/check_reporter.h"
#include "jam/jam_records.h"
#include "jam/subfield_chain.h"
#include "platform/file.h"
#include "util/status.h"

namespace quarvel {

// The size of the blocks the file is read in. It decides nothing but speed:
// every header comes at the same offset with the same facts, whatever it is.
constexpr std::size_t kDeepBlockSize = 128 * 1024;

// How many helper threads the deep check takes when it may choose: up to
// four, one fewer than the CPUs the process may use (none on one CPU).
int DefaultDeepHelpers();

class DeepStreamPool;

class DeepHeaderStream {
 public:
  // Reads `file`, which stays the caller's; the trailing-data notice goes to
  // `reporter`, which must outlive the stream. `helpers` is the number of
  // threads besides the caller's (at most four are used): with 0 everything
  // happens in Next. Threads that cannot be started are done without.
  DeepHeaderStream(platform::FileHandle file, CheckReporter& reporter, int helpers);
  // The same with the helpers and the memory of `pool`, which must outlive
  // the stream and serve no other stream meanwhile.
  DeepHeaderStream(platform::FileHandle file, CheckReporter& reporter, int helpers, DeepStreamPool& pool);
  // Waits until no helper is busy with this file; the pool's helpers are
  // kept for the next stream, a stream's own are joined.
  ~DeepHeaderStream();
  DeepHeaderStream(const DeepHeaderStream&) = delete;
  DeepHeaderStream& operator=(const DeepHeaderStream&) = delete;

  // As HeaderStream::Next: copies the next header's fixed part into
  // `header` and returns its offset, or 0 when there are no more headers (a
  // fatal status() after a failed read or a buffer that cannot be had). The
  // file position must be at the first header on the first call. The headers
  // end after one without a JAM signature: the scan stops there.
  std::uint32_t Next(JamMessageHeader* header);

  // The subfields of the header Next returned last (with a JAM signature);
  // valid until the next call.
  const SubfieldFacts& facts() const { return *facts_; }

  const Status& status() const { return status_; }

  struct Pipeline;  // the blocks and the helpers, in the .cc

 private:
  bool Start();

  platform::FileHandle file_;
  CheckReporter& reporter_;
  int helpers_;
  Status status_;
  bool ended_ = false;
  DeepStreamPool* pool_ = nullptr;
  std::unique_ptr<DeepStreamPool> ownPool_;  // without a pool given
  Pipeline* pipeline_ = nullptr;            // between Start and the end of the headers
  const SubfieldFacts* facts_ = nullptr;
};

// The helper threads and the memory of deep header streams, kept from one
// stream to the next: the streams of a run's areas, one after the other,
// start no thread and take no buffer again (starting the helpers and filling
// their buffers cost some 145 us an area). Used by one thread; its helpers
// are stopped and joined when it goes.
class DeepStreamPool {
 public:
  DeepStreamPool();
  ~DeepStreamPool();
  DeepStreamPool(const DeepStreamPool&) = delete;
  DeepStreamPool& operator=(const DeepStreamPool&) = delete;

 private:
  friend class DeepHeaderStream;
  std::unique_ptr<DeepHeaderStream::Pipeline> pipeline_;
};

}  // namespace quarvel

#endif  // QUARVEL_JAM_DEEP_HEADER_STREAM_H_
