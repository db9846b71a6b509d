// SPDX-License-Identifier: MIT
#include "squish/squish_check.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file.h"
#include "platform/file_lock.h"
#include "squish/frame_set.h"
#include "squish/sqd_reader.h"
#include "squish/squish_finding.h"
#include "squish/squish_format.h"
#include "squish/squish_hash.h"
#include "util/fatal_stop.h"
#include "util/format.h"
#include "util/heap_bytes.h"

namespace quarvel {

// What the deep tests keep of each frame of the message chain, by its
// position, until the index is read.
struct DeepFrame {
  static constexpr std::uint32_t kNoHash = 0xFFFFFFFFu;  // no hash is above 7FFFFFFFh
  std::uint32_t hashUnsigned = kNoHash;  // kNoHash: the XMSG could not be read
  std::uint32_t hashSigned = kNoHash;
  std::uint32_t umsgid = 0;
  bool umsgidKept = false;  // MSGUID set or umsgid not 0: the frame says its UMSGID
};

struct SquishScratch::Buffers {
  std::vector<std::uint8_t> block;
  std::vector<std::uint8_t> indexBlock;
  std::vector<std::uint32_t> chain;  // offsets of the message chain's frames, in chain order
  FrameSet frames;      // the message chain's frames by offset, once they are not in ascending order
  FrameSet freeFrames;  // the free chain's frames by offset
  std::vector<DeepFrame> deep;
  // The byte ranges the frames of both chains cover (deep check).
  std::vector<std::pair<std::uint32_t, std::uint64_t>> covered;
};

SquishScratch::SquishScratch() : buffers_(std::make_unique<Buffers>()) {}
SquishScratch::~SquishScratch() = default;

std::size_t SquishScratch::HeldBytes() const {
  const Buffers& b = *buffers_;
  return HeapBytes(b.block) + HeapBytes(b.indexBlock) + HeapBytes(b.chain) + b.frames.HeldBytes() +
         b.freeFrames.HeldBytes() + HeapBytes(b.deep) + HeapBytes(b.covered);
}

SquishScratch& SquishScratchOf(CheckScratch& scratch) {
  auto* part = dynamic_cast<SquishScratch*>(scratch.part().get());
  if (part == nullptr) {
    auto made = std::make_unique<SquishScratch>();
    part = made.get();
    scratch.part() = std::move(made);
  }
  return *part;
}

std::size_t EstimatedSquishCheckBytes(long long sqdBytes, bool deep, std::uint32_t messageLimit) {
  // The block of .SQD, the block of index records, the piece the deep check
  // searches uncovered bytes with, what the two frame sets start with, and
  // room for the rest.
  constexpr std::size_t kBuffers = 256u << 10;
  // A vector at its peak while it grows holds its old elements beside twice
  // as many new ones: three times what it uses. A frame set is at most half
  // full and holds its old slots beside the new ones while it doubles: six
  // 8-byte slots a frame.
  constexpr std::uint64_t kGrown = 3;
  constexpr std::uint64_t kSetPerFrame = 6 * 8;
  // A frame of the message chain: its offset in chain order (4) and in the
  // frame set; with the deep check what is kept of it (sizeof(DeepFrame)),
  // the bytes it covers (16) and its number in the lists of wrong hashes
  // and UMSGIDs (4 each).
  constexpr std::uint64_t kMessagePerFrame = kGrown * 4 + kSetPerFrame;
  constexpr std::uint64_t kDeepMessagePerFrame = kGrown * (sizeof(DeepFrame) + 16 + 4 + 4);
  // A frame of the free chain: the free frame set; with the deep check the
  // bytes it covers.
  constexpr std::uint64_t kFreePerFrame = kSetPerFrame;
  constexpr std::uint64_t kDeepFreePerFrame = kGrown * 16;
  static_assert(kMessagePerFrame >= kFreePerFrame && kDeepMessagePerFrame >= kDeepFreePerFrame,
                "a message frame costs the most, so the bound counts as many as there may be");
  const std::uint64_t frames =
      sqdBytes >= static_cast<long long>(kFrameHeaderSize)
          ? static_cast<std::uint64_t>(sqdBytes - static_cast<long long>(kFrameHeaderSize)) / 4 + 1
          : 0;
  const std::uint64_t messages = messageLimit == 0 ? frames : std::min<std::uint64_t>(frames, messageLimit);
  const std::uint64_t perMessage = kMessagePerFrame + (deep ? kDeepMessagePerFrame : 0);
  const std::uint64_t perFree = kFreePerFrame + (deep ? kDeepFreePerFrame : 0);
  const std::uint64_t bytes = kBuffers + messages * perMessage + (frames - messages) * perFree;
  return static_cast<std::size_t>(std::min<std::uint64_t>(bytes, SIZE_MAX));
}

namespace {

// Index records read at once.
constexpr std::size_t kIndexBlockRecords = 4096;

class FileCloser {
 public:
  explicit FileCloser(platform::FileHandle file) : file_(file) {}
  ~FileCloser() { platform::CloseFile(file_); }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;

