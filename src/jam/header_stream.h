// The message headers of one .JHR file, in file order, each with its offset.
// The file is read in chunks; subfields are skipped without being read,
// inside a chunk by moving on and beyond it by reading the next chunk from
// the next header's offset. There is one stream in the program.
#ifndef QUARVEL_JAM_HEADER_STREAM_H_
#define QUARVEL_JAM_HEADER_STREAM_H_

#include <cstdint>

#include "jam/jam_records.h"
#include "platform/file.h"

namespace quarvel {

// The chunk size decides nothing but speed: every header is delivered at the
// same offset, and trailing data is found the same way, whatever it is. At
// 64 KiB a check costs little more than reading the files; at 16000 bytes
// (DOS's heap block) the number of reads alone added about a third.
constexpr std::size_t kHeaderChunkSize = 65536;

// Copies the next header's 76-byte fixed part into `header` and returns its
// offset in the file, or 0 when there are no more headers. On the first call
// after the stream was idle the file position must be at the first header.
// Shows "Possibly trailing data in Header file?" when 1 to 75 bytes stand
// where a header should start; a failed read is a fatal stop.
std::uint32_t NextHeader(platform::FileHandle file, JamMessageHeader* header);

// Releases the chunk buffer; the next NextHeader starts afresh.
void ResetHeaderStream();

}  // namespace quarvel

#endif  // QUARVEL_JAM_HEADER_STREAM_H_
