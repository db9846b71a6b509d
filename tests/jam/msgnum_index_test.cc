// SPDX-License-Identifier: MIT
#include "jam/msgnum_index.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <vector>

namespace quarvel {
namespace {

// Adds every number in turn and checks, against a plain map, that each Add
// names the latest earlier position with the same number and that the
// Previous chain walks back through all of them.
void ExpectLikeAMap(const std::vector<std::uint32_t>& numbers, std::uint32_t directBase = 0,
                    std::size_t directCount = 0) {
  MsgNumIndex index;
  if (directCount != 0) index.UseDirectRange(directBase, directCount);
  std::map<std::uint32_t, std::vector<std::uint32_t>> seen;
  for (std::uint32_t position = 0; position < numbers.size(); ++position) {
    std::uint32_t number = numbers[position];
    std::vector<std::uint32_t>& earlier = seen[number];
    std::uint32_t latest = index.Add(number, position);
    ASSERT_EQ(latest, earlier.empty() ? MsgNumIndex::kNone : earlier.back()) << position;
    std::vector<std::uint32_t> chain;
    for (std::uint32_t p = latest; p != MsgNumIndex::kNone; p = index.Previous(p)) chain.insert(chain.begin(), p);
    ASSERT_EQ(chain, earlier) << position;
    earlier.push_back(position);
  }
}

TEST(MsgNumIndexTest, NumbersInOrderWithGapsAndRepeats) {
  std::vector<std::uint32_t> numbers;
  for (std::uint32_t n = 4000000000u; n < 4000030000u; n += 1 + n % 3) numbers.push_back(n);
  numbers.push_back(4000000000u);
  numbers.push_back(4000000000u);
  ExpectLikeAMap(numbers);
}

TEST(MsgNumIndexTest, NumbersThatShareTheirLowBitsStillWork) {
  // Every number a multiple of 2^21 lands on the same slot when placed by
  // value; the table must switch to scrambling and stay right.
  std::vector<std::uint32_t> numbers;
  for (std::uint32_t i = 0; i < 2000; ++i) numbers.push_back(i << 21);
  for (std::uint32_t i = 0; i < 2000; i += 7) numbers.push_back(i << 21);
  ExpectLikeAMap(numbers);
}

TEST(MsgNumIndexTest, RandomNumbersInAndAroundTheDirectRange) {
  std::mt19937 random(5);
  std::vector<std::uint32_t> numbers;
  for (int i = 0; i < 20000; ++i) numbers.push_back(random() % 5000 * 4099);
  ExpectLikeAMap(numbers);
  // Half of them fall into the plain table, half into the hash; numbers just
  // below the range wrap to huge distances and must go to the hash too.
  ExpectLikeAMap(numbers, 4099 * 1000, 4099 * 2500);
  std::vector<std::uint32_t> edges = {99, 100, 101, 199, 200, 0, 0xFFFFFFFFu, 100, 199, 200, 99};
  ExpectLikeAMap(edges, 100, 100);
}

TEST(MsgNumIndexTest, ClearForgetsEverything) {
  MsgNumIndex index;
  EXPECT_EQ(index.Add(7, 0), MsgNumIndex::kNone);
  EXPECT_EQ(index.Add(7, 1), 0u);
  index.Clear();
  EXPECT_EQ(index.Add(7, 0), MsgNumIndex::kNone);
}

}  // namespace
}  // namespace quarvel