 private:
  platform::FileHandle file_;
};

unsigned long U(std::uint64_t value) { return static_cast<unsigned long>(value); }

// The hash summary of the deep check: every record compared, how many were
// right, and whether all held one value (the habit of a writer that keeps no
// hash).
class HashTally {
 public:
  void Add(std::uint32_t record, std::uint32_t frameOffset, std::uint32_t hash, const DeepFrame& frame) {
    std::uint32_t value = hash & ~kIndexHashReadBit;
    if (compared_ == 0) firstValue_ = value;
    if (value != firstValue_) allSame_ = false;
    ++compared_;
    if (value == frame.hashUnsigned || value == frame.hashSigned) {
      ++right_;
      return;
    }
    if (wrong_.empty()) {
      firstOffset_ = frameOffset;
      firstHash_ = value;
      firstExpected_ = frame.hashUnsigned;
    }
    wrong_.push_back(record + 1);
  }

  // The summary finding, if any record was wrong.
  std::optional<Finding> Summary() {
    if (wrong_.empty()) return std::nullopt;
    // One record alone that holds something other than 0 is more likely a
    // wrong hash than a habit.
    if (right_ == 0 && allSame_ && (compared_ > 1 || firstValue_ == 0)) {
      return squish_findings::HashNotKept(compared_, firstValue_);
    }
    return squish_findings::HashMismatch(std::move(wrong_), firstOffset_, firstHash_, firstExpected_);
  }

 private:
  std::uint32_t compared_ = 0;
  std::uint32_t right_ = 0;
  std::uint32_t firstValue_ = 0;
  bool allSame_ = true;
  std::vector<std::uint32_t> wrong_;
  std::uint32_t firstOffset_ = 0;
  std::uint32_t firstHash_ = 0;
  std::uint32_t firstExpected_ = 0;
};

// The state of one area's check between opening and closing its files.
class SquishScan {
 public:
  SquishScan(const CheckOptions& options, CheckReporter& reporter, ScanProgress& progress,
             SquishScratch::Buffers& buffers, platform::FileHandle sqd, std::uint64_t sqdSize, std::size_t blockSize)
      : options_(options),
        reporter_(reporter),
        progress_(progress),
        buffers_(buffers),
        sqd_(sqd),
        reader_(sqd, sqdSize, buffers.block, blockSize) {
    buffers_.chain.clear();
    buffers_.frames.Clear();
    buffers_.freeFrames.Clear();
    buffers_.deep.clear();
    buffers_.covered.clear();
  }

  Status Run(const AreaResult& names, platform::FileHandle sqi, long long sqlSize);

 private:
  void Report(const Finding& finding) { ReportFinding(reporter_, progress_, finding); }
  // The base header's tests; false when no chain can be walked from it.
  bool CheckBaseHeader(const std::string& sqdName);
  Status WalkMessageChain();
  void CheckFrameLengths(std::uint32_t offset, std::uint32_t msgNum, const SquishFrameHeader& header);
  void CheckFrameDeep(std::uint32_t offset, std::uint32_t msgNum, const SquishFrameHeader& header);
  Status WalkFreeChain();
  Status CheckIndex(platform::FileHandle sqi);
  void CheckIndexRecord(std::uint32_t record, const SquishIndexRecord& entry);
  Status CheckLastread(const std::string& sqlName, long long sqlSize);
  Status CheckUnreachedBytes();
  // Counts a frame; every kProgressInterval frames shows the progress and
  // asks whether the run is interrupted (its status then, else ok).
  Status CountFrame();
  // Keeps the frame at `offset` as the next of the message chain.
  void AddMessageFrame(std::uint32_t offset);
  // The position in the message chain walked so far of the frame at
  // `offset`, or FrameSet::kAbsent.
  std::uint32_t MessagePosition(std::uint32_t offset);
  // The frame header at `offset`, or nullptr past the end of the file.
  const std::uint8_t* FrameHeaderAt(std::uint32_t offset) { return reader_.Get(offset, frameHeaderSize_); }
  // The same for a frame of the free chain. Free frames lie scattered among
  // the messages, and a block read for each would read the file once more:
  // they are read one header at a time.
  const std::uint8_t* FreeFrameHeaderAt(std::uint32_t offset);
  bool OutsideFrames(std::uint32_t offset) const { return offset < len_ || offset >= endFrame_; }
  std::string LinkFrom(std::uint32_t from, const char* field) const {
    return from == 0 ? std::string(field) : FormatMessage("the frame at offset %lu", U(from));
  }

