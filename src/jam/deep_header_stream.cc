#include "jam/deep_header_stream.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/thread.h"
#include "util/fatal_stop.h"

namespace quarvel {

namespace {

// The file is cut into blocks at fixed places from the first header on. One
// thread reads a block into a buffer of its own, finds the headers that
// start in it and takes their subfields apart while the bytes are still in
// its cache, and writes out what the scan needs: each header's fixed part
// and the facts of its subfields. Only finding the headers goes from block
// to block in file order (it is what tells a block where its first header
// starts), and it takes microseconds.
constexpr std::size_t kBlockSize = kDeepBlockSize;
// Blocks written out and not yet taken by the scan, at the most.
constexpr std::size_t kMaxOutputs = 12;
// Headers that start in a block: 76 bytes each at the least.
constexpr std::size_t kMaxHeaders = kBlockSize / kMessageHeaderSize + 1;
constexpr int kMaxWorkers = 4;

// What follows the headers of a block.
enum class BlockEnd {
  kMore,      // the next block
  kSilent,    // nothing: the end of the file, or a header without a signature
  kTrailing,  // 1 to 75 bytes where a header should start
  kFatal,     // a read failed
};

// What the scan gets of one header. A plain record: the outputs are never
// initialized as a whole, each block writes what it uses.
struct HeaderRecord {
  std::uint64_t offset;
  std::uint8_t fixed[kMessageHeaderSize];
  SubfieldFacts facts;
};

// The headers of one block as the scan takes them.
struct Output {
  HeaderRecord* records = nullptr;
  std::size_t count = 0;
  BlockEnd end = BlockEnd::kMore;
  std::uint64_t trailingAt = 0;
  std::size_t trailingBytes = 0;
  std::uint64_t number = ~std::uint64_t{0};
  // Set when the block is written out, without the mutex (see the end of
  // Work); the scan looks while it waits a moment before falling asleep.
  std::atomic<bool> done{false};
};

// A header found and waiting to have its subfields taken apart.
struct Pending {
  HeaderRecord* record;
  const std::uint8_t* subfields;
  std::uint32_t subfieldLen;
  std::uint64_t available;
};

// Where one thread reads its blocks: the block, then (in a file of more than
// one block) room for the rest of a header that starts in it and runs past
// it, so that each header lies in one piece; and the headers found in it.
// The memory is kept from area to area and grows only: `capacity` is what
// the current file uses of it.
struct ReadBuffer {
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t capacity = 0;
  std::size_t allocated = 0;
  std::unique_ptr<Pending[]> pending;
  std::size_t pendingAllocated = 0;
  std::size_t pendingCount = 0;
};

// The facts of subfields of which only `available` bytes exist, made
// without reading them.
SubfieldFacts CutOffFacts(std::uint64_t available) {
  SubfieldFacts facts = SubfieldFacts();
  facts.bytesFed = available;
  facts.complete = false;
  for (std::uint32_t& crc : facts.crcs) crc = kJamCrcOfNothing;
  return facts;
}

}  // namespace

int DefaultDeepHelpers() { return std::min(platform::UsableCpuCount() - 1, kMaxWorkers); }

// Block n is written out to outputs[n % outputCount]. A worker (or the scan
// itself) takes the next block once the scan has let go of the block whose
// output it reuses; it reads it, waits until the blocks before it have had
// their headers found (which tells where its own first header starts), finds
// its headers, and takes their subfields apart. The scan takes the outputs
// in order.
// The pipeline outlives the stream of one file: Begin readies it for a file,
// End waits until no worker is busy with it any more; the workers and the
// memory stay for the next file, until Shutdown joins the workers.
struct DeepHeaderStream::Pipeline {
  ~Pipeline() { Shutdown(); }

  platform::FileHandle file = platform::kNoFile;
  std::uint64_t start = 0;       // where the first header starts; block n starts n blocks later
  std::uint64_t fileLength = 0;  // when the stream started: what is read
  std::size_t outputCount = 1;
  std::size_t headersPerBlock = 1;  // at the most, in a file this long
  std::unique_ptr<HeaderRecord[]> recordMemory;
  std::size_t recordsAllocated = 0;
  Output outputs[kMaxOutputs];
  ReadBuffer scanBuffer;  // for the blocks the scan does itself
  ReadBuffer workerBuffers[kMaxWorkers];

