#include "jam/index_window.h"

#include <cstdlib>
#include <cstring>

#include "driver/fatal_stop.h"
#include "driver/message_log.h"

namespace quarvel {

namespace {

// The one window: copies of the records firstIndex to lastIndex (inclusive),
// record k in slot k - firstIndex. Without a block it is idle.
struct IndexWindow {
  std::uint8_t* records = nullptr;
  std::uint64_t firstIndex = 0;
  std::uint64_t lastIndex = 0;
};

IndexWindow window;
std::uint64_t readCount = 0;

constexpr std::size_t kWindowBytes = kIndexWindowRecords * kIndexRecordSize;

int FailLookup() {
  ResetIndexWindow();
  return -1;
}

}  // namespace

int LookupIndexRecord(platform::FileHandle file, const JamMessageHeader* header,
                      const JamFixedHeader* fixedHeader, JamIndexRecord* record) {
  if (file == platform::kNoFile) {
    ResetIndexWindow();
    return 0;
  }

  bool isNew = false;
  if (window.records == nullptr) {
    window.records = static_cast<std::uint8_t*>(std::calloc(kIndexWindowRecords, kIndexRecordSize));
    if (window.records == nullptr) FatalStop("Out of memory!");
    isNew = true;
  }

  std::uint32_t n = header->MsgNum() - fixedHeader->BaseMsgNum();
  if (isNew || n < window.firstIndex || n > window.lastIndex) {
    // Refill from exactly this record: windows are not aligned.
    std::uint64_t offset = static_cast<std::uint64_t>(n) * kIndexRecordSize;
    long long bytes = platform::ReadFileAt(file, offset, window.records, kWindowBytes);
    ++readCount;
    if (bytes < 0) return FailLookup();  // positioning or reading failed
    if (bytes % static_cast<long long>(kIndexRecordSize) != 0) {
      ShowMessage("Error in length of index file!?");
    }
    std::uint64_t whole = static_cast<std::uint64_t>(bytes) / kIndexRecordSize;
    // At or past the end of .JDX there is no record to serve; a record that
    // was not read from the file is never handed out.
    if (whole == 0) return FailLookup();
    window.firstIndex = n;
    window.lastIndex = n + whole - 1;
  }

  std::memcpy(record->bytes, window.records + (n - window.firstIndex) * kIndexRecordSize, kIndexRecordSize);
  return 0;
}

void ResetIndexWindow() {
  std::free(window.records);
  window = IndexWindow{};
}

std::uint64_t IndexWindowReadCount() { return readCount; }

}  // namespace quarvel