  const CheckOptions& options_;
  CheckReporter& reporter_;
  ScanProgress& progress_;
  SquishScratch::Buffers& buffers_;
  platform::FileHandle sqd_;
  SqdReader reader_;
  SquishBaseHeader base_;
  std::uint32_t len_ = 0;
  std::uint32_t endFrame_ = 0;
  std::size_t frameHeaderSize_ = kFrameHeaderSize;
  // Fields of the base header found out of range: what they point at is
  // not compared again.
  bool beginFrameBad_ = false;
  bool lastFrameBad_ = false;
  bool freeFrameBad_ = false;
  bool lastFreeBad_ = false;
  HashTally hashes_;
  std::vector<std::uint32_t> wrongUmsgids_;
  std::uint32_t firstWrongUmsgidOffset_ = 0;
  std::uint32_t firstWrongFrameUmsgid_ = 0;
  std::uint32_t firstWrongIndexUmsgid_ = 0;
  std::uint32_t previousUmsgid_ = 0;
  // A chain whose frames lie in ascending order, as writers lay them out,
  // is searched in place; only a chain that goes back somewhere gets the
  // frame set, whose lookups miss the cache once each.
  bool chainAscending_ = true;
  bool frameSetBuilt_ = false;
  std::uint32_t highestMessage_ = 0;  // the highest offset of the chain walked so far
  std::vector<std::uint8_t> freeHeader_;
  bool freeHeaderFailed_ = false;
  std::size_t messageFramesCovered_ = 0;  // of buffers_.covered, the first are the message chain's
};

const std::uint8_t* SquishScan::FreeFrameHeaderAt(std::uint32_t offset) {
  if (offset > reader_.fileSize() || frameHeaderSize_ > reader_.fileSize() - offset) return nullptr;
  freeHeader_.resize(frameHeaderSize_);
  long long got = platform::ReadFileAt(sqd_, offset, freeHeader_.data(), freeHeader_.size());
  if (got < 0) {
    freeHeaderFailed_ = true;
    return nullptr;
  }
  if (static_cast<std::size_t>(got) < freeHeader_.size()) return nullptr;
  return freeHeader_.data();
}

void SquishScan::AddMessageFrame(std::uint32_t offset) {
  std::vector<std::uint32_t>& chain = buffers_.chain;
  if (!chain.empty() && offset <= chain.back()) chainAscending_ = false;
  if (frameSetBuilt_) buffers_.frames.Insert(offset, static_cast<std::uint32_t>(chain.size()));
  chain.push_back(offset);
  highestMessage_ = std::max(highestMessage_, offset);
}

std::uint32_t SquishScan::MessagePosition(std::uint32_t offset) {
  const std::vector<std::uint32_t>& chain = buffers_.chain;
  if (chainAscending_) {
    auto found = std::lower_bound(chain.begin(), chain.end(), offset);
    if (found == chain.end() || *found != offset) return FrameSet::kAbsent;
    return static_cast<std::uint32_t>(found - chain.begin());
  }
  if (!frameSetBuilt_) {
    for (std::size_t i = 0; i < chain.size(); ++i) buffers_.frames.Insert(chain[i], static_cast<std::uint32_t>(i));
    frameSetBuilt_ = true;
  }
  return buffers_.frames.Find(offset);
}

bool SquishScan::CheckBaseHeader(const std::string& sqdName) {
  const std::uint8_t* bytes = reader_.Get(0, kSquishBaseSize);
  if (bytes == nullptr) {
    Report(squish_findings::BaseHeaderUnreadable(sqdName));
    return false;
  }
  std::copy(bytes, bytes + kSquishBaseSize, base_.bytes);
  len_ = base_.Len();
  endFrame_ = base_.EndFrame();
  bool walkable = true;
  if (len_ < kSquishBaseSize || len_ >= kBaseLenLimit) {
    Report(squish_findings::BadBaseHeader(sqdName, "len", len_,
                                          FormatMessage("len is %lu, not from 256 to 1023!", U(len_))));
  }
  if (base_.SzSqhdr() != kFrameHeaderSize) {
    Report(squish_findings::BadBaseHeader(sqdName, "szSqhdr", base_.SzSqhdr(),
                                          FormatMessage("sz_sqhdr is %lu, not 28!", U(base_.SzSqhdr()))));
    // A frame header shorter than its fields cannot be read; a longer one
    // is taken as stored, its fields first.
    if (base_.SzSqhdr() < kFrameHeaderSize) walkable = false;
    frameHeaderSize_ = base_.SzSqhdr();
  }
  if (base_.NumMsg() != base_.HighMsg()) {
    Report(squish_findings::BadBaseHeader(
        sqdName, "highMsg", base_.HighMsg(),
        FormatMessage("num_msg %lu is not high_msg %lu!", U(base_.NumMsg()), U(base_.HighMsg()))));
  }
  struct Pointer {
    const char* name;
    const char* valueName;
    std::uint32_t value;
    bool* bad;
  };
  const Pointer pointers[] = {
      {"begin_frame", "beginFrame", base_.BeginFrame(), &beginFrameBad_},
      {"last_frame", "lastFrame", base_.LastFrame(), &lastFrameBad_},
      {"free_frame", "freeFrame", base_.FreeFrame(), &freeFrameBad_},
      {"last_free_frame", "lastFreeFrame", base_.LastFreeFrame(), &lastFreeBad_},
  };
  for (const Pointer& pointer : pointers) {
    if (pointer.value <= endFrame_) continue;
    *pointer.bad = true;
    Report(squish_findings::BadBaseHeader(
        sqdName, pointer.valueName, pointer.value,
        FormatMessage("%s %lu lies beyond end_frame %lu!", pointer.name, U(pointer.value), U(endFrame_))));
  }
  if (endFrame_ > reader_.fileSize()) {
    Report(squish_findings::BadBaseHeader(
        sqdName, "endFrame", endFrame_,
        FormatMessage("end_frame %lu lies beyond the end of the file, %lu bytes!", U(endFrame_),
                      U(reader_.fileSize()))));
  }
  if (!walkable) return false;
  return true;
}

Status SquishScan::CountFrame() {
  ++progress_.scanned;
  progress_.errorsBeforeHeader = progress_.errors;
  if (progress_.scanned % kProgressInterval != 0) return Status::Ok();
  reporter_.Progress();
  if (options_.interruption != nullptr) {
    if (int signal = options_.interruption()) return fatal_stops::Interrupted(signal);
  }
  return Status::Ok();
}

void SquishScan::CheckFrameLengths(std::uint32_t offset, std::uint32_t msgNum, const SquishFrameHeader& header) {
  std::uint32_t frameLength = header.FrameLength();
  std::uint32_t msgLength = header.MsgLength();
  std::uint32_t clen = header.Clen();
  std::uint64_t end = static_cast<std::uint64_t>(offset) + frameHeaderSize_ + frameLength;
  std::string what;
  if (msgLength > frameLength) {
    what = "msg_length is above frame_length!";
  } else if (kXmsgSize + static_cast<std::uint64_t>(clen) > msgLength) {
    what = "the XMSG (238 bytes) and clen are above msg_length!";
  } else if (end > endFrame_) {
    what = FormatMessage("the frame runs past end_frame %lu!", U(endFrame_));
  } else if (header.Next() > offset && end > header.Next()) {
    what = FormatMessage("the frame runs into the next frame at offset %lu!", U(header.Next()));
  } else {
    return;
  }
  Report(squish_findings::FrameLengths(offset, msgNum, frameLength, msgLength, clen, std::move(what)));
}

// The recipient's hashes and the UMSGID for the index, and the control
// information's test. A frame whose lengths do not hold an XMSG and its
// control information within the file gets none of them.
void SquishScan::CheckFrameDeep(std::uint32_t offset, std::uint32_t msgNum, const SquishFrameHeader& header) {
  DeepFrame& frame = buffers_.deep.emplace_back();
  std::uint64_t end = static_cast<std::uint64_t>(offset) + frameHeaderSize_ + header.FrameLength();
  buffers_.covered.push_back({offset, end});
  std::uint32_t clen = header.Clen();
  if (header.MsgLength() > header.FrameLength() || kXmsgSize + static_cast<std::uint64_t>(clen) > header.MsgLength()) {
    return;
  }
  std::uint64_t xmsgAt = static_cast<std::uint64_t>(offset) + frameHeaderSize_;
  const std::uint8_t* xmsg = reader_.Get(xmsgAt, kXmsgSize);
  if (xmsg == nullptr) return;
  std::string_view to(reinterpret_cast<const char*>(xmsg + kXmsgToOffset), kXmsgToSize);
  frame.hashUnsigned = SquishHash(to, /*signedChars=*/false);
  // Only a byte from 80h up makes the two readings of char differ.
  to = to.substr(0, std::min(to.find('\0'), to.size()));
  bool high = std::any_of(to.begin(), to.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  frame.hashSigned = high ? SquishHash(to, /*signedChars=*/true) : frame.hashUnsigned;
  frame.umsgid = DecodeFixed32(xmsg + kXmsgUmsgidOffset);
  frame.umsgidKept = (DecodeFixed32(xmsg + kXmsgAttrOffset) & kMsgUid) != 0 || frame.umsgid != 0;

  // Control information: kludges, each starting with 01h and running to the
  // next 01h, up to clen or up to a NUL that ends them early (hpt writes
  // none at the end; hptutil's fix ends the last kludge with a CR). So the
  // run is sound unless its first byte is neither 01h nor that NUL: then it
  // starts with text.
  if (clen == 0) return;
  const std::uint8_t* first = reader_.Get(xmsgAt + kXmsgSize, 1);
  if (first == nullptr || *first == kKludgeStart || *first == 0) return;
  Report(squish_findings::ControlInfo(offset, msgNum, 0, *first, clen));
}

Status SquishScan::WalkMessageChain() {
  std::vector<std::uint32_t>& chain = buffers_.chain;
  const std::uint32_t lastFrame = base_.LastFrame();
  std::uint32_t offset = base_.BeginFrame();
  std::uint32_t before = 0;  // the frame before, 0 for begin_frame
  bool walkedToEnd = offset == 0;
  bool lastFrameDone = lastFrameBad_;  // its test is made, or it is not to be made
  if (beginFrameBad_) offset = 0;
  while (offset != 0) {
    std::uint32_t msgNum = static_cast<std::uint32_t>(chain.size()) + 1;
    if (OutsideFrames(offset)) {
      Report(squish_findings::FrameOutside(offset, msgNum, LinkFrom(before, "begin_frame"), len_, endFrame_));
      break;
    }
    const std::uint8_t* bytes = FrameHeaderAt(offset);
    if (bytes == nullptr) {
      if (reader_.failed()) return fatal_stops::HeaderFileUnreadable();
      Report(squish_findings::FramePastFile(offset, msgNum, reader_.fileSize()));
      break;
    }
    SquishFrameHeader header;
    std::copy(bytes, bytes + kFrameHeaderSize, header.bytes);
    if (header.Id() != kFrameId) {
      Report(squish_findings::BadFrameId(offset, msgNum, header.Id()));
      break;
    }
    if (options_.messageLimit != 0 && progress_.active == options_.messageLimit) {
      return fatal_stops::TooManyMessages(options_.messageLimit);
    }
    AddMessageFrame(offset);
    ++progress_.active;
    progress_.offset = offset;
    if (Status counted = CountFrame(); !counted.ok()) return counted;

    if (header.Prev() != before) Report(squish_findings::PrevLink(offset, msgNum, header.Prev(), before));
    CheckFrameLengths(offset, msgNum, header);
    if (header.Type() == kFrameUpdating) {
      Report(squish_findings::FrameBeingUpdated(offset, msgNum));
    } else if (header.Type() != kFrameNormal) {
      Report(squish_findings::FrameType(offset, msgNum, header.Type()));
    }
    if (options_.deep) CheckFrameDeep(offset, msgNum, header);

    std::uint32_t next = header.Next();
    if (next == 0) {
      walkedToEnd = true;
      break;
    }
    if (offset == lastFrame && !lastFrameDone) {
      // The last frame links on. When the link leads nowhere the chain ends
      // here, as its writer meant it to (a packer that left next_frame at
      // the end of the file).
      Report(squish_findings::LastFrameNext(lastFrame, next));
      lastFrameDone = true;
      if (OutsideFrames(next)) break;
    }
    // A frame beyond every frame walked is none of them.
    if (next <= highestMessage_ && MessagePosition(next) != FrameSet::kAbsent) {
      Report(squish_findings::ChainLoop(offset, msgNum, next));
      break;
    }
    before = offset;
    offset = next;
  }
  if (walkedToEnd && !lastFrameDone) {
    std::uint32_t last = chain.empty() ? 0 : chain.back();
    if (last != lastFrame) Report(squish_findings::LastFrameNotLast(last, lastFrame));
  }
  if (base_.NumMsg() != progress_.active) Report(squish_findings::CountMismatch(base_.NumMsg(), progress_.active));
  return Status::Ok();
}

Status SquishScan::WalkFreeChain() {
  messageFramesCovered_ = buffers_.covered.size();
  std::uint32_t offset = freeFrameBad_ ? 0 : base_.FreeFrame();
  std::uint32_t before = 0;
  std::uint32_t last = 0;
  bool walkedToEnd = offset == 0 && !freeFrameBad_;
  std::uint32_t wrongPrevs = 0;
  std::uint32_t firstWrongPrev = 0;
  std::uint32_t firstPrev = 0;
  std::uint32_t firstExpected = 0;
  while (offset != 0) {
    if (OutsideFrames(offset)) {
      Report(squish_findings::FreeChain(
          offset, FormatMessage("%s links outside the frames from %lu (len) to %lu (end_frame)!",
                                LinkFrom(before, "free_frame").c_str(), U(len_), U(endFrame_))));
      break;
    }
    const std::uint8_t* bytes = FreeFrameHeaderAt(offset);
    if (bytes == nullptr) {
      if (freeHeaderFailed_) return fatal_stops::HeaderFileUnreadable();
      Report(squish_findings::FreeChain(
          offset, FormatMessage("the frame runs past the end of the .SQD file, %lu bytes!", U(reader_.fileSize()))));
      break;
    }
    SquishFrameHeader header;
    std::copy(bytes, bytes + kFrameHeaderSize, header.bytes);
    if (header.Id() != kFrameId) {
      Report(squish_findings::FreeChain(offset, FormatMessage("no frame id there, %08lX instead!", U(header.Id()))));
      break;
    }
    if (buffers_.freeFrames.Find(offset) != FrameSet::kAbsent) {
      Report(squish_findings::FreeChain(
          offset, FormatMessage("the frame at offset %lu links back to it: the free chain loops!", U(before))));
      break;
    }
    if (std::uint32_t seen = MessagePosition(offset); seen != FrameSet::kAbsent) {
      // Frames of both chains: a writer that takes this frame for a new
      // message overwrites a live one.
      Report(squish_findings::FreeChain(
          offset, FormatMessage("it is the frame of message #%lu, in the message chain!", U(seen + 1))));
      break;
    }
    if (header.Type() != kFrameFree) {
      Report(squish_findings::FreeChain(
          offset, FormatMessage("the frame is of type %lu, not 1 (free)!", U(header.Type()))));
      break;
    }
    buffers_.freeFrames.Insert(offset, 0);
    ++progress_.deleted;
    progress_.offset = offset;
    if (Status counted = CountFrame(); !counted.ok()) return counted;
    if (header.Prev() != before) {
      if (wrongPrevs == 0) {
        firstWrongPrev = offset;
        firstPrev = header.Prev();
        firstExpected = before;
      }
      ++wrongPrevs;
    }
    std::uint64_t end = static_cast<std::uint64_t>(offset) + frameHeaderSize_ + header.FrameLength();
    if (options_.deep) buffers_.covered.push_back({offset, end});
    if (end > endFrame_) {
      Report(squish_findings::FreeChain(offset, FormatMessage("the frame runs past end_frame %lu!", U(endFrame_))));
      break;
    }
    last = offset;
    if (header.Next() == 0) {
      walkedToEnd = true;
      break;
    }
    before = offset;
    offset = header.Next();
  }
  if (wrongPrevs != 0) Report(squish_findings::FreePrevLinks(wrongPrevs, firstWrongPrev, firstPrev, firstExpected));
  if (walkedToEnd && !lastFreeBad_ && last != base_.LastFreeFrame()) {
    Report(squish_findings::FreeChainEnd(last, base_.LastFreeFrame()));
  }
  return Status::Ok();
}

void SquishScan::CheckIndexRecord(std::uint32_t record, const SquishIndexRecord& entry) {
  const std::vector<std::uint32_t>& chain = buffers_.chain;
  std::uint32_t umsgid = entry.Umsgid();
  // Records beyond where the chain was walked have no frame to compare
  // with: a broken chain is reported as such, and its count.
  if (record < chain.size()) {
    std::uint32_t frameOffset = chain[record];
    if (entry.Ofs() != frameOffset) {
      Report(squish_findings::IndexMismatch(record, entry.Ofs(), frameOffset));
    } else if (options_.deep) {
      const DeepFrame& frame = buffers_.deep[record];
      if (frame.hashUnsigned != DeepFrame::kNoHash) {
        hashes_.Add(record, frameOffset, entry.Hash(), frame);
        if (frame.umsgidKept && frame.umsgid != umsgid) {
          if (wrongUmsgids_.empty()) {
            firstWrongUmsgidOffset_ = frameOffset;
            firstWrongFrameUmsgid_ = frame.umsgid;
            firstWrongIndexUmsgid_ = umsgid;
          }
          wrongUmsgids_.push_back(record + 1);
        }
      }
    }
  }
  if (record > 0 && umsgid <= previousUmsgid_) Report(squish_findings::UmsgidOrder(record, umsgid, previousUmsgid_));
  if (umsgid >= base_.Uid()) Report(squish_findings::UmsgidAboveUid(record, umsgid, base_.Uid()));
  previousUmsgid_ = umsgid;
}

Status SquishScan::CheckIndex(platform::FileHandle sqi) {
  long long length = platform::FileLength(sqi);
  if (length < 0) return fatal_stops::HeaderFileUnreadable();
  std::uint64_t records = static_cast<std::uint64_t>(length) / kSquishIndexRecordSize;
  records = std::min<std::uint64_t>(records, 0xFFFFFFFFu);
  std::vector<std::uint8_t>& block = buffers_.indexBlock;
  block.resize(kIndexBlockRecords * kSquishIndexRecordSize);
  // Blank records are in use when a record in use follows them; those after
  // the last one in use are slots the index was grown by.
  std::uint32_t blanks = 0;
  std::uint32_t firstBlank = 0;
  SquishIndexRecord blank;
  for (std::uint64_t first = 0; first < records; first += kIndexBlockRecords) {
    std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(kIndexBlockRecords, records - first));
    long long got = platform::ReadFileAt(sqi, first * kSquishIndexRecordSize, block.data(),
                                         count * kSquishIndexRecordSize);
    if (got < 0) return fatal_stops::HeaderFileUnreadable();
    // A file cut meanwhile ends the index where it ends now.
    count = std::min(count, static_cast<std::size_t>(got) / kSquishIndexRecordSize);
    for (std::size_t i = 0; i < count; ++i) {
      auto record = static_cast<std::uint32_t>(first + i);
      SquishIndexRecord entry;
      std::copy_n(block.data() + i * kSquishIndexRecordSize, kSquishIndexRecordSize, entry.bytes);
      if (entry.IsBlank()) {
        if (blanks == 0) {
          firstBlank = record;
          blank = entry;
        }
        ++blanks;
        continue;
      }
      for (std::uint32_t k = 0; k < blanks; ++k) CheckIndexRecord(firstBlank + k, blank);
      blanks = 0;
      CheckIndexRecord(record, entry);
    }
    if (static_cast<std::size_t>(got) < count * kSquishIndexRecordSize || count == 0) {
      records = first + count;
      break;
    }
  }
  std::uint32_t inUse = static_cast<std::uint32_t>(records) - blanks;
  if (inUse != base_.NumMsg()) Report(squish_findings::IndexCount(base_.NumMsg(), inUse));
  if (blanks != 0) Report(squish_findings::IndexBlank(blanks, firstBlank));
  if (static_cast<std::uint64_t>(length) % kSquishIndexRecordSize != 0) {
    Report(findings::IndexLength(static_cast<std::uint64_t>(length)));
  }
  return Status::Ok();
}

Status SquishScan::CheckLastread(const std::string& sqlName, long long sqlSize) {
  if (sqlSize < 0) return Status::Ok();
  if (sqlSize % static_cast<long long>(kSquishLastreadSize) != 0) {
    Report(squish_findings::LastreadLength(sqlName, static_cast<std::uint64_t>(sqlSize)));
  }
  platform::FileHandle sql = platform::OpenForReading(sqlName);
  if (sql == platform::kNoFile) return Status::Ok();
  FileCloser closeSql(sql);
  std::vector<std::uint8_t>& block = buffers_.indexBlock;
  block.resize(kIndexBlockRecords * kSquishLastreadSize);
  std::uint32_t record = 0;
  for (std::uint64_t at = 0;; at += block.size()) {
    long long got = platform::ReadFileAt(sql, at, block.data(), block.size());
    if (got < 0) return fatal_stops::HeaderFileUnreadable();
    std::size_t count = static_cast<std::size_t>(got) / kSquishLastreadSize;
    for (std::size_t i = 0; i < count; ++i, ++record) {
      std::uint32_t umsgid = DecodeFixed32(block.data() + i * kSquishLastreadSize);
      if (umsgid >= base_.Uid()) Report(squish_findings::LastreadAboveUid(record, umsgid, base_.Uid()));
    }
    if (static_cast<std::size_t>(got) < block.size()) break;
  }
  return Status::Ok();
}

// The bytes from len to end_frame (as far as the file holds them) that no
// frame of either chain covers, and the frame ids among them: messages that
// the chains lost.
Status SquishScan::CheckUnreachedBytes() {
  std::vector<std::pair<std::uint32_t, std::uint64_t>>& covered = buffers_.covered;
  // Each chain's frames mostly lie in ascending order already.
  auto middle = covered.begin() + static_cast<std::ptrdiff_t>(messageFramesCovered_);
  if (std::is_sorted(covered.begin(), middle) && std::is_sorted(middle, covered.end())) {
    std::inplace_merge(covered.begin(), middle, covered.end());
  } else {
    std::sort(covered.begin(), covered.end());
  }
  std::uint64_t end = std::min<std::uint64_t>(endFrame_, reader_.fileSize());
  std::uint64_t at = len_;
  std::uint64_t bytes = 0;
  std::uint64_t firstAt = 0;
  std::uint32_t ids = 0;
  std::vector<std::uint8_t> piece(64 * 1024);
  // Counts the frame ids in [from, to); an id is whole within the gap.
  auto scanGap = [&](std::uint64_t from, std::uint64_t to) -> bool {
    if (from >= to) return true;
    if (bytes == 0) firstAt = from;
    bytes += to - from;
    for (std::uint64_t pos = from; pos + 4 <= to;) {
      std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), to - pos));
      long long got = platform::ReadFileAt(sqd_, pos, piece.data(), want);
      if (got < 0) return false;
      if (got < 4) break;
      std::size_t n = static_cast<std::size_t>(got);
      for (std::size_t i = 0; i + 4 <= n; ++i) {
        if (DecodeFixed32(piece.data() + i) == kFrameId) ++ids;
      }
      if (n < want) break;
      // The next piece starts three bytes back, so an id across the seam
      // is seen once.
      pos += n - 3;
    }
    return true;
  };
  for (const auto& [offset, frameEnd] : covered) {
    if (offset > at && !scanGap(at, std::min<std::uint64_t>(offset, end))) {
      return fatal_stops::HeaderFileUnreadable();
    }
    at = std::max(at, frameEnd);
    if (at >= end) break;
  }
  if (at < end && !scanGap(at, end)) return fatal_stops::HeaderFileUnreadable();
  if (bytes != 0) Report(squish_findings::UnreachedFrames(bytes, firstAt, ids));
  return Status::Ok();
}