  std::mutex mutex;
  std::condition_variable workCv;  // a block may be taken, or stop
  std::condition_variable walkCv;  // the headers of one more block are found
  std::condition_variable doneCv;  // a block is written out
  std::condition_variable idleCv;  // no worker is busy with a block any more
  std::uint64_t taken = 0;         // blocks handed out
  // Blocks whose headers are found; read without the lock while a worker
  // waits its turn, which is short: finding a block's headers takes
  // microseconds, less than falling asleep and waking up.
  std::atomic<std::uint64_t> walked{0};
  std::uint64_t walkFrom = 0;      // where the headers of block `walked` start
  bool headersEnded = false;       // in a block before `walked`
  // Blocks the scan is done with; changed under the lock, read without it
  // by a worker that waits a moment for a free output.
  std::atomic<std::uint64_t> released{0};
  bool workersWaiting = false;     // for a free output
  std::atomic<bool> scanWaiting{false};  // asleep until a block is written out
  std::atomic<bool> stop{false};  // the file's blocks are no longer wanted
  bool active = false;            // between Begin and End
  // Files begun, and one more at Shutdown; read without the lock by a
  // worker that waits a moment for the next file.
  std::atomic<std::uint64_t> begun{0};
  int areaWorkers = 0;            // the workers that take part in this file's blocks
  int busy = 0;                   // workers with a block in hand
  bool shutdown = false;          // the workers return

  struct WorkerStart {
    Pipeline* pipeline;
    ReadBuffer* buffer;
    int index;
  };
  platform::Thread workers[kMaxWorkers];
  WorkerStart workerStarts[kMaxWorkers];
  int workerCount = 0;  // started, and running until Shutdown

  // The scan's own.
  Output* current = nullptr;
  std::size_t nextRecord = 0;

  bool Allocate(ReadBuffer& buffer, std::uint64_t fileBytes);
  std::uint64_t TakeLocked();
  void Work(std::uint64_t n, ReadBuffer& buffer);
  void FindHeaders(std::uint64_t n, ReadBuffer& buffer, std::size_t length, bool readFailed, std::uint64_t from,
                   Output& out, std::uint64_t* next);
  bool ReadLongHeader(ReadBuffer& buffer, std::size_t at, std::size_t inMemory, HeaderRecord& record,
                      std::uint64_t* next);
  Output* Take();
  void Release();
  Status Begin(platform::FileHandle file, int helpers);
  void End();
  void Shutdown();

