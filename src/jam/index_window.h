// The .JDX records asked for by the area check, served from a window of up to
// 500 consecutive records read in one piece. A window starts at the index
// number that caused the refill. There is one window in the program.
#ifndef QUARVEL_JAM_INDEX_WINDOW_H_
#define QUARVEL_JAM_INDEX_WINDOW_H_

#include <cstdint>

#include "jam/jam_records.h"
#include "platform/file.h"

namespace quarvel {

constexpr std::uint32_t kIndexWindowRecords = 500;

// Copies the index record of `header`'s message (number MsgNum - BaseMsgNum)
// into `record` and returns 0; returns -1, leaving `record` unchanged, when
// the record could not be read from the file (positioning or reading failed,
// or the record lies at or past the end of the file). With `file` kNoFile it
// resets the window instead and returns 0. Shows "Error in length of index
// file!?" when a refill reads a partial record at the end of the file.
int LookupIndexRecord(platform::FileHandle file, const JamMessageHeader* header,
                      const JamFixedHeader* fixedHeader, JamIndexRecord* record);

// Releases the window; the next lookup reads afresh.
void ResetIndexWindow();

// Tests: how many reads the window has made since the program started.
std::uint64_t IndexWindowReadCount();

}  // namespace quarvel

#endif  // QUARVEL_JAM_INDEX_WINDOW_H_
