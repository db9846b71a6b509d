// SPDX-License-Identifier: MIT
#include "jam/subfield_chain.h"

#include <algorithm>
#include <cstring>

namespace quarvel {

void SubfieldChain::Begin(std::uint32_t subfieldLen) {
  *this = SubfieldChain();
  length_ = subfieldLen;
}

void SubfieldChain::Stop(SubfieldFault fault, std::uint64_t at) {
  fault_ = fault;
  faultAt_ = static_cast<std::uint32_t>(at);
  state_ = State::kStopped;
}

// `bytes` is a whole subfield head; position_ is just past it.
void SubfieldChain::StartSubfield(const std::uint8_t* bytes) {
  JamSubfieldHead head;
  std::memcpy(head.bytes, bytes, kSubfieldHeadSize);
  if (position_ + head.DatLen() > length_) {
    faultLoId_ = head.LoId();
    faultDatLen_ = head.DatLen();
    Stop(SubfieldFault::kOverrun, position_ - kSubfieldHeadSize);
    return;
  }
  int kind = head.LoId() == kSubfieldReceiverName ? kReceiverSubfield
             : head.LoId() == kSubfieldMsgId      ? kMsgIdSubfield
             : head.LoId() == kSubfieldReplyId    ? kReplyIdSubfield
                                                  : -1;
  // The first subfield of a kind is the one readers go by.
  if (kind >= 0 && found_[kind]) kind = -1;
  if (kind >= 0) found_[kind] = true;
  dataKind_ = kind;
  dataLeft_ = head.DatLen();
  state_ = dataLeft_ != 0 ? State::kData : State::kHead;
}

void SubfieldChain::Feed(const std::uint8_t* data, std::size_t size) {
  fed_ += size;
  std::size_t i = 0;
  while (i < size && state_ != State::kStopped) {
    if (state_ == State::kData) {
      std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(dataLeft_, size - i));
      if (dataKind_ >= 0) crc_[dataKind_].Update(data + i, take);
      if (dataKind_ == kReceiverSubfield && recipientTaken_ < kCutRecipientLength) {
        std::size_t cut = static_cast<std::size_t>(std::min<std::uint64_t>(take, kCutRecipientLength - recipientTaken_));
        cutRecipientCrc_.Update(data + i, cut);
        recipientTaken_ += cut;
      }
      i += take;
      position_ += take;
      dataLeft_ -= take;
      if (dataLeft_ == 0) state_ = State::kHead;
      continue;
    }
    if (headHave_ == 0) {
      // A head starts here: the bytes left of SubfieldLen must hold one.
      if (length_ - position_ < kSubfieldHeadSize) {
        Stop(SubfieldFault::kLeftover, position_);
        break;
      }
      if (size - i >= kSubfieldHeadSize) {
        position_ += kSubfieldHeadSize;
        StartSubfield(data + i);
        i += kSubfieldHeadSize;
        continue;
      }
    }
    // A head split between two pieces.
    std::size_t take = std::min(kSubfieldHeadSize - headHave_, size - i);
    std::memcpy(head_ + headHave_, data + i, take);
    headHave_ += take;
    i += take;
    position_ += take;
    if (headHave_ == kSubfieldHeadSize) {
      headHave_ = 0;
      StartSubfield(head_);
    }
  }
}

SubfieldFacts SubfieldChain::Facts() const {
  SubfieldFacts facts;
  facts.bytesFed = fed_;
  facts.complete = fed_ == length_;
  facts.fault = fault_;
  facts.faultAt = faultAt_;
  facts.faultLoId = faultLoId_;
  facts.faultDatLen = faultDatLen_;
  for (int i = 0; i < kTrackedSubfields; ++i) facts.crcs[i] = found_[i] ? crc_[i].value() : kJamCrcOfNothing;
  facts.cutRecipientCrc = found_[kReceiverSubfield] ? cutRecipientCrc_.value() : kJamCrcOfNothing;
  return facts;
}

void ExamineSubfields(const std::uint8_t* data, std::uint32_t subfieldLen, std::uint64_t available,
                      SubfieldFacts* out) {
  SubfieldFacts& facts = *out;
  if (available < subfieldLen) {
    // Cut off by the end of the file: the facts say so, and nothing else.
    SubfieldChain chain;
    chain.Begin(subfieldLen);
    chain.Feed(data, static_cast<std::size_t>(available));
    facts = chain.Facts();
    return;
  }
  // All the bytes are here: the same walk as SubfieldChain's, without its
  // pieces. It finds the subfields whose CRCs count; the three CRCs are
  // taken after it, in one call.
  facts.bytesFed = subfieldLen;
  facts.complete = true;
  facts.fault = SubfieldFault::kNone;
  facts.faultAt = 0;
  facts.faultLoId = 0;
  facts.faultDatLen = 0;
  static_assert(kTrackedSubfields == 3, "JamCrc32OfThree takes the CRCs of three kinds");
  const std::uint8_t* texts[kTrackedSubfields] = {data, data, data};
  // A kind not found has no bytes, whose CRC is FFFFFFFFh: kJamCrcOfNothing.
  std::size_t sizes[kTrackedSubfields] = {0, 0, 0};
  // The tracked kinds are LoIDs 3, 4 and 5 in SubfieldKind's order, so one
  // compare tells whether a subfield is one of them.
  static_assert(kSubfieldMsgId == kSubfieldReceiverName + kMsgIdSubfield &&
                    kSubfieldReplyId == kSubfieldReceiverName + kReplyIdSubfield,
                "the tracked LoIDs follow each other in SubfieldKind's order");
  unsigned found = 0;  // bit k: a subfield of kind k was met
  const std::uint64_t length = subfieldLen;
  std::uint64_t at = 0;
  // While a head fits: a subfield costs one test of where the chain goes on
  // and one of whether its data stay inside SubfieldLen.
  while (length - at >= kSubfieldHeadSize) {
    const std::uint8_t* head = data + at;
    const std::uint16_t loId = DecodeFixed16(head + kSubfieldLoIdOffset);
    const std::uint32_t datLen = DecodeFixed32(head + kSubfieldDatLenOffset);
    const std::uint64_t dataAt = at + kSubfieldHeadSize;
    const std::uint64_t next = dataAt + datLen;
    if (next > length) {
      facts.fault = SubfieldFault::kOverrun;
      facts.faultAt = static_cast<std::uint32_t>(at);
      facts.faultLoId = loId;
      facts.faultDatLen = datLen;
      break;
    }
    const unsigned kind = static_cast<unsigned>(loId) - kSubfieldReceiverName;
    // The first subfield of a kind is the one readers go by.
    if (kind < kTrackedSubfields && (found & (1u << kind)) == 0) {
      found |= 1u << kind;
      texts[kind] = data + dataAt;
      sizes[kind] = datLen;
    }
    at = next;
  }
  // 1 to 7 bytes left: too few for a head.
  if (at != length && facts.fault == SubfieldFault::kNone) {
    facts.fault = SubfieldFault::kLeftover;
    facts.faultAt = static_cast<std::uint32_t>(at);
  }
  JamCrc32OfThree(texts, sizes, facts.crcs);
  facts.cutRecipientCrc = sizes[kReceiverSubfield] <= kCutRecipientLength
                              ? facts.crcs[kReceiverSubfield]
                              : JamCrc32(texts[kReceiverSubfield], kCutRecipientLength);
}

}  // namespace quarvel