  static void WorkerBody(void* start);
};

// Room for one block of a file whose headers take `fileBytes` bytes, and for
// the rest of a header that runs past it where there is more than one block.
bool DeepHeaderStream::Pipeline::Allocate(ReadBuffer& buffer, std::uint64_t fileBytes) {
  buffer.capacity = fileBytes > kBlockSize ? 2 * kBlockSize : std::max<std::size_t>(static_cast<std::size_t>(fileBytes), 1);
  if (buffer.allocated < buffer.capacity) {
    buffer.bytes.reset();
    buffer.allocated = 0;
    buffer.bytes.reset(new (std::nothrow) std::uint8_t[buffer.capacity]);
    if (buffer.bytes == nullptr) return false;
    buffer.allocated = buffer.capacity;
  }
  if (buffer.pendingAllocated < headersPerBlock) {
    buffer.pending.reset();
    buffer.pendingAllocated = 0;
    buffer.pending.reset(new (std::nothrow) Pending[headersPerBlock]);
    if (buffer.pending == nullptr) return false;
    buffer.pendingAllocated = headersPerBlock;
  }
  return true;
}

// A header at `at` in the buffer whose subfields reach more than a block
// past its own block (all within the file): the `inMemory` bytes from its
// start are taken apart with the rest, which is read in pieces through the
// room after them. False when a read fails.
bool DeepHeaderStream::Pipeline::ReadLongHeader(ReadBuffer& buffer, std::size_t at, std::size_t inMemory,
                                                HeaderRecord& record, std::uint64_t* next) {
  const std::uint64_t subfieldLen = DecodeFixed32(record.fixed + kHeaderSubfieldLenOffset);
  SubfieldChain chain;
  chain.Begin(static_cast<std::uint32_t>(subfieldLen));
  chain.Feed(buffer.bytes.get() + at + kMessageHeaderSize, inMemory - kMessageHeaderSize);
  std::uint64_t left = subfieldLen - (inMemory - kMessageHeaderSize);
  std::uint64_t readAt = record.offset + inMemory;
  std::uint8_t* piece = buffer.bytes.get() + at + inMemory;
  const std::size_t room = buffer.capacity - at - inMemory;
  while (left != 0) {
    long long n = platform::ReadFileAt(file, readAt, piece, static_cast<std::size_t>(std::min<std::uint64_t>(left, room)));
    if (n < 0) return false;
    if (n == 0) break;  // the file got shorter since it was measured
    chain.Feed(piece, static_cast<std::size_t>(n));
    left -= static_cast<std::uint64_t>(n);
    readAt += static_cast<std::uint64_t>(n);
  }
  record.facts = chain.Facts();
  *next = record.offset + kMessageHeaderSize + subfieldLen;
  return true;
}

// Finds the headers that start in block n, whose `length` bytes were read
// into `buffer`, the first at file offset `from`; writes them to `out`, and
// where the headers of the next block start to `next`. The facts of their
// subfields are made here where that needs reads of its own; the others are
// left pending in `buffer`. The end of the headers is found as HeaderStream
// finds it, in the file as long as it was when the stream started.
void DeepHeaderStream::Pipeline::FindHeaders(std::uint64_t n, ReadBuffer& buffer, std::size_t length,
                                             bool readFailed, std::uint64_t from, Output& out,
                                             std::uint64_t* next) {
  std::uint8_t* bytes = buffer.bytes.get();
  buffer.pendingCount = 0;
  auto pend = [&](HeaderRecord& record, const std::uint8_t* header, std::uint64_t subfieldLen,
                  std::uint64_t available) {
    buffer.pending[buffer.pendingCount++] = {&record, header + kMessageHeaderSize,
                                             static_cast<std::uint32_t>(subfieldLen), available};
  };
  const std::uint64_t blockStart = start + n * kBlockSize;
  // A block read shorter than asked is where the file ends now.
  const std::uint64_t asked = fileLength > blockStart ? std::min<std::uint64_t>(kBlockSize, fileLength - blockStart) : 0;
  const std::uint64_t fileEnd = length < asked ? blockStart + length : std::max(fileLength, blockStart);
  const bool fileEndsHere = fileEnd <= blockStart + kBlockSize;
  std::size_t inMemory = length;
  std::uint64_t position = from;
  for (;;) {
    *next = position;
    if (position > kLastOffset || position >= fileEnd) {
      out.end = BlockEnd::kSilent;
      return;
    }
    if (position >= blockStart + kBlockSize) return;  // it starts in a later block
    if (readFailed) {
      out.end = BlockEnd::kFatal;
      return;
    }
    const std::size_t at = static_cast<std::size_t>(position - blockStart);
    std::size_t have = inMemory > at ? inMemory - at : 0;
    if (have < kMessageHeaderSize && !fileEndsHere) {
      // The fixed part runs into the next block: its rest goes after this one.
      std::size_t want = static_cast<std::size_t>(
          std::min<std::uint64_t>(kMessageHeaderSize - have, fileEnd - (blockStart + inMemory)));
      long long got = platform::ReadFileAt(file, blockStart + inMemory, bytes + inMemory, want);
      if (got < 0) {
        out.end = BlockEnd::kFatal;
        return;
      }
      inMemory += static_cast<std::size_t>(got);
      have += static_cast<std::size_t>(got);
    }
    if (have < kMessageHeaderSize) {
      // A truncated tail means the writer died or is still writing: the end
      // of the headers, with a notice when there are bytes at all.
      out.end = have == 0 ? BlockEnd::kSilent : BlockEnd::kTrailing;
      out.trailingAt = position;
      out.trailingBytes = have;
      return;
    }
    const std::uint8_t* header = bytes + at;
    HeaderRecord& record = out.records[out.count++];
    record.offset = position;
    std::memcpy(record.fixed, header, kMessageHeaderSize);
    if (!IsJamSignature(header)) {
      // The scan stops at it; its subfields mean nothing.
      record.facts = CutOffFacts(0);
      out.end = BlockEnd::kSilent;
      return;
    }
    const std::uint64_t subfieldLen = DecodeFixed32(header + kHeaderSubfieldLenOffset);
    const std::uint64_t fixedEnd = position + kMessageHeaderSize;
    const std::uint64_t headerEnd = fixedEnd + subfieldLen;
    const std::uint64_t memoryEnd = blockStart + inMemory;
    if (headerEnd > fileEnd) {
      // The subfields reach past the end of the file: where the next header
      // would start is past it too, and the headers end silently. What there
      // is of them is taken apart only where it has been read already.
      const std::uint64_t available = fileEnd > fixedEnd ? fileEnd - fixedEnd : 0;
      if (fixedEnd + available <= memoryEnd) {
        pend(record, header, subfieldLen, available);
      } else {
        record.facts = CutOffFacts(available);
      }
      out.end = BlockEnd::kSilent;
      return;
    }
    if (headerEnd > memoryEnd) {
      if (headerEnd - blockStart > buffer.capacity) {
        if (!ReadLongHeader(buffer, at, inMemory - at, record, &position)) {
          out.end = BlockEnd::kFatal;
          return;
        }
        continue;
      }
      // Its rest goes after the block, so that it lies in one piece.
      std::size_t want = static_cast<std::size_t>(headerEnd - memoryEnd);
      long long got = platform::ReadFileAt(file, memoryEnd, bytes + inMemory, want);
      if (got < 0) {
        out.end = BlockEnd::kFatal;
        return;
      }
      inMemory += static_cast<std::size_t>(got);
      if (static_cast<std::size_t>(got) < want) {
        // The file got shorter since it was measured.
        pend(record, header, subfieldLen, inMemory - at - kMessageHeaderSize);
        out.end = BlockEnd::kSilent;
        return;
      }
    }
    pend(record, header, subfieldLen, subfieldLen);
    position = headerEnd;
  }
}

// The next block for a worker or the scan; the mutex is held.
std::uint64_t DeepHeaderStream::Pipeline::TakeLocked() {
  std::uint64_t n = taken++;
  Output& out = outputs[n % outputCount];
  out.number = n;
  out.done.store(false);
  return n;
}

// Block n, taken by a worker or the scan, read into `buffer`.
void DeepHeaderStream::Pipeline::Work(std::uint64_t n, ReadBuffer& buffer) {
  Output& out = outputs[n % outputCount];
  out.count = 0;
  out.end = BlockEnd::kMore;
  const std::uint64_t blockStart = start + n * kBlockSize;
  const std::size_t asked = fileLength > blockStart
                                ? static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, fileLength - blockStart))
                                : 0;
  long long got = asked != 0 ? platform::ReadFileAt(file, blockStart, buffer.bytes.get(), asked) : 0;

  // Our turn to find headers comes when block n - 1 has had its own found.
  for (int spins = 0; walked.load(std::memory_order_acquire) != n && !stop.load(); ++spins) {
    if (spins >= 20000) {
      std::unique_lock<std::mutex> lock(mutex);
      walkCv.wait(lock, [&] { return walked.load() == n || stop.load(); });
      break;
    }
  }
  // Without a stop, block n - 1 is walked; what it wrote before saying so
  // is seen, and nobody writes it again before this block says it is walked.
  if (stop.load()) return;
  const std::uint64_t from = walkFrom;
  const bool ended = headersEnded;
  std::uint64_t next = from;
  buffer.pendingCount = 0;
  if (!ended) {
    FindHeaders(n, buffer, got < 0 ? 0 : static_cast<std::size_t>(got), got < 0, from, out, &next);
  }
  {
    // The next block may find its headers now, while this one's subfields
    // are taken apart.
    std::lock_guard<std::mutex> lock(mutex);
    walkFrom = next;
    if (ended || out.end != BlockEnd::kMore) {
      headersEnded = true;
      workCv.notify_all();
    }
    walked.store(n + 1, std::memory_order_release);
    walkCv.notify_all();
  }
  for (std::size_t i = 0; i < buffer.pendingCount; ++i) {
    const Pending& pending = buffer.pending[i];
    pending.record->facts = ExamineSubfields(pending.subfields, pending.subfieldLen, pending.available);
  }
  // Either the scan sees the block written out before it falls asleep, or
  // this sees it asleep (both in one order of these two atomics).
  out.done.store(true);
  if (scanWaiting.load()) {
    std::lock_guard<std::mutex> lock(mutex);
    doneCv.notify_all();
  }
}

