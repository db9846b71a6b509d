#include "jam/subfield_chain.h"

#include <algorithm>
#include <cstring>

namespace quarvel {

void SubfieldChain::Begin(std::uint32_t subfieldLen) {
  length_ = subfieldLen;
  fed_ = 0;
  position_ = 0;
  state_ = State::kHead;
  headHave_ = 0;
  dataLeft_ = 0;
  dataTracked_ = -1;
  for (int i = 0; i < kTrackedCount; ++i) {
    found_[i] = false;
    crc_[i].Reset();
  }
  fault_ = Fault::kNone;
  faultAt_ = 0;
  faultLoId_ = 0;
  faultDatLen_ = 0;
}

void SubfieldChain::Stop(Fault fault, std::uint64_t at) {
  fault_ = fault;
  faultAt_ = static_cast<std::uint32_t>(at);
  state_ = State::kStopped;
}

// `head` is a whole subfield head; position_ is just past it.
void SubfieldChain::StartSubfield(const std::uint8_t* bytes) {
  JamSubfieldHead head;
  std::memcpy(head.bytes, bytes, kSubfieldHeadSize);
  std::uint16_t loId = head.LoId();
  std::uint32_t datLen = head.DatLen();
  if (position_ + datLen > length_) {
    faultLoId_ = loId;
    faultDatLen_ = datLen;
    Stop(Fault::kOverrun, position_ - kSubfieldHeadSize);
    return;
  }
  int tracked = loId == kSubfieldReceiverName ? kReceiver
                : loId == kSubfieldMsgId      ? kMsgId
                : loId == kSubfieldReplyId    ? kReplyId
                                              : -1;
  // The first subfield of a kind is the one readers go by.
  if (tracked >= 0 && found_[tracked]) tracked = -1;
  if (tracked >= 0) found_[tracked] = true;
  dataTracked_ = tracked;
  dataLeft_ = datLen;
  state_ = datLen != 0 ? State::kData : State::kHead;
}

void SubfieldChain::Feed(const std::uint8_t* data, std::size_t size) {
  fed_ += size;
  std::size_t i = 0;
  while (i < size && state_ != State::kStopped) {
    if (state_ == State::kData) {
      std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(dataLeft_, size - i));
      if (dataTracked_ >= 0) crc_[dataTracked_].Update(data + i, take);
      i += take;
      position_ += take;
      dataLeft_ -= take;
      if (dataLeft_ == 0) state_ = State::kHead;
      continue;
    }
    if (headHave_ == 0) {
      // A head starts here: the bytes left of SubfieldLen must hold one.
      if (length_ - position_ < kSubfieldHeadSize) {
        Stop(Fault::kLeftover, position_);
        break;
      }
      if (size - i >= kSubfieldHeadSize) {
        position_ += kSubfieldHeadSize;
        StartSubfield(data + i);
        i += kSubfieldHeadSize;
        continue;
      }
    }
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

}  // namespace quarvel
