// SPDX-License-Identifier: MIT
// The Squish check on bases built byte by byte: a sound base, then one
// fault at a time, each case with the findings it must give (codes in
// order, with their severity) and the counts of the area.
#include "squish/squish_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "squish/squish_format.h"
#include "squish/squish_hash.h"
#include "squish_writer/squish_base_builder.h"
#include "support/temp_dir.h"

namespace quarvel::testing {
namespace {

// Builds Squish bases in memory, damages chosen fields, runs CheckSquishArea on them and compares
// what a collecting reporter received. A case's make function yields the files; Check writes them
// to a temporary directory and returns codes, counts, status and the full findings, which the
// parameterised test holds against the case. The standard table is used three times: on its own,
// against the deep check and against a tiny block size. The tests after the tables look at finding
// texts, the message limit, absent and cut files, and the hash function.
class CollectingReporter : public CheckReporter {
 public:
  void ScanStarted(const ScanProgress& progress) override { progress_ = &progress; }
  void Found(const Finding& finding) override { findings.push_back(finding); }
  void Progress() override { ++progressCalls; }
  std::vector<Finding> findings;
  int progressCalls = 0;

 private:
  const ScanProgress* progress_ = nullptr;
};

// The files of one area, as a case builds and damages them.
struct SquishFiles {
  Bytes sqd;
  Bytes sqi;
  // Unset means that no .SQL file is written at all, which is not a finding; an empty value would
  // write an empty file.
  std::optional<Bytes> sql;
  // Offsets as the builder placed things. Later damage to the bytes does not change them, so a
  // frame can still be found after the links to it are overwritten. The frames list holds free
  // frames too, in the order they were added.
  SquishLayout layout;
};

// The .SQL file stays unset; cases that need one fill it in afterwards.
SquishFiles Built(const SquishBaseBuilder& builder) {
  SquishFiles files;
  builder.Build(&files.sqd, &files.sqi, &files.layout);
  return files;
}

// Three messages to "All", "Test Sysop" and a third.
SquishBaseBuilder ThreeMessages() {
  SquishBaseBuilder builder;
  builder.AddMessage("All").AddMessage("Test Sysop", "A longer text\rof two lines\r").AddMessage("Third");
  return builder;
}

// The outcome of one run in a form that compares easily. The codes carry the severity as a suffix,
// so one vector comparison checks code, severity and order together.
struct Checked {
  std::vector<std::string> codes;  // "code" or "code (notice)"
  AreaCounts counts;
  Status status;
  std::vector<Finding> findings;
};

// Runs the check on real files in a directory of its own, so runs do not see each other's files.
// The findings are copied out of the reporter and stay usable after the directory object is gone.
// A messageLimit of 0 means no limit.
Checked Check(const SquishFiles& files, bool deep, std::uint32_t messageLimit = 16000,
              std::size_t blockSize = kSqdBlockSize) {
  TempDir dir;
  std::string base = dir.File("area");
  // EXPECT rather than ASSERT, because the fatal form returns without a value and cannot be used
  // in a function that returns one.
  EXPECT_TRUE(WriteBytes(base + ".SQD", files.sqd));
  EXPECT_TRUE(WriteBytes(base + ".SQI", files.sqi));
  if (files.sql) {
    EXPECT_TRUE(WriteBytes(base + ".SQL", *files.sql));
  }
  CheckOptions options;
  options.deep = deep;
  options.messageLimit = messageLimit;
  CollectingReporter reporter;
  AreaResult result = CheckSquishArea(base, options, reporter, nullptr, blockSize);
  Checked checked;
  for (const Finding& finding : reporter.findings) {
    std::string code = FindingCodeName(finding.code);
    if (finding.severity == Severity::kNotice) code += " (notice)";
    checked.codes.push_back(code);
  }
  checked.counts = result.counts;
  checked.status = result.status;
  checked.findings = reporter.findings;
  return checked;
}

// Reads through a bare pointer, so the caller must make sure that four bytes from the offset on
// lie inside the vector.
std::uint32_t Field32(const Bytes& bytes, std::size_t offset) { return DecodeFixed32(bytes.data() + offset); }

struct Case {
  const char* name;
  // A function and not ready files: each call builds and damages a fresh base, so several tests
  // can go through the same table without sharing bytes.
  std::function<SquishFiles()> make;
  // Notices are listed with their suffix but add nothing to the error count. One summary finding
  // can also stand for several errors: two wrong hashes give one code and an error count of 2.
  std::vector<std::string> codes;
  // Scanned, active, deleted, errors.
  AreaCounts counts;
  // The standard cases leave this out and so run without the deep check; the deep cases end with
  // an explicit true.
  bool deep = false;
};

// GoogleTest finds this by argument lookup and prints the name; without it a failing case would be
// shown as a dump of the struct's bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class SquishCheckTest : public ::testing::TestWithParam<Case> {};

TEST_P(SquishCheckTest, FindsWhatTheCaseHolds) {
  const Case& c = GetParam();
  // Non-fatal comparisons follow, so one run shows a wrong code list and wrong counts together.
  // Even a badly damaged base must leave the status ok: damage is reported as findings, not as a
  // failed run.
  Checked checked = Check(c.make(), c.deep);
  EXPECT_TRUE(checked.status.ok()) << checked.status.message();
  EXPECT_EQ(checked.codes, c.codes);
  EXPECT_EQ(checked.counts.scanned, c.counts.scanned);
  EXPECT_EQ(checked.counts.active, c.counts.active);
  EXPECT_EQ(checked.counts.deleted, c.counts.deleted);
  EXPECT_EQ(checked.counts.errors, c.counts.errors);
  for (const Finding& finding : checked.findings) EXPECT_FALSE(finding.lines.empty());
}

// Shorthands for the damage of one field.
SquishFiles WithBase32(SquishBaseBuilder builder, std::size_t field, std::uint32_t value) {
  SquishFiles files = Built(builder);
  PutFixed32At(files.sqd, field, value);
  return files;
}

// The frame number is zero-based and counts free frames. In the base of WithFreeFrames, frames 0
// and 2 are messages, 1 and 3 are free.
SquishFiles WithFrame32(SquishBaseBuilder builder, std::size_t frame, std::size_t field, std::uint32_t value) {
  SquishFiles files = Built(builder);
  PutFixed32At(files.sqd, files.layout.frames[frame] + field, value);
  return files;
}

// The record number is zero-based as well, so record 1 belongs to the second message.
SquishFiles WithIndex32(SquishBaseBuilder builder, std::size_t record, std::size_t field, std::uint32_t value) {
  SquishFiles files = Built(builder);
  PutFixed32At(files.sqi, record * kSquishIndexRecordSize + field, value);
  return files;
}

// Two messages and two free frames between and after them.
SquishBaseBuilder WithFreeFrames() {
  SquishBaseBuilder builder;
  builder.AddMessage("All").AddFree(100).AddMessage("Sysop").AddFree(40);
  return builder;
}

// Must stay above the tables: objects of one source file are initialised in the order of their
// definition, and the table entries copy this string.
const std::string kSquishHeader = "squish-bad-base-header";

const Case kStandardCases[] = {
    {"SoundBaseIsClean", [] { return Built(ThreeMessages()); }, {}, {3, 3, 0, 0}},
    {"EmptyBaseIsClean", [] { return Built(SquishBaseBuilder()); }, {}, {0, 0, 0, 0}},
    {"ChainOfOneFrameIsClean", [] { return Built(SquishBaseBuilder().AddMessage()); }, {}, {1, 1, 0, 0}},
    {"FreeFramesAreDeletedHeaders", [] { return Built(WithFreeFrames()); }, {}, {4, 2, 2, 0}},
    {"FrameEndingExactlyAtEndFramePasses",
     [] {
       // The builder's end_frame is the end of the last frame; one frame
       // with slack ends there too.
       SquishFrameParts frame;
       frame.slack = 7;
       return Built(SquishBaseBuilder().AddMessage().Add(frame));
     },
     {},
     {2, 2, 0, 0}},
    {"FrameOneByteLongerThanEndFrameFails",
     [] {
       // The second frame is the last one, so a single byte more carries its end past end_frame.
       // The walk goes on all the same and both messages are counted.
       SquishFiles files = Built(SquishBaseBuilder().AddMessage().AddMessage());
       std::size_t at = files.layout.frames[1] + kFrameLengthOffset;
       PutFixed32At(files.sqd, at, Field32(files.sqd, at) + 1);
       return files;
     },
     {"squish-frame-lengths"},
     {2, 2, 0, 1}},
    {"FrameRunningIntoTheNextFails",
     [] {
       // Here the extra byte stays below end_frame but reaches into the header of the frame that
       // follows.
       SquishFiles files = Built(ThreeMessages());
       std::size_t at = files.layout.frames[0] + kFrameLengthOffset;
       PutFixed32At(files.sqd, at, Field32(files.sqd, at) + 1);
       return files;
     },
     {"squish-frame-lengths"},
     {3, 3, 0, 1}},
    {"MsgLengthAboveFrameLength",
     [] {
       SquishFiles files = Built(ThreeMessages());
       std::size_t frame = files.layout.frames[1];
       // One more than the frame has room for. The frame's own length is unchanged, so only the
       // relation between the two lengths is broken.
       PutFixed32At(files.sqd, frame + kFrameMsgLengthOffset, Field32(files.sqd, frame + kFrameLengthOffset) + 1);
       return files;
     },
     {"squish-frame-lengths"},
     {3, 3, 0, 1}},
    {"ControlLengthAboveMsgLength",
     [] {
       SquishFiles files = Built(ThreeMessages());
       std::size_t frame = files.layout.frames[1];
       // The message holds the XMSG header, then the control information, then the text. The
       // control information may therefore take at most msg_length less the XMSG size, and this
       // value is one above that.
       PutFixed32At(files.sqd, frame + kFrameClenOffset,
                    Field32(files.sqd, frame + kFrameMsgLengthOffset) - static_cast<std::uint32_t>(kXmsgSize) + 1);
       return files;
     },
     {"squish-frame-lengths"},
     {3, 3, 0, 1}},
    {"ControlFillingTheWholeMessagePasses",
     [] {
       SquishFrameParts frame;
       // With no text, the control information ends exactly where the message ends: the upper
       // limit itself, which must pass.
       frame.text = "";
       return Built(SquishBaseBuilder().Add(frame));
     },
     {},
     {1, 1, 0, 0}},
    {"LenBelow256", [] { return WithBase32(ThreeMessages(), kBaseLenOffset, 255); }, {kSquishHeader}, {3, 3, 0, 1}},
    {"Len1024AndUpAndTheFramesBelowIt",
     [] { return WithBase32(ThreeMessages(), kBaseLenOffset, 1024); },
     {kSquishHeader, "squish-frame-outside", "squish-count-mismatch"},
     {0, 0, 0, 3}},
    {"FrameHeaderSizeBelow28StopsTheArea",
     [] {
       SquishFiles files = Built(ThreeMessages());
       // One below the 28 bytes of a frame header. Unlike the other header faults this ends the
       // check at once, so not even a count mismatch follows.
       PutFixed16At(files.sqd, kBaseSzSqhdrOffset, 27);
       return files;
     },
     {kSquishHeader},
     {0, 0, 0, 1}},
    {"NumMsgNotHighMsg",
     [] { return WithBase32(ThreeMessages(), kBaseHighMsgOffset, 4); },
     {kSquishHeader},
     {3, 3, 0, 1}},
    {"BeginFrameBeyondEndFrame",
     [] { return WithBase32(ThreeMessages(), kBaseBeginFrameOffset, 0x7FFFFFFF); },
     {kSquishHeader, "squish-count-mismatch"},
     {0, 0, 0, 2}},
    {"EndFrameBeyondTheFile",
     [] {
       SquishFiles files = Built(ThreeMessages());
       // One byte past the real end of the file. It is a header error only, since all three frames
       // are still there to be walked.
       PutFixed32At(files.sqd, kBaseEndFrameOffset, static_cast<std::uint32_t>(files.sqd.size()) + 1);
       return files;
     },
     {kSquishHeader},
     {3, 3, 0, 1}},
    {"FileShorterThanTheBaseHeader",
     [] {
       SquishFiles files = Built(ThreeMessages());
       // Too short for the base header to be read, so the check stops with this one finding and
       // all counts at 0.
       Truncate(files.sqd, kSquishBaseSize - 1);
       return files;
     },
     {kSquishHeader},
     {0, 0, 0, 1}},
    {"BadFrameIdStopsTheWalk",
     [] { return WithFrame32(ThreeMessages(), 1, kFrameIdOffset, 0xAFAEBB53); },
     {"squish-bad-frame-id", "squish-count-mismatch"},
     {1, 1, 0, 2}},
    {"LinkBelowLen",
     [] { return WithFrame32(ThreeMessages(), 0, kFrameNextOffset, 100); },
     {"squish-frame-outside", "squish-count-mismatch"},
     {1, 1, 0, 2}},
    {"LinkAtEndFrame",
     [] {
       SquishFiles files = Built(ThreeMessages());
       // A frame has to start below end_frame, so a link equal to it is already outside. The third
       // message is lost, leaving 2 of 3.
       PutFixed32At(files.sqd, files.layout.frames[1] + kFrameNextOffset, Field32(files.sqd, kBaseEndFrameOffset));
       return files;
     },
     {"squish-frame-outside", "squish-count-mismatch"},
     {2, 2, 0, 2}},
    {"FrameHeaderCutByTheEndOfTheFile",
     [] {
       SquishFiles files = Built(ThreeMessages());
       Truncate(files.sqd, files.layout.frames[2] + 10);
       // Moving end_frame to the new file size keeps the header rule satisfied. What remains is a
       // third frame with only 10 bytes of its header in the file.
       PutFixed32At(files.sqd, kBaseEndFrameOffset, static_cast<std::uint32_t>(files.sqd.size()));
       return files;
     },
     {"squish-frame-outside", "squish-count-mismatch"},
     {2, 2, 0, 2}},
    {"PrevLinkNotTheFrameBefore",
     [] { return WithFrame32(ThreeMessages(), 2, kFramePrevOffset, 256); },
     {"squish-prev-link"},
     {3, 3, 0, 1}},
    {"FirstFrameWithAPrevLink",
     [] { return WithFrame32(ThreeMessages(), 0, kFramePrevOffset, 4); },
     {"squish-prev-link"},
     {3, 3, 0, 1}},
    {"FreeFrameInTheMessageChain",
     [] {
       SquishFiles files = Built(ThreeMessages());
       // The type is wrong, yet the frame is reached through the message chain and so counts as
       // active, not deleted. The walk continues to the third message.
       PutFixed16At(files.sqd, files.layout.frames[1] + kFrameTypeOffset, kFrameFree);
       return files;
     },
     {"squish-frame-type"},
     {3, 3, 0, 1}},
    {"LzssFrameInTheMessageChain",
     [] {
       SquishFiles files = Built(ThreeMessages());
       PutFixed16At(files.sqd, files.layout.frames[1] + kFrameTypeOffset, kFrameLzss);
       return files;
     },
     {"squish-frame-type"},
     {3, 3, 0, 1}},
    {"FrameBeingUpdatedIsANotice",
     [] {
       SquishFiles files = Built(ThreeMessages());
       // An update in progress is a passing state, so it is a notice and the error count stays 0.
       PutFixed16At(files.sqd, files.layout.frames[2] + kFrameTypeOffset, kFrameUpdating);
       return files;
     },
     {"squish-frame-being-updated (notice)"},
     {3, 3, 0, 0}},
    {"ChainLoopingBack",
     [] {
       SquishFiles files = Built(ThreeMessages());
       // The third frame can no longer be reached, hence the count mismatch beside the loop.
       PutFixed32At(files.sqd, files.layout.frames[1] + kFrameNextOffset, files.layout.frames[0]);
       return files;
     },
     {"squish-chain-loop", "squish-count-mismatch"},
     {2, 2, 0, 2}},
    {"FrameLinkingToItself",
     [] {
       SquishFiles files = Built(ThreeMessages());
       // The shortest possible loop: the first frame is counted once and its link is refused.
       PutFixed32At(files.sqd, files.layout.frames[0] + kFrameNextOffset, files.layout.frames[0]);
       return files;
     },
     {"squish-chain-loop", "squish-count-mismatch"},
     {1, 1, 0, 2}},
    {"ChainGoingBackAndLoopingForward",
     [] {
       // 1 -> 3 -> 2 -> 3: the loop leads to a frame after the one it leaves.
       SquishFiles files = Built(ThreeMessages());
       const std::vector<std::uint32_t>& f = files.layout.frames;
       // The prev links are rewritten to match the new path, so no prev-link finding mixes in. All
       // three frames are reached before the loop closes, which is why there is no count mismatch.
       // Index records 1 and 2 still hold the old order, and each gives a mismatch.
       PutFixed32At(files.sqd, f[0] + kFrameNextOffset, f[2]);
       PutFixed32At(files.sqd, f[2] + kFrameNextOffset, f[1]);
       PutFixed32At(files.sqd, f[2] + kFramePrevOffset, f[0]);
       PutFixed32At(files.sqd, f[1] + kFrameNextOffset, f[2]);
       PutFixed32At(files.sqd, f[1] + kFramePrevOffset, f[2]);
       return files;
     },
     {"squish-last-frame", "squish-chain-loop", "squish-index-mismatch", "squish-index-mismatch"},
     {3, 3, 0, 4}},
    {"ChainOutOfOrderIsSound",
     [] {
       // 1 -> 3 -> 2, as a writer that reused a frame leaves it.
       SquishFiles files = Built(ThreeMessages());
       const std::vector<std::uint32_t>& f = files.layout.frames;
       PutFixed32At(files.sqd, f[0] + kFrameNextOffset, f[2]);
       PutFixed32At(files.sqd, f[2] + kFrameNextOffset, f[1]);
       PutFixed32At(files.sqd, f[2] + kFramePrevOffset, f[0]);
       // Unlike the case above, the chain ends here with a 0 link, and last_frame and both index
       // records follow the new order. Frames need not lie in the file in the order of the chain.
       PutFixed32At(files.sqd, f[1] + kFrameNextOffset, 0);
       PutFixed32At(files.sqd, f[1] + kFramePrevOffset, f[2]);
       PutFixed32At(files.sqd, kBaseLastFrameOffset, f[1]);
       PutFixed32At(files.sqi, kSquishIndexRecordSize + kIndexOfsOffset, f[2]);
       PutFixed32At(files.sqi, 2 * kSquishIndexRecordSize + kIndexOfsOffset, f[1]);
       return files;
     },
     {},
     {3, 3, 0, 0}},
    {"LastFrameIsNotTheChainsEnd",
     [] {
       SquishFiles files = Built(ThreeMessages());
       PutFixed32At(files.sqd, kBaseLastFrameOffset, files.layout.frames[1]);
       return files;
     },
     {"squish-last-frame"},
     {3, 3, 0, 1}},
    {"LastFrameLinkingToTheEndOfTheFile",
     [] {
       // What hptutil pack leaves: the last frame's next_frame is end_frame.
       SquishFiles files = Built(ThreeMessages());
       // All three messages are found, so this gives the last-frame finding alone. The same link
       // on the second frame, in LinkAtEndFrame, counts as an outside frame and loses a message.
       PutFixed32At(files.sqd, files.layout.frames[2] + kFrameNextOffset, Field32(files.sqd, kBaseEndFrameOffset));
       return files;
     },
     {"squish-last-frame"},
     {3, 3, 0, 1}},
    {"EmptyChainWithALastFrame",
     [] { return WithBase32(SquishBaseBuilder(), kBaseLastFrameOffset, 256); },  // = end_frame
     {"squish-last-frame"},
     {0, 0, 0, 1}},
    {"NumMsgAboveTheChain",
     [] {
       SquishFiles files = Built(ThreeMessages());
       // high_msg is raised together with num_msg, since a difference between them would be a
       // header error. The 4 then disagrees with both the chain and the index, which hold 3 each.
       PutFixed32At(files.sqd, kBaseNumMsgOffset, 4);
       PutFixed32At(files.sqd, kBaseHighMsgOffset, 4);
       return files;
     },
     {"squish-count-mismatch", "squish-index-count"},
     {3, 3, 0, 2}},
    {"FreeFrameOfTypeZero",
     [] {
       SquishFiles files = Built(WithFreeFrames());
       // Free frames must carry the free type. The walk of the free chain ends at this one without
       // counting it, so one deleted header is left of two.
       PutFixed16At(files.sqd, files.layout.freeFrames[1] + kFrameTypeOffset, kFrameNormal);
       return files;
     },
     {"squish-free-chain"},
     {3, 2, 1, 1}},
    {"FreeFrameWithAWrongPrevLink",
     [] { return WithFrame32(WithFreeFrames(), 3, kFramePrevOffset, 0); },
     {"squish-free-chain"},
     {4, 2, 2, 1}},
    {"FreeChainLooping",
     [] {
       SquishFiles files = Built(WithFreeFrames());
       // Both free frames are counted before the link back to the first is met.
       PutFixed32At(files.sqd, files.layout.freeFrames[1] + kFrameNextOffset, files.layout.freeFrames[0]);
       return files;
     },
     {"squish-free-chain"},
     {4, 2, 2, 1}},
    {"FreeChainRunningIntoTheMessages",
     [] {
       SquishFiles files = Built(WithFreeFrames());
       // The second message already belongs to the message chain. It is not counted again as
       // deleted: the counts stay at 2 active and 2 deleted.
       PutFixed32At(files.sqd, files.layout.freeFrames[1] + kFrameNextOffset, files.layout.messages[1]);
       return files;
     },
     {"squish-free-chain"},
     {4, 2, 2, 1}},
    {"FreeChainEndingBeforeLastFreeFrame",
     [] {
       SquishFiles files = Built(WithFreeFrames());
       // The chain itself is whole and both frames are counted; only the header's last_free_frame
       // names the first instead of the second.
       PutFixed32At(files.sqd, kBaseLastFreeOffset, files.layout.freeFrames[0]);
       return files;
     },
     {"squish-free-chain"},
     {4, 2, 2, 1}},
    {"EmptyFreeChainWithALastFreeFrame",
     [] { return WithBase32(ThreeMessages(), kBaseLastFreeOffset, 256); },
     {"squish-free-chain"},
     {3, 3, 0, 1}},
    {"FreeChainLinkOutside",
     [] { return WithFrame32(WithFreeFrames(), 1, kFrameNextOffset, 12); },
     {"squish-free-chain"},
     {3, 2, 1, 1}},
    {"BlankIndexRecordsPastTheMessagesAreANotice",
     [] { return Built(ThreeMessages().BlankIndexRecords(64)); },
     {"squish-index-blank (notice)"},
     {3, 3, 0, 0}},
    {"IndexRecordBeyondNumMsg",
     [] {
       SquishFiles files = Built(ThreeMessages());
       // What smapi leaves when it gives up on a write: a record of a UMSGID
       // it took, and no message.
       AppendFixed32(files.sqi, 0);
       AppendFixed32(files.sqi, 4);
       AppendFixed32(files.sqi, kBlankHash);
       PutFixed32At(files.sqd, kBaseUidOffset, 5);
       return files;
     },
     {"squish-index-count"},
     {3, 3, 0, 1}},
    {"IndexShorterThanNumMsg",
     [] {
       SquishFiles files = Built(ThreeMessages());
       // Leaves two whole records against a num_msg of 3.
       Truncate(files.sqi, 2 * kSquishIndexRecordSize);
       return files;
     },
     {"squish-index-count"},
     {3, 3, 0, 1}},
    {"IndexEndingInAPartialRecordIsANotice",
     [] {
       SquishFiles files = Built(ThreeMessages());
       files.sqi.push_back(0);
       return files;
     },
     {"index-length (notice)"},
     {3, 3, 0, 0}},
    {"IndexRecordPointingElsewhere",
     [] { return WithIndex32(ThreeMessages(), 1, kIndexOfsOffset, 256); },
     {"squish-index-mismatch"},
     {3, 3, 0, 1}},
    {"BlankIndexRecordAmongTheMessages",
     [] {
       SquishFiles files = Built(ThreeMessages());
       // One blanked record breaks three rules: ofs 0 is not the second frame, the blank UMSGID is
       // not below uid, and the UMSGID of the next record does not rise above it.
       PutFixed32At(files.sqi, kSquishIndexRecordSize + kIndexOfsOffset, 0);
       PutFixed32At(files.sqi, kSquishIndexRecordSize + kIndexUmsgidOffset, kBlankUmsgid);
       PutFixed32At(files.sqi, kSquishIndexRecordSize + kIndexHashOffset, kBlankHash);
       return files;
     },
     {"squish-index-mismatch", "squish-umsgid-above-uid", "squish-umsgid-order"},
     {3, 3, 0, 3}},
    {"UmsgidsNotAscending",
     [] { return WithIndex32(ThreeMessages(), 2, kIndexUmsgidOffset, 2); },
     {"squish-umsgid-order"},
     {3, 3, 0, 1}},
    {"UmsgidAtUid",
     [] { return WithIndex32(ThreeMessages(), 2, kIndexUmsgidOffset, 4); },
     {"squish-umsgid-above-uid"},
     {3, 3, 0, 1}},
    {"UmsgidJustBelowUidPasses",
     [] {
       SquishFiles files = Built(ThreeMessages());
       // A gap from 2 to 9 is allowed: the numbers have to rise, not follow one another.
       PutFixed32At(files.sqi, 2 * kSquishIndexRecordSize + kIndexUmsgidOffset, 9);
       PutFixed32At(files.sqd, kBaseUidOffset, 10);
       return files;
     },
     {},
     {3, 3, 0, 0}},
    {"LastreadsBelowUidPass",
     [] {
       SquishFiles files = Built(ThreeMessages());
       // 0 and 3 mark both ends of the allowed range with uid at 4. Each entry stands alone, so
       // they need not be in order.
       files.sql = EncodeSquishLastreads({0, 3, 1});
       return files;
     },
     {},
     {3, 3, 0, 0}},
    {"LastreadAtUidIsANotice",
     [] {
       SquishFiles files = Built(ThreeMessages());
       // 4 equals uid and is the first value above the allowed range; the 3 beside it passes.
       files.sql = EncodeSquishLastreads({3, 4});
       return files;
     },
     {"squish-lastread-above-uid (notice)"},
     {3, 3, 0, 0}},
    {"LastreadFileOfAPartialUmsgidIsANotice",
     [] {
       SquishFiles files = Built(ThreeMessages());
       files.sql = EncodeSquishLastreads({1});
       // One whole UMSGID of four bytes and a single byte over.
       files.sql->push_back(0);
       return files;
     },
     {"squish-lastread-length (notice)"},
     {3, 3, 0, 0}},
};

// The names become part of the test names, so they have to be unique within a table and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Standard, SquishCheckTest, ::testing::ValuesIn(kStandardCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The hash the index holds for the recipient `to`, read bit clear.
SquishFiles WithHashes(SquishBaseBuilder builder, const std::vector<std::uint32_t>& hashes) {
  SquishFiles files = Built(builder);
  for (std::size_t i = 0; i < hashes.size(); ++i) {
    PutFixed32At(files.sqi, i * kSquishIndexRecordSize + kIndexHashOffset, hashes[i]);
  }
  return files;
}

// Leaving umsgid unset lets the builder choose; a given 0 is a real value stored in the frame,
// which some cases below depend on.
SquishFrameParts Message(std::string to, std::uint32_t attr, std::optional<std::uint32_t> umsgid) {
  SquishFrameParts frame;
  frame.to = std::move(to);
  frame.attr = attr;
  frame.umsgid = umsgid;
  return frame;
}

// XMSG.umsgid of message `frame` set to `value`, the index left as it is.
SquishFiles WithFrameUmsgid(SquishBaseBuilder builder, std::size_t frame, std::uint32_t value) {
  SquishFiles files = Built(builder);
  // The field lies in the XMSG header, which starts right behind the frame header, hence the sum
  // of two offsets.
  PutFixed32At(files.sqd, files.layout.frames[frame] + kFrameHeaderSize + kXmsgUmsgidOffset, value);
  return files;
}

const Case kDeepCases[] = {
    {"SoundBaseIsCleanDeep", [] { return Built(ThreeMessages()); }, {}, {3, 3, 0, 0}, true},
    {"SoundBaseWithFreeFramesIsCleanDeep", [] { return Built(WithFreeFrames()); }, {}, {4, 2, 2, 0}, true},
    {"EmptyBaseIsCleanDeep", [] { return Built(SquishBaseBuilder()); }, {}, {0, 0, 0, 0}, true},
    {"ReadBitOfTheHashIsNoFault",
     [] {
       SquishFiles files = Built(ThreeMessages());
       std::size_t at = kSquishIndexRecordSize + kIndexHashOffset;
       PutFixed32At(files.sqi, at, Field32(files.sqi, at) | kIndexHashReadBit);
       return files;
     },
     {},
     {3, 3, 0, 0},
     true},
    {"OneWrongHashIsOneError",
     [] { return WithIndex32(ThreeMessages(), 1, kIndexHashOffset, 0x1234); },
     {"squish-hash-mismatch"},
     {3, 3, 0, 1},
     true},
    {"TwoWrongHashesAreTwoErrorsInOneSummary",
     [] {
       // Records 0 and 2 are wrong and record 1 is right. They share one finding, but each adds an
       // error.
       SquishFiles files = WithIndex32(ThreeMessages(), 0, kIndexHashOffset, 0x1234);
       PutFixed32At(files.sqi, 2 * kSquishIndexRecordSize + kIndexHashOffset, 0x1234);
       return files;
     },
     {"squish-hash-mismatch"},
     {3, 3, 0, 2},
     true},
    {"EveryHashZeroIsTheWritersHabit",
     [] { return WithHashes(ThreeMessages(), {0, 0, 0}); },
     {"squish-hash-mismatch (notice)"},
     {3, 3, 0, 0},
     true},
    {"EveryHashOneValueIsTheWritersHabit",
     [] { return WithHashes(ThreeMessages(), {0x55, 0x80000055, 0x55}); },
     {"squish-hash-mismatch (notice)"},
     {3, 3, 0, 0},
     true},
    {"OneValueWithOneRightRecordIsNoHabit",
     [] {
       // "All" hashes to 682Ch: the first record is right.
       return WithHashes(ThreeMessages(), {0x682C, 0x682C, 0x682C});
     },
     {"squish-hash-mismatch"},
     {3, 3, 0, 2},
     true},
    {"SingleRecordHashZeroIsTheHabit",
     [] { return WithHashes(SquishBaseBuilder().AddMessage("Sysop"), {0}); },
     {"squish-hash-mismatch (notice)"},
     {1, 1, 0, 0},
     true},
    {"SingleRecordWrongHashIsAnError",
     [] { return WithHashes(SquishBaseBuilder().AddMessage("Sysop"), {0x77}); },
     {"squish-hash-mismatch"},
     {1, 1, 0, 1},
     true},
    {"HighBytesHashedAsSignedCharsAreRight",
     [] {
       // "J\x94rg Gr\x81n": 3896FBFEh with unsigned chars, 3896DBFEh with signed.
       return WithHashes(SquishBaseBuilder().AddMessage("J\x94rg Gr\x81n").AddMessage("J\x94rg Gr\x81n"),
                         {0x3896FBFE, 0x3896DBFE});
     },
     {},
     {2, 2, 0, 0},
     true},
    {"HighBytesWithNeitherHashAreWrong",
     [] {
       // The first value differs from both accepted hashes. The second record is right, so the
       // habit rule does not apply and one error remains.
       return WithHashes(SquishBaseBuilder().AddMessage("J\x94rg Gr\x81n").AddMessage("All"), {0x3896EBFE, 0x682C});
     },
     {"squish-hash-mismatch"},
     {2, 2, 0, 1},
     true},
    {"FrameUmsgidNotTheIndexOnes",
     [] { return WithFrameUmsgid(ThreeMessages(), 1, 7); },
     {"squish-umsgid-mismatch"},
     {3, 3, 0, 1},
     true},
    {"FrameUmsgidZeroWithoutMsguidIsNotCompared",
     [] {
       SquishBaseBuilder builder;
       builder.AddMessage().Add(Message("All", 0, 0)).AddMessage();
       SquishFiles files = Built(builder);
       // The index gets UMSGID 2, which keeps the records rising and differs from the frame's 0.
       // No finding then shows that the comparison was skipped.
       PutFixed32At(files.sqi, kSquishIndexRecordSize + kIndexUmsgidOffset, 2);
       return files;
     },
     {},
     {3, 3, 0, 0},
     true},
    {"FrameUmsgidZeroWithMsguidIsCompared",
     [] {
       SquishBaseBuilder builder;
       // The same base as above except for kMsgUid in the attributes: with that bit the 0 counts
       // as a stated UMSGID and is compared with the index's 2.
       builder.AddMessage().Add(Message("All", kMsgUid, 0)).AddMessage();
       SquishFiles files = Built(builder);
       PutFixed32At(files.sqi, kSquishIndexRecordSize + kIndexUmsgidOffset, 2);
       return files;
     },
     {"squish-umsgid-mismatch"},
     {3, 3, 0, 1},
     true},
    {"FrameUmsgidWithoutMsguidIsCompared",
     [] {
       // What hptsqfix leaves: every attribute cleared, the old UMSGIDs kept.
       SquishBaseBuilder builder;
       builder.AddMessage().Add(Message("All", 0, 9)).AddMessage();
       SquishFiles files = Built(builder);
       PutFixed32At(files.sqi, kSquishIndexRecordSize + kIndexUmsgidOffset, 2);
       // uid goes to 10 to stay above the 9 in the frame, leaving 9 against 2 as the only fault.
       PutFixed32At(files.sqd, kBaseUidOffset, 10);
       return files;
     },
     {"squish-umsgid-mismatch"},
     {3, 3, 0, 1},
     true},
    {"ControlInformationStartingWithText",
     [] {
       SquishFrameParts frame;
       // Control lines begin with the byte 01h, which is missing here.
       frame.control = "MSGID: 2:5020/999 1";
       return Built(SquishBaseBuilder().AddMessage().Add(frame));
     },
     {"squish-control-info"},
     {2, 2, 0, 1},
     true},
    {"ControlInformationEndedByANulOrNotAtAll",
     [] {
       SquishFrameParts ended;
       // Three forms that pass: ended by zero bytes, nothing but zero bytes, and ended by a
       // carriage return. The length is given because the text should keep a zero byte: the 28
       // takes in the literal's own terminator, and one more is appended.
       ended.control = std::string("\x01MSGID: 2:5020/999 1\x01PID: x", 28) + std::string(1, '\0');
       SquishFrameParts empty;
       empty.control = std::string(4, '\0');
       SquishFrameParts withCr;
       withCr.control = "\x01MSGID: 2:5020/999 1\r";
       return Built(SquishBaseBuilder().Add(ended).Add(empty).Add(withCr).AddMessage());
     },
     {},
     {4, 4, 0, 0},
     true},
    {"FrameOfNoChainIsANotice",
     [] {
       // The free frame is unlinked: free_frame and last_free_frame are 0.
       SquishFiles files = Built(WithFreeFrames());
       // free_frame now skips to the second free frame, whose prev link is cleared to suit a first
       // frame. last_free_frame still names it, so the free chain is sound, and the first free
       // frame is in no chain. That is a notice, with one deleted header left.
       PutFixed32At(files.sqd, kBaseFreeFrameOffset, files.layout.freeFrames[1]);
       PutFixed32At(files.sqd, files.layout.freeFrames[1] + kFramePrevOffset, 0);
       return files;
     },
     {"squish-unreached-frames (notice)"},
     {3, 2, 1, 0},
     true},
};

INSTANTIATE_TEST_SUITE_P(Deep, SquishCheckTest, ::testing::ValuesIn(kDeepCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The deep check adds findings after the standard ones and changes none of
// them: every standard case gives the same findings first with it.
TEST(SquishCheckDeepTest, StandardFindingsAreTheSameWithTheDeepCheck) {
  for (const Case& c : kStandardCases) {
    SCOPED_TRACE(c.name);
    SquishFiles files = c.make();
    Checked standard = Check(files, false);
    Checked deep = Check(files, true);
    // Fatal, because the range taken below would run past the end of a shorter list. The error
    // counts are not compared, as deep findings may add to them.
    ASSERT_GE(deep.codes.size(), standard.codes.size());
    EXPECT_EQ(std::vector<std::string>(deep.codes.begin(), deep.codes.begin() + standard.codes.size()),
              standard.codes);
    EXPECT_EQ(deep.counts.scanned, standard.counts.scanned);
    EXPECT_EQ(deep.counts.active, standard.counts.active);
  }
}

TEST(SquishCheckDeepTest, UnreachedFramesCountTheIdsOfLostMessages) {
  SquishFiles files = Built(ThreeMessages().AddMessage("Lost").AddMessage("Fifth"));
  // Message 2 and 3 are unlinked from the chain: 1 -> 4 -> 5.
  const std::vector<std::uint32_t>& frames = files.layout.frames;
  // Both directions are relinked, so the chain is sound in itself and misses the two frames in the
  // middle.
  PutFixed32At(files.sqd, frames[0] + kFrameNextOffset, frames[3]);
  PutFixed32At(files.sqd, frames[3] + kFramePrevOffset, frames[0]);
  Checked checked = Check(files, true);
  ASSERT_FALSE(checked.findings.empty());
  // The last finding is the one wanted: the missing messages also raise findings of the standard
  // check, and those come first.
  const Finding& last = checked.findings.back();
  EXPECT_EQ(last.code, FindingCode::kSquishUnreachedFrames);
  std::uint64_t bytes = 0;
  std::uint64_t ids = 0;
  std::uint64_t at = 0;
  // The values are looked up by name, so their order does not matter. One that is absent stays 0
  // and fails the comparison, as the expected numbers are not 0.
  for (const FindingValue& value : last.values) {
    if (std::string(value.name) == "bytes") bytes = value.value;
    if (std::string(value.name) == "frameIds") ids = value.value;
    if (std::string(value.name) == "at") at = value.value;
  }
  // The lost frames lie side by side, so they form one stretch from the start of the second frame
  // to the start of the fourth, with two frame ids in it.
  EXPECT_EQ(bytes, frames[3] - frames[1]);
  EXPECT_EQ(at, frames[1]);
  EXPECT_EQ(ids, 2u);
}

// The index and the chain are compared record by record; a frame moved
// elsewhere shows as the one record that no longer points at it.
TEST(SquishCheckTest, IndexMismatchNamesTheRecordAndTheFrame) {
  SquishFiles files = WithIndex32(ThreeMessages(), 2, kIndexOfsOffset, 999);
  Checked checked = Check(files, false);
  ASSERT_EQ(checked.findings.size(), 1u);
  const Finding& finding = checked.findings[0];
  EXPECT_EQ(finding.code, FindingCode::kSquishIndexMismatch);
  // Records are counted from 0 and messages from 1, so record 2 is message #3. The finding's
  // offset is that of the frame the chain reached, not the 999 from the index.
  EXPECT_EQ(finding.msgNum, 3u);
  EXPECT_EQ(finding.offset, files.layout.frames[2]);
  EXPECT_EQ(finding.lines, (std::vector<std::string>{
                               "Index record 2 (message #3) has ofs 999,",
                               "but the frame of message #3 is at offset " + std::to_string(files.layout.frames[2]) +
                                   "!"}));
}

TEST(SquishCheckTest, CountMismatchReadsAsTheJamOne) {
  SquishFiles files = WithFrame32(ThreeMessages(), 1, kFrameIdOffset, 0);
  Checked checked = Check(files, false);
  ASSERT_EQ(checked.findings.size(), 2u);
  // The finding before this one is the bad frame id that stopped the walk after one message.
  EXPECT_EQ(checked.findings[1].lines,
            (std::vector<std::string>{"Expected messages (SQD.num_msg): 3", "Found messages   : 1"}));
}

TEST(SquishCheckTest, MessageLimitIsAFatalStopAtTheFrameOneTooMany) {
  SquishFiles files = Built(ThreeMessages());
  // Three messages fit a limit of 3. With 2 the run fails at the third, and the counts keep the
  // two already seen.
  Checked atLimit = Check(files, false, 3);
  EXPECT_TRUE(atLimit.status.ok());
  Checked above = Check(files, false, 2);
  EXPECT_FALSE(above.status.ok());
  EXPECT_EQ(above.status.message(), "Cannot handle areas with more than 2 messages!");
  EXPECT_EQ(above.counts.active, 2u);
  Checked unlimited = Check(files, false, 0);
  EXPECT_TRUE(unlimited.status.ok());
}

// The block size decides what is read, never what is found: blocks of a
// single frame header, grown where the base header needs more, give the
// same findings as blocks of many frames.
TEST(SquishCheckTest, BlockSizeChangesNothingFound) {
  SquishBaseBuilder builder = WithFreeFrames();
  // The 5000-byte text makes a frame far longer than the narrow block, so the walk has to get from
  // one header to the next across many blocks.
  builder.AddMessage("Long", std::string(5000, 'x')).AddMessage("After");
  for (const Case& c : kStandardCases) {
    SCOPED_TRACE(c.name);
    SquishFiles files = c.make();
    for (bool deep : {false, true}) {
      Checked wide = Check(files, deep);
      // 16000 is the default limit, spelled out only to reach the block size behind it. A block
      // then holds one frame header, less than the base header needs.
      Checked narrow = Check(files, deep, 16000, kFrameHeaderSize);
      EXPECT_EQ(narrow.codes, wide.codes);
      EXPECT_EQ(narrow.counts.scanned, wide.counts.scanned);
    }
  }
  Checked wide = Check(Built(builder), true);
  Checked narrow = Check(Built(builder), true, 16000, kFrameHeaderSize);
  // Pins the result itself, so that two runs sharing the same wrong findings would not pass as
  // equal.
  EXPECT_EQ(wide.codes, std::vector<std::string>{});
  EXPECT_EQ(narrow.codes, wide.codes);
}

TEST(SquishCheckTest, MissingFilesAreNoticesAsForJam) {
  TempDir dir;
  CollectingReporter reporter;
  // Neither file exists, but only the data file is named: the check ends there and does not go on
  // to the index.
  AreaResult result = CheckSquishArea(dir.File("none"), CheckOptions(), reporter);
  ASSERT_EQ(reporter.findings.size(), 1u);
  EXPECT_EQ(reporter.findings[0].code, FindingCode::kCannotOpen);
  EXPECT_EQ(reporter.findings[0].lines, std::vector<std::string>{"Can't open " + dir.File("none") + ".SQD!"});
  EXPECT_EQ(result.counts.errors, 0u);

  // The data file is now found although its extension is in small letters, so the missing index
  // becomes the single finding. The header bytes give none, as the check ends before judging them.
  ASSERT_TRUE(WriteBytes(dir.File("only.sqd"), Bytes(256, 0)));
  CollectingReporter second;
  result = CheckSquishArea(dir.File("only"), CheckOptions(), second);
  ASSERT_EQ(second.findings.size(), 1u);
  EXPECT_EQ(second.findings[0].lines, std::vector<std::string>{"Can't open " + dir.File("only") + ".SQI?!"});
  EXPECT_EQ(result.sqdName, dir.File("only.sqd"));  // as found on disk
}

// Every length of a real-sized base cut one byte at a time: nothing
// crashes, and the frames found never grow.
TEST(SquishCheckTest, CuttingTheDataFileOnlyLosesFrames) {
  SquishFiles whole = Built(WithFreeFrames().AddMessage("Last", std::string(300, 'y')));
  Checked all = Check(whole, true);
  // The test comes before the decrement, so the body sees every length from size - 1 down to 0 and
  // the unsigned counter is not used after it wraps.
  for (std::size_t length = whole.sqd.size(); length-- > 0;) {
    SquishFiles cut = whole;
    Truncate(cut.sqd, length);
    // The index stays whole while the data file shrinks. Each count is compared with that of the
    // uncut base, not with the length before it.
    Checked checked = Check(cut, true);
    ASSERT_TRUE(checked.status.ok()) << length;
    ASSERT_LE(checked.counts.scanned, all.counts.scanned) << length;
  }
}

TEST(SquishHashTest, KnownNames) {
  // Each letter is added to the hash shifted left by four bits: 61h, then 610h + 6Ch = 67Ch, then
  // 67C0h + 6Ch = 682Ch.
  EXPECT_EQ(SquishHash("All", false), 0x682Cu);
  EXPECT_EQ(SquishHash("all", false), 0x682Cu);  // letters are lowered
  EXPECT_EQ(SquishHash("Test Sysop", false), 0x2680AEE0u);
  EXPECT_EQ(SquishHash("ABCDEFGHIJ", false), 0x1ABEFEFAu);  // the high nibble folded in
  // The length of 8 is needed to get the zero byte and the text after it into the view; a view
  // made from the bare literal would end at the zero byte.
  EXPECT_EQ(SquishHash(std::string_view("All\0junk", 8), false), 0x682Cu);  // up to the NUL
  EXPECT_EQ(SquishHash("", false), 0u);
  EXPECT_EQ(SquishHash("\x94", false), 0x94u);
  // As a signed char, 94h widens to FFFFFF94h. Folding in the high nibble turns the low byte into
  // F4h, and with the top bit clear the result is 7FFFFFF4h.
  EXPECT_EQ(SquishHash("\x94", true), 0x7FFFFFF4u);
  EXPECT_EQ(SquishHash("J\x94rg Gr\x81n", false), 0x3896FBFEu);
  EXPECT_EQ(SquishHash("J\x94rg Gr\x81n", true), 0x3896DBFEu);
}

}  // namespace
}  // namespace quarvel::testing