void DeepHeaderStream::Pipeline::WorkerBody(void* raw) {
  WorkerStart& start = *static_cast<WorkerStart*>(raw);
  Pipeline& p = *start.pipeline;
  std::unique_lock<std::mutex> lock(p.mutex);
  for (;;) {
    auto ready = [&] {
      return p.shutdown || (p.active && !p.stop && !p.headersEnded && start.index < p.areaWorkers &&
                            p.taken - p.released < p.outputCount);
    };
    if (!ready() && p.active && !p.stop && !p.headersEnded && start.index < p.areaWorkers) {
      // All outputs are taken: the scan frees one within microseconds, less
      // than falling asleep and waking up takes, so the worker waits a
      // moment first. Only a worker that sleeps for a free output wants to
      // be woken when outputs come free; the others are woken by Begin and
      // Shutdown.
      const std::uint64_t taken = p.taken;
      const std::size_t outputs = p.outputCount;
      lock.unlock();
      for (int spins = 0; spins < 20000 && taken - p.released.load(std::memory_order_relaxed) >= outputs &&
                          !p.stop.load(std::memory_order_relaxed);
           ++spins) {
      }
      lock.lock();
      if (!ready() && p.active && !p.stop && !p.headersEnded && start.index < p.areaWorkers) p.workersWaiting = true;
    }
    if (!ready() && !p.active && !p.shutdown) {
      // Between two files of a run (the end of one area's check, the start
      // of the next) a worker waits a moment before falling asleep, so that
      // the next file does not wait for it to wake up.
      const std::uint64_t begun = p.begun.load();
      lock.unlock();
      for (int spins = 0; spins < 100000 && p.begun.load(std::memory_order_relaxed) == begun; ++spins) {
      }
      lock.lock();
    }
    if (!ready()) p.workCv.wait(lock, ready);
    if (p.shutdown) return;
    std::uint64_t n = p.TakeLocked();
    ++p.busy;
    lock.unlock();
    p.Work(n, *start.buffer);
    lock.lock();
    if (--p.busy == 0) p.idleCv.notify_all();
  }
}

