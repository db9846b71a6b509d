// SPDX-License-Identifier: MIT
// The real JAM sample bases, written by other message-base software, that
// some tests run on. They live outside the repository: in the directory
// given by the environment variable QUARVEL_SAMPLES_DIR when it is set and
// not empty, else in the one configured at build time (the CMake cache
// variable QUARVEL_SAMPLES_DIR, by default ../shared/jam-samples beside the
// source tree). A test that needs them skips when they are absent.
#ifndef QUARVEL_TESTS_SUPPORT_SAMPLE_BASES_H_
#define QUARVEL_TESTS_SUPPORT_SAMPLE_BASES_H_

#include <gtest/gtest.h>

#include <string>

namespace quarvel::testing {

// The directory of the sample bases, without a trailing slash.
std::string SampleBasesDir();

// "" when the sample bases directory exists; else why a test that needs
// them is skipped: "sample bases not found at DIR; set QUARVEL_SAMPLES_DIR".
std::string SampleBasesMissing();

// The real bases written by Husky's tools (hpt, hptutil, sqpack, hptsqfix):
// the directory given by QUARVEL_HUSKY_SAMPLES_DIR when it is set and not
// empty, else "husky-samples" beside the JAM sample bases' directory.
std::string HuskySamplesDir();

// "" when that directory exists; else why a test that needs it is skipped.
std::string HuskySamplesMissing();

// Copies the files of the sample base `from` (a base path, the files named
// with lower-case extensions .jhr, .jdx, .jdt and .jlr, those there are)
// into `folder`, made writable there as a fix needs them; returns the base
// path of the copy.
std::string CopySampleBase(const std::string& from, const std::string& folder);

}  // namespace quarvel::testing

#define QUARVEL_SKIP_WITHOUT_HUSKY_SAMPLES()                                                  \
  if (std::string quarvel_husky_missing_ = ::quarvel::testing::HuskySamplesMissing();       \
      !quarvel_husky_missing_.empty())                                                       \
  GTEST_SKIP() << quarvel_husky_missing_

// Skips the current test (or, in SetUp, the fixture's tests) when the sample
// bases are absent, with the reason SampleBasesMissing() gives.
#define QUARVEL_SKIP_WITHOUT_SAMPLE_BASES()                                                   \
  if (std::string quarvel_samples_missing_ = ::quarvel::testing::SampleBasesMissing();      \
      !quarvel_samples_missing_.empty())                                                     \
  GTEST_SKIP() << quarvel_samples_missing_

#endif  // QUARVEL_TESTS_SUPPORT_SAMPLE_BASES_H_
