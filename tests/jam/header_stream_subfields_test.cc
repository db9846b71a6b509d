// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "jam/header_stream.h"
#include "jam/subfield_chain.h"
#include "support/check_fixture.h"
#include "jam_writer/jam_base_builder.h"

namespace quarvel::testing {
namespace {

// The subfields are read from the stream's chunks: the edges that matter.
constexpr std::uint64_t kBlock = kHeaderChunkSize;

struct Walk {
  std::vector<std::uint32_t> offsets;
  std::vector<SubfieldFacts> facts;  // with the subfields examined only
  std::vector<std::string> messages;
  std::string fatal;
};

bool SameFacts(const SubfieldFacts& a, const SubfieldFacts& b) {
  if (a.bytesFed != b.bytesFed || a.complete != b.complete) return false;
  if (!a.complete) return true;
  if (a.fault != b.fault) return false;
  if (a.fault != SubfieldFault::kNone) return a.faultAt == b.faultAt && a.faultLoId == b.faultLoId;
  for (int i = 0; i < kTrackedSubfields; ++i) {
    if (a.crcs[i] != b.crcs[i]) return false;
  }
  return true;
}

class HeaderStreamSubfieldsTest : public CheckFixture {
 protected:
  // The stream over the file from offset 1024, skipping the subfields, as
  // the standard check reads it; it stops after the first header without a
  // signature, as the scan does.
  Walk Standard(const Bytes& jhr) {
    return Run(jhr, [&](platform::FileHandle file, Walk& walk) {
      HeaderStream stream(file, reporter());
      JamMessageHeader header;
      while (std::uint32_t offset = stream.Next(&header)) {
        walk.offsets.push_back(offset);
        if (!header.HasValidSignature()) break;
      }
      walk.fatal = stream.status().message();
    });
  }
  // The stream examining the subfields, as the deep check reads the file;
  // with `buffer` it reads into that one. After `stopAfter` headers the
  // walk is left there, as a fatal stop in the scan leaves it.
  Walk Deep(const Bytes& jhr, std::vector<std::uint8_t>* buffer = nullptr, std::size_t stopAfter = SIZE_MAX) {
    return Run(jhr, [&](platform::FileHandle file, Walk& walk) {
      std::optional<HeaderStream> own;
      if (buffer == nullptr) {
        own.emplace(file, reporter(), HeaderStream::Subfields::kExamined);
      } else {
        own.emplace(file, reporter(), *buffer, HeaderStream::Subfields::kExamined);
      }
      HeaderStream& stream = *own;
      JamMessageHeader header;
      while (std::uint32_t offset = stream.Next(&header)) {
        if (walk.offsets.size() == stopAfter) return;
        walk.offsets.push_back(offset);
        EXPECT_EQ(std::vector<std::uint8_t>(header.bytes, header.bytes + 76),
                  std::vector<std::uint8_t>(jhr.begin() + offset, jhr.begin() + offset + 76));
        if (!header.HasValidSignature()) break;
        walk.facts.push_back(stream.facts());
      }
      walk.fatal = stream.status().message();
    });
  }

  template <class Body>
  Walk Run(const Bytes& jhr, Body body) {
    std::string path = dir_.File("area.JHR");
    EXPECT_TRUE(WriteBytes(path, jhr));
    platform::FileHandle file = platform::OpenForReading(path);
    EXPECT_NE(file, platform::kNoFile);
    EXPECT_EQ(platform::SeekFile(file, 1024), 1024);
    ClearMessages();
    Walk walk;
    body(file, walk);
    walk.messages = messages();
    platform::CloseFile(file);
    return walk;
  }