// The next block in file order, written out.
Output* DeepHeaderStream::Pipeline::Take() {
  const std::uint64_t n = released;
  Output& out = outputs[n % outputCount];
  std::unique_lock<std::mutex> lock(mutex);
  if (taken == n) {
    // No worker has it: the scan does it rather than wait.
    TakeLocked();
    lock.unlock();
    Work(n, scanBuffer);
    lock.lock();
  }
  // The block is nearly always written out within microseconds, less than
  // falling asleep and waking up takes.
  if (!out.done.load(std::memory_order_acquire)) {
    lock.unlock();
    for (int spins = 0; spins < 20000 && !out.done.load(std::memory_order_acquire); ++spins) {
    }
    lock.lock();
    scanWaiting.store(true);
    doneCv.wait(lock, [&] { return out.number == n && out.done.load(); });
    scanWaiting.store(false);
  }
  return &out;
}

void DeepHeaderStream::Pipeline::Release() {
  current = nullptr;
  nextRecord = 0;
  std::lock_guard<std::mutex> lock(mutex);
  ++released;
  // Waiting workers are woken when half the outputs are free, so that each
  // of them then does several blocks in a row rather than one per wake-up.
  if (workersWaiting && !headersEnded && taken - released <= outputCount / 2) {
    workersWaiting = false;
    workCv.notify_all();
  }
}

// Readies the pipeline for `file`, whose position is at its first header,
// with up to `helpers` workers; no worker is busy and none is active.
Status DeepHeaderStream::Pipeline::Begin(platform::FileHandle headerFile, int helpers) {
  long long position = platform::FilePosition(headerFile);
  long long length = platform::FileLength(headerFile);
  if (position < 0 || length < 0) return fatal_stops::HeaderFileUnreadable();
  std::lock_guard<std::mutex> lock(mutex);
  file = headerFile;
  start = static_cast<std::uint64_t>(position);
  fileLength = static_cast<std::uint64_t>(length);
  taken = 0;
  walked.store(0);
  walkFrom = start;
  headersEnded = false;
  released.store(0);
  workersWaiting = false;
  stop.store(false);
  current = nullptr;
  nextRecord = 0;
  // A small file gets what it can use: no helper for a single block, no
  // more outputs than blocks, no more records than headers fit in it.
  const std::uint64_t fileBytes = fileLength > start ? fileLength - start : 0;
  const std::uint64_t blocks = std::max<std::uint64_t>(1, (fileBytes + kBlockSize - 1) / kBlockSize);
  const int wanted = static_cast<int>(std::min<std::uint64_t>(std::max(0, std::min(helpers, kMaxWorkers)), blocks - 1));
  // Without helpers the scan does one block at a time, and one output
  // stays in the cache where twelve in turn would not.
  outputCount = wanted == 0 ? 1 : static_cast<std::size_t>(std::min<std::uint64_t>(kMaxOutputs, blocks));
  headersPerBlock = static_cast<std::size_t>(std::min<std::uint64_t>(kMaxHeaders, fileBytes / kMessageHeaderSize + 1));
  const std::size_t records = outputCount * headersPerBlock;
  if (recordsAllocated < records) {
    recordMemory.reset();
    recordsAllocated = 0;
    recordMemory.reset(new (std::nothrow) HeaderRecord[records]);
    if (recordMemory != nullptr) recordsAllocated = records;
  }
  bool allocated = recordMemory != nullptr && Allocate(scanBuffer, fileBytes);
  for (int i = 0; i < wanted && allocated; ++i) allocated = Allocate(workerBuffers[i], fileBytes);
  if (!allocated) return fatal_stops::HeaderBufferOutOfMemory();
  for (std::size_t i = 0; i < outputCount; ++i) {
    outputs[i].records = recordMemory.get() + i * headersPerBlock;
    outputs[i].number = ~std::uint64_t{0};
    outputs[i].done.store(false);
  }
  // Workers started for an earlier file wait for this one; more are started
  // where it needs more.
  while (workerCount < wanted) {
    workerStarts[workerCount] = {this, &workerBuffers[workerCount], workerCount};
    if (!workers[workerCount].Start(&Pipeline::WorkerBody, &workerStarts[workerCount])) break;
    ++workerCount;
  }
  areaWorkers = std::min(wanted, workerCount);
  active = true;
  begun.fetch_add(1);
  workCv.notify_all();
  return Status::Ok();
}

