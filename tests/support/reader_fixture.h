// SPDX-License-Identifier: MIT
// A fixture for the tests of one configuration-file reader: every message
// the reader shows collected, a fatal stop thrown as FatalStopped, a private
// directory for the file, and the area list the reader appends to, emptied
// after each test.
#ifndef QUARVEL_TESTS_SUPPORT_READER_FIXTURE_H_
#define QUARVEL_TESTS_SUPPORT_READER_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sources/area_list.h"
#include "support/check_fixture.h"
#include "support/reader_calls.h"
#include "support/temp_dir.h"

namespace quarvel::testing {

class ReaderFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  TempDir dir_;
  AreaList list_;
  std::vector<std::string> messages_;  // shown since SetUp
};

}  // namespace quarvel::testing

#endif  // QUARVEL_TESTS_SUPPORT_READER_FIXTURE_H_
