// SPDX-License-Identifier: MIT
#include "squish_writer/squish_base_builder.h"

#include <algorithm>

#include "squish/squish_format.h"
#include "squish/squish_hash.h"

namespace quarvel::testing {

namespace {

// Turns a list of frame descriptions into the bytes of a Squish data file and its index. Build
// appends the frames one after another behind a zeroed base header, noting each offset in the
// layout; after that it links the two chains, fills in the base header and writes the index, since
// these need offsets and counts known only once the frames are placed. WriteTo puts the result on
// disk, and the layout tells a test where each frame lies.
void PutText(Bytes& bytes, std::size_t offset, const std::string& text, std::size_t size) {
  // A text longer than its field is cut at `size` with no NUL added; a shorter one leaves the rest
  // of the field as it was, which is zero in the buffers Build passes.
  for (std::size_t i = 0; i < size && i < text.size(); ++i) bytes[offset + i] = static_cast<std::uint8_t>(text[i]);
}

}  // namespace

void SquishBaseBuilder::Build(Bytes* sqd, Bytes* sqi, SquishLayout* layout) const {
  SquishLayout own;
  // A caller that wants no layout gets a local one, because the chains and the base header below
  // are built from it.
  if (layout == nullptr) layout = &own;
  *layout = SquishLayout();
  Bytes& data = *sqd;
  data.assign(kSquishBaseSize, 0);
  sqi->clear();

  struct Placed {
    std::uint32_t offset;
    std::uint32_t umsgid;
    std::uint32_t hash;
  };
  std::vector<Placed> messages;
  std::uint32_t highestUmsgid = 0;
  for (const SquishFrameParts& parts : frames_) {
    // The size before the append is the frame's offset: 256 for the first frame.
    auto offset = static_cast<std::uint32_t>(data.size());
    layout->frames.push_back(offset);
    std::uint32_t msgLength = 0;
    std::uint32_t clen = 0;
    Bytes body;
    if (!parts.free) {
      clen = static_cast<std::uint32_t>(parts.control.size());
      body.assign(kXmsgSize, 0);
      PutFixed32At(body, kXmsgAttrOffset, parts.attr);
      PutText(body, kXmsgFromOffset, parts.from, 36);
      PutText(body, kXmsgToOffset, parts.to, kXmsgToSize);
      PutText(body, kXmsgSubjOffset, parts.subject, 72);
      // The default counts messages alone: message, free frame, message get UMSGIDs 1 and 2.
      std::uint32_t umsgid = parts.umsgid.value_or(static_cast<std::uint32_t>(messages.size()) + 1);
      PutFixed32At(body, kXmsgUmsgidOffset, umsgid);
      body.insert(body.end(), parts.control.begin(), parts.control.end());
      body.insert(body.end(), parts.text.begin(), parts.text.end());
      msgLength = static_cast<std::uint32_t>(body.size());
      highestUmsgid = std::max(highestUmsgid, umsgid);
      messages.push_back({offset, umsgid, SquishHash(parts.to, /*signedChars=*/false)});
      layout->messages.push_back(offset);
    } else {
      layout->freeFrames.push_back(offset);
    }
    // Slack counts in frame_length but not in msg_length. A default message has 238 + 27 + 6 = 271
    // bytes in use; with slack 10 its frame_length is 281, and the next frame starts 28 + 281 =
    // 309 bytes further on.
    body.resize(body.size() + parts.slack, 0);
    Bytes header(kFrameHeaderSize, 0);
    PutFixed32At(header, kFrameIdOffset, kFrameId);
    PutFixed32At(header, kFrameLengthOffset, static_cast<std::uint32_t>(body.size()));
    PutFixed32At(header, kFrameMsgLengthOffset, msgLength);
    PutFixed32At(header, kFrameClenOffset, clen);
    PutFixed16At(header, kFrameTypeOffset, parts.free ? kFrameFree : parts.frameType);
    data.insert(data.end(), header.begin(), header.end());
    data.insert(data.end(), body.begin(), body.end());
  }
  // Each chain's links, in the order its frames were added.
  auto link = [&](const std::vector<std::uint32_t>& chain) {
    // For a chain of offsets 256 and 555, the frame at 256 gets next 555 and prev 0, and the one
    // at 555 gets next 0 and prev 256. An empty chain writes nothing.
    for (std::size_t i = 0; i < chain.size(); ++i) {
      PutFixed32At(data, chain[i] + kFrameNextOffset, i + 1 < chain.size() ? chain[i + 1] : 0);
      PutFixed32At(data, chain[i] + kFramePrevOffset, i > 0 ? chain[i - 1] : 0);
    }
  };
  link(layout->messages);
  link(layout->freeFrames);

  auto count = static_cast<std::uint32_t>(messages.size());
  PutFixed16At(data, kBaseLenOffset, kSquishBaseSize);
  PutFixed32At(data, kBaseNumMsgOffset, count);
  PutFixed32At(data, kBaseHighMsgOffset, count);
  // One above the highest UMSGID, not above the count: messages given 5 and 3 leave 6 here. A base
  // without messages starts at 1.
  PutFixed32At(data, kBaseUidOffset, highestUmsgid + 1);
  PutText(data, kBaseNameOffset, "test", 80);
  // The empty test comes first because front() and back() may not be called on an empty vector.
  PutFixed32At(data, kBaseBeginFrameOffset, layout->messages.empty() ? 0 : layout->messages.front());
  PutFixed32At(data, kBaseLastFrameOffset, layout->messages.empty() ? 0 : layout->messages.back());
  PutFixed32At(data, kBaseFreeFrameOffset, layout->freeFrames.empty() ? 0 : layout->freeFrames.front());
  PutFixed32At(data, kBaseLastFreeOffset, layout->freeFrames.empty() ? 0 : layout->freeFrames.back());
  PutFixed32At(data, kBaseEndFrameOffset, static_cast<std::uint32_t>(data.size()));
  PutFixed16At(data, kBaseSzSqhdrOffset, kFrameHeaderSize);

  for (const Placed& message : messages) {
    AppendFixed32(*sqi, message.offset);
    AppendFixed32(*sqi, message.umsgid);
    AppendFixed32(*sqi, message.hash);
  }
  // Blank records come after the filled ones and are not counted in num_msg.
  for (std::uint32_t i = 0; i < blankRecords_; ++i) {
    AppendFixed32(*sqi, 0);
    AppendFixed32(*sqi, kBlankUmsgid);
    AppendFixed32(*sqi, kBlankHash);
  }
}

bool SquishBaseBuilder::WriteTo(const std::string& basePath, SquishLayout* layout, const std::string& sqdExt,
                                const std::string& sqiExt) const {
  Bytes sqd, sqi;
  Build(&sqd, &sqi, layout);
  // If the data file cannot be written, the index is not attempted. The layout has been filled by
  // then in either case.
  return WriteBytes(basePath + sqdExt, sqd) && WriteBytes(basePath + sqiExt, sqi);
}

Bytes EncodeSquishLastreads(const std::vector<std::uint32_t>& umsgids) {
  Bytes bytes;
  for (std::uint32_t umsgid : umsgids) AppendFixed32(bytes, umsgid);
  return bytes;
}

}  // namespace quarvel::testing