// The file's blocks are no longer wanted: returns when no worker is busy
// with one; the workers then wait for the next file.
void DeepHeaderStream::Pipeline::End() {
  std::unique_lock<std::mutex> lock(mutex);
  stop = true;
  active = false;
  workCv.notify_all();
  walkCv.notify_all();
  idleCv.wait(lock, [&] { return busy == 0; });
}

void DeepHeaderStream::Pipeline::Shutdown() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    stop = true;
    active = false;
    shutdown = true;
    begun.fetch_add(1);
    workCv.notify_all();
    walkCv.notify_all();
  }
  for (int i = 0; i < workerCount; ++i) workers[i].Join();
  workerCount = 0;
}

DeepStreamPool::DeepStreamPool() = default;
DeepStreamPool::~DeepStreamPool() = default;  // the pipeline joins its workers

DeepHeaderStream::DeepHeaderStream(platform::FileHandle file, CheckReporter& reporter, int helpers)
    : file_(file), reporter_(reporter), helpers_(helpers) {}

DeepHeaderStream::DeepHeaderStream(platform::FileHandle file, CheckReporter& reporter, int helpers,
                                   DeepStreamPool& pool)
    : file_(file), reporter_(reporter), helpers_(helpers), pool_(&pool) {}

DeepHeaderStream::~DeepHeaderStream() {
  if (pipeline_ != nullptr) pipeline_->End();
}

bool DeepHeaderStream::Start() {
  if (pool_ == nullptr) {
    ownPool_.reset(new (std::nothrow) DeepStreamPool);
    pool_ = ownPool_.get();
  }
  if (pool_ != nullptr && pool_->pipeline_ == nullptr) pool_->pipeline_.reset(new (std::nothrow) Pipeline);
  if (pool_ == nullptr || pool_->pipeline_ == nullptr) {
    status_ = fatal_stops::HeaderBufferOutOfMemory();
    return false;
  }
  Pipeline& p = *pool_->pipeline_;
  status_ = p.Begin(file_, helpers_);
  if (!status_.ok()) return false;
  pipeline_ = &p;
  return true;
}

std::uint32_t DeepHeaderStream::Next(JamMessageHeader* header) {
  if (!status_.ok() || ended_) return 0;
  if (pipeline_ == nullptr && !Start()) return 0;
  Pipeline& p = *pipeline_;
  for (;;) {
    if (p.current == nullptr) p.current = p.Take();
    Output& out = *p.current;
    if (p.nextRecord < out.count) {
      const HeaderRecord& record = out.records[p.nextRecord++];
      std::memcpy(header->bytes, record.fixed, kMessageHeaderSize);
      facts_ = &record.facts;
      return static_cast<std::uint32_t>(record.offset);
    }
    const BlockEnd end = out.end;
    const std::uint64_t trailingAt = out.trailingAt;
    const std::size_t trailingBytes = out.trailingBytes;
    p.Release();
    if (end == BlockEnd::kMore) continue;
    ended_ = true;
    pipeline_ = nullptr;
    p.End();
    if (end == BlockEnd::kTrailing) reporter_.Found(findings::TrailingData(trailingAt, trailingBytes));
    if (end == BlockEnd::kFatal) status_ = fatal_stops::HeaderFileUnreadable();
    return 0;
  }
}

}  // namespace quarvel