Status SquishScan::Run(const AreaResult& names, platform::FileHandle sqi, long long sqlSize) {
  if (!CheckBaseHeader(names.sqdName)) return Status::Ok();
  Status status = WalkMessageChain();
  if (status.ok()) status = WalkFreeChain();
  if (status.ok()) status = CheckIndex(sqi);
  if (status.ok()) status = CheckLastread(names.sqlName, sqlSize);
  if (!status.ok()) return status;
  if (options_.deep) {
    if (std::optional<Finding> summary = hashes_.Summary()) Report(*summary);
    if (!wrongUmsgids_.empty()) {
      Report(squish_findings::UmsgidMismatch(std::move(wrongUmsgids_), firstWrongUmsgidOffset_,
                                             firstWrongFrameUmsgid_, firstWrongIndexUmsgid_));
    }
    status = CheckUnreachedBytes();
  }
  return status;
}

// Checks the area with `sqd` open, or opens it and takes Squish's lock
// itself when `sqd` is kNoFile.
AreaResult CheckSquishFiles(const std::string& basePath, platform::FileHandle sqd, const CheckOptions& options,
                            CheckReporter& reporter, SquishScratch& scratch, std::size_t blockSize,
                            ScanProgress& progress) {
  AreaResult result;
  result.sqdName = basePath + ".SQD";
  result.sqiName = basePath + ".SQI";
  result.sqlName = basePath + ".SQL";
  std::optional<FileCloser> closeSqd;
  platform::FileLock lock;
  if (sqd == platform::kNoFile) {
    sqd = platform::OpenForReading(result.sqdName);
    if (sqd == platform::kNoFile) {
      reporter.Found(findings::CannotOpenHeaders(result.sqdName));
      return result;
    }
    closeSqd.emplace(sqd);
    // Squish's lock is byte 0 of .SQD, as JAM's is of .JHR: taken for
    // reading while the area is checked, so that a writer that locks waits
    // for the check; one that holds it past the wait leaves the area passed
    // over.
    platform::LockOutcome locked =
        lock.Lock(sqd, platform::LockKind::kShared, options.waitSeconds, options.interruption);
    if (locked.state == platform::LockState::kBusy) {
      result.sqdName = platform::ResolveNameCase(result.sqdName);
      reporter.Found(
          findings::AreaBusy(options.areaName.empty() ? basePath : options.areaName, locked.holderPid));
      return result;
    }
  }
  result.sqdName = platform::ResolveNameCase(result.sqdName);
  platform::FileHandle sqi = platform::OpenForReading(result.sqiName);
  if (sqi == platform::kNoFile) {
    reporter.Found(findings::CannotOpenIndex(result.sqiName));
    return result;
  }
  FileCloser closeSqi(sqi);
  result.sqiName = platform::ResolveNameCase(result.sqiName);
  long long sqlSize = platform::FileSizeByName(result.sqlName);
  if (sqlSize >= 0) result.sqlName = platform::ResolveNameCase(result.sqlName);
  // The size is taken once, before the walk: a tosser may be writing.
  long long sqdSize = platform::FileLength(sqd);
  if (sqdSize < 0) {
    result.status = fatal_stops::HeaderFileUnreadable();
    return result;
  }
  try {
    SquishScan scan(options, reporter, progress, scratch.buffers(), sqd, static_cast<std::uint64_t>(sqdSize),
                    blockSize);
    result.status = scan.Run(result, sqi, sqlSize);
  } catch (const std::bad_alloc&) {
    scratch.buffers() = SquishScratch::Buffers();
    result.status = fatal_stops::CheckOutOfMemory();
  }
  return result;
}

}  // namespace