  // Examining the subfields changes nothing of the walk: the same headers
  // at the same offsets, the same notices and stops; and the facts of each
  // header are those of its bytes, as far as the file holds them.
  void ExpectAgrees(const Bytes& jhr) {
    Walk standard = Standard(jhr);
    Walk deep = Deep(jhr);
    EXPECT_EQ(deep.offsets, standard.offsets);
    EXPECT_EQ(deep.messages, standard.messages);
    EXPECT_EQ(deep.fatal, standard.fatal);
    for (std::size_t i = 0; i < deep.facts.size(); ++i) {
      std::uint32_t offset = deep.offsets[i];
      std::uint32_t subfieldLen = DecodeFixed32(jhr.data() + offset + 8);
      std::uint64_t there = jhr.size() - offset - 76;
      SubfieldFacts expected = ExamineSubfields(jhr.data() + offset + 76, subfieldLen, std::min<std::uint64_t>(there, subfieldLen));
      EXPECT_TRUE(SameFacts(deep.facts[i], expected))
          << "header at " << offset << ": fed " << deep.facts[i].bytesFed << "/" << expected.bytesFed << " complete "
          << deep.facts[i].complete << "/" << expected.complete << " fault " << int(deep.facts[i].fault) << "/"
          << int(expected.fault) << " crc " << deep.facts[i].crcs[0] << "/" << expected.crcs[0];
    }
  }
};

// A fixed header, then headers with subfields of the given lengths: real
// subfield chains with a recipient and a MSGID where they fit, filler
// otherwise.
Bytes Headers(const std::vector<std::uint32_t>& lengths, std::uint32_t seed = 1) {
  std::mt19937 random(seed);
  Bytes jhr = EncodeFixedHeader(1, static_cast<std::uint32_t>(lengths.size()));
  std::uint32_t msgNum = 1;
  for (std::uint32_t length : lengths) {
    MessageSpec msg;
    msg.msgNum = msgNum++;
    if (length >= 40) {
      AppendSubfield(msg.subfields, kSubfieldReceiverName, random() % 2 ? "All" : "Sysop");
      AppendSubfield(msg.subfields, kSubfieldMsgId, "2:5020/" + std::to_string(random() % 9999) + " 1");
      if (msg.subfields.size() + 8 <= length) {
        AppendSubfield(msg.subfields, kSubfieldSeenBy2D, std::string(length - msg.subfields.size() - 8, 'S'));
      }
    }
    msg.subfields.resize(length, 0xAB);
    Bytes header = EncodeMessageHeader(msg);
    jhr.insert(jhr.end(), header.begin(), header.end());
    jhr.insert(jhr.end(), msg.subfields.begin(), msg.subfields.end());
  }
  return jhr;
}

TEST_F(HeaderStreamSubfieldsTest, SmallFilesAndTrailingBytes) {
  ExpectAgrees(EncodeFixedHeader(1, 0));
  Bytes base = Headers({10, 60, 0});
  for (std::size_t extra = 0; extra <= 76; ++extra) {
    SCOPED_TRACE(extra);
    Bytes jhr = base;
    jhr.resize(base.size() + extra, 0x22);
    ExpectAgrees(jhr);
  }
}

// The second header starts `shift` bytes before the end of the first block,
// so that its fixed part or its subfields run into the next block.
TEST_F(HeaderStreamSubfieldsTest, HeadersAroundTheBlockEdge) {
  for (int shift : {-1, 0, 1, 2, 38, 75, 76, 77, 100, 300}) {
    SCOPED_TRACE(shift);
    std::uint32_t first = static_cast<std::uint32_t>(kBlock - 76 - shift);
    ExpectAgrees(Headers({first, 200, 7, 90}));
    // The same with the file ending inside the second header.
    Bytes cut = Headers({first, 200});
    cut.resize(cut.size() - 50);
    ExpectAgrees(cut);
  }
}

TEST_F(HeaderStreamSubfieldsTest, HeadersLongerThanABlockOrTwo) {
  ExpectAgrees(Headers({static_cast<std::uint32_t>(kBlock + 5000), 100, static_cast<std::uint32_t>(3 * kBlock + 17), 60}));
  ExpectAgrees(Headers({50, static_cast<std::uint32_t>(2 * kBlock - 200), static_cast<std::uint32_t>(2 * kBlock), 80}));
}

TEST_F(HeaderStreamSubfieldsTest, SubfieldLenPastTheEndEndsTheHeadersSilently) {
  for (std::uint32_t subfieldLen : {5000u, static_cast<std::uint32_t>(3 * kBlock), 0xFFFFFF93u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(subfieldLen);
    Bytes jhr = Headers({100, 100, 100});
    PutFixed32At(jhr, 1024 + 176 + 8, subfieldLen);  // the second header
    ExpectAgrees(jhr);
    Walk deep = Deep(jhr);
    ASSERT_EQ(deep.facts.size(), 2u);
    EXPECT_FALSE(deep.facts[1].complete);
    EXPECT_EQ(deep.facts[1].bytesFed, 100u + 176u);  // the bytes after its fixed part
  }
}

TEST_F(HeaderStreamSubfieldsTest, AHeaderWithoutSignatureEndsTheHeaders) {
  Bytes jhr = Headers({100, 100, 100, 100});
  SetByte(jhr, 1024 + 2 * 176 + 3, 'X');
  ExpectAgrees(jhr);
  EXPECT_EQ(Deep(jhr).offsets.size(), 3u);
}

TEST_F(HeaderStreamSubfieldsTest, RandomLayoutsAgreeWithTheStandardStream) {
  std::mt19937 random(20261223);
  for (int round = 0; round < 40; ++round) {
    std::vector<std::uint32_t> lengths;
    int count = 1 + static_cast<int>(random() % 3000);
    for (int i = 0; i < count; ++i) {
      int kind = static_cast<int>(random() % 100);
      lengths.push_back(kind == 0 ? random() % (3 * kBlock) : kind < 5 ? random() % 40000 : random() % 400);
    }
    Bytes jhr = Headers(lengths, static_cast<std::uint32_t>(round));
    jhr.resize(jhr.size() - random() % 300);  // often cuts into the last header
    SCOPED_TRACE(round);
    ExpectAgrees(jhr);
  }
}

// One buffer serves the streams of many files in turn, as a check's scratch
// serves the areas of a run: each stream delivers what a stream with a
// buffer of its own does, also right after a stream that was left in the
// middle of its file (a fatal stop in the scan).
TEST_F(HeaderStreamSubfieldsTest, AKeptBufferServesOneFileAfterAnother) {
  std::mt19937 random(1224);
  std::vector<Bytes> files;
  files.push_back(Headers(std::vector<std::uint32_t>(4000, 300), 1));  // about 20 chunks
  files.push_back(Headers({10, 60, 0}, 2));                            // less than one
  files.push_back(Headers({static_cast<std::uint32_t>(kBlock + 5000), 100, static_cast<std::uint32_t>(3 * kBlock + 17), 60}, 3));
  files.push_back(EncodeFixedHeader(1, 0));
  Bytes trailing = Headers(std::vector<std::uint32_t>(1500, 250), 4);
  trailing.resize(trailing.size() + 30, 0x22);
  files.push_back(trailing);
  std::vector<std::uint8_t> buffer;
  for (int round = 0; round < 40; ++round) {
    const Bytes& jhr = files[random() % files.size()];
    SCOPED_TRACE("round " + std::to_string(round));
    Walk own = Deep(jhr);
    if (round % 4 == 1) {
      std::size_t stopAfter = random() % (own.offsets.size() + 1);
      Walk part = Deep(jhr, &buffer, stopAfter);
      EXPECT_EQ(part.offsets, std::vector<std::uint32_t>(own.offsets.begin(), own.offsets.begin() + stopAfter));
      continue;
    }
    Walk kept = Deep(jhr, &buffer);
    EXPECT_EQ(kept.offsets, own.offsets);
    EXPECT_EQ(kept.messages, own.messages);
    EXPECT_EQ(kept.fatal, own.fatal);
    ASSERT_EQ(kept.facts.size(), own.facts.size());
    for (std::size_t i = 0; i < own.facts.size(); ++i) {
      EXPECT_TRUE(SameFacts(kept.facts[i], own.facts[i])) << "header at " << own.offsets[i];
    }
  }
}

}  // namespace
}  // namespace quarvel::testing
