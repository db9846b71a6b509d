// SPDX-License-Identifier: MIT
// Records read through the platform's buffer: records that straddle the
// buffer's end, a short last piece, an empty file, and nothing after the end.
#include "platform/buffered_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jam_writer/jam_base_builder.h"
#include "support/temp_dir.h"

namespace quarvel::testing {
namespace {

// The records of `size`-byte pieces that a reader with a `buffer`-byte
// buffer hands out of `bytes`, each as a string.
std::vector<std::string> Records(const TempDir& dir, const Bytes& bytes, std::size_t buffer, std::size_t size) {
  std::string path = dir.File("records");
  EXPECT_TRUE(WriteBytes(path, bytes));
  platform::FileHandle file = platform::OpenForReading(path);
  EXPECT_NE(file, platform::kNoFile);
  platform::BufferedReader reader(file, buffer);
  std::vector<std::string> records;
  std::vector<char> record(size);
  while (reader.ReadRecord(record.data(), size)) records.emplace_back(record.begin(), record.end());
  EXPECT_FALSE(reader.ReadRecord(record.data(), size));  // and it stays at the end
  return records;
}

TEST(BufferedReaderTest, HandsOutWholeRecordsOnly) {
  TempDir dir;
  Bytes text;
  for (char c : std::string("abcdefghijklmnopqrstuvw")) text.push_back(static_cast<std::uint8_t>(c));  // 23 bytes
  struct Case {
    std::size_t buffer, size;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {7, 5, {"abcde", "fghij", "klmno", "pqrst"}},  // records across the buffer's end; "uvw" is short
      {4096, 5, {"abcde", "fghij", "klmno", "pqrst"}},
      {1, 23, {"abcdefghijklmnopqrstuvw"}},  // exactly the file
      {3, 24, {}},                           // one byte short of a record
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.buffer) + " / " + std::to_string(c.size));
    EXPECT_EQ(Records(dir, text, c.buffer, c.size), c.expected);
  }
  EXPECT_EQ(Records(dir, Bytes(), 16, 4), std::vector<std::string>{});
}

}  // namespace
}  // namespace quarvel::testing