AreaResult CheckSquishArea(const std::string& basePath, const CheckOptions& options, CheckReporter& reporter,
                           SquishScratch* scratch, std::size_t blockSize) {
  std::optional<SquishScratch> own;
  if (scratch == nullptr) scratch = &own.emplace();
  ScanProgress progress;
  reporter.ScanStarted(progress);
  AreaResult result = CheckSquishFiles(basePath, platform::kNoFile, options, reporter, *scratch, blockSize, progress);
  result.counts = AreaCounts{progress.scanned, progress.active, progress.deleted, progress.errors};
  reporter.ScanEnded();
  return result;
}

AreaResult CheckSquishArea(const std::string& basePath, platform::FileHandle sqd, const CheckOptions& options,
                           CheckReporter& reporter, SquishScratch* scratch, std::size_t blockSize) {
  if (sqd == platform::kNoFile) return CheckSquishArea(basePath, options, reporter, scratch, blockSize);
  std::optional<SquishScratch> own;
  if (scratch == nullptr) scratch = &own.emplace();
  ScanProgress progress;
  reporter.ScanStarted(progress);
  AreaResult result = CheckSquishFiles(basePath, sqd, options, reporter, *scratch, blockSize, progress);
  result.counts = AreaCounts{progress.scanned, progress.active, progress.deleted, progress.errors};
  reporter.ScanEnded();
  return result;
}

}  // namespace quarvel
