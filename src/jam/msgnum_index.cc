// SPDX-License-Identifier: MIT
#include "jam/msgnum_index.h"

#include <random>

namespace quarvel {

namespace {

// Finds the position last added under a message number and links it to the new one through
// previous_. Numbers in the range set by UseDirectRange live in a plain array, the others in a
// hash table with linear probing, which is scrambled by a random seed once a probe run grows long.
constexpr std::size_t kInitialSlots = 2048;
// A probe run this long means the numbers do not spread by their value.
constexpr std::size_t kLongProbe = 48;

std::uint64_t RandomSeed() {
  std::random_device device;
  return (static_cast<std::uint64_t>(device()) << 32) ^ device() ^ 0x9E3779B97F4A7C15ull;
}

}  // namespace

void MsgNumIndex::Clear() {
  std::vector<std::uint32_t>().swap(direct_);
  directBase_ = 0;
  std::vector<Slot>().swap(slots_);
  std::vector<std::uint32_t>().swap(previous_);
  used_ = 0;
  scrambled_ = false;
}

// Unlike Clear, keeps the vectors' memory for the next use.
void MsgNumIndex::Reset() {
  direct_.clear();
  directBase_ = 0;
  slots_.clear();
  previous_.clear();
  used_ = 0;
  scrambled_ = false;
}

// To be called before numbers are added: those already in the hash are not moved to the array.
void MsgNumIndex::UseDirectRange(std::uint32_t base, std::size_t count) {
  directBase_ = base;
  direct_.assign(count, kNone);
  previous_.reserve(count);
}

std::size_t MsgNumIndex::Home(std::uint32_t msgNum) const {
  // The mask needs a power of two, which 2048 and its doublings are: unscrambled, 2049 goes to
  // slot 1.
  std::size_t mask = slots_.size() - 1;
  if (!scrambled_) return msgNum & mask;
  std::uint64_t mixed = (static_cast<std::uint64_t>(msgNum) ^ seed_) * 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(mixed >> 32) & mask;
}

void MsgNumIndex::Rebuild(std::size_t slotCount) {
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.assign(slotCount, Slot{0, kNone});
  std::size_t mask = slotCount - 1;
  for (const Slot& slot : old) {
    if (slot.latest == kNone) continue;
    std::size_t at = Home(slot.msgNum);
    while (slots_[at].latest != kNone) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

std::uint32_t MsgNumIndex::AddElsewhere(std::uint32_t msgNum, std::uint32_t position) {
  // Unsigned, so a number below the base wraps to a large distance (99 - 100 gives 4294967295) and
  // one compare tests both ends.
  std::uint32_t distance = msgNum - directBase_;
  std::uint32_t earlier;
  if (distance < direct_.size()) {
    earlier = direct_[distance];
    direct_[distance] = position;
  } else {
    earlier = AddToHash(msgNum, position);
  }
  // Positions arrive in order, each one more than the last.
  if (position == previous_.size()) {
    previous_.push_back(earlier);
  } else {
    if (position > previous_.size()) previous_.resize(position, kNone);
    previous_[position] = earlier;
  }
  return earlier;
}

std::uint32_t MsgNumIndex::AddToHash(std::uint32_t msgNum, std::uint32_t position) {
  // At most half full, so that probe runs stay short.
  if ((used_ + 1) * 2 > slots_.size()) Rebuild(slots_.empty() ? kInitialSlots : slots_.size() * 2);

  std::size_t mask = slots_.size() - 1;
  std::size_t at = Home(msgNum);
  std::size_t probes = 0;
  while (slots_[at].latest != kNone && slots_[at].msgNum != msgNum) {
    at = (at + 1) & mask;
    if (++probes == kLongProbe && !scrambled_) {
      // Reached by, say, the 49th multiple of 2048 in 2048 slots. Nothing is stored yet, so the
      // add can start over; the flag, set first, makes Rebuild use the new homes and lets this
      // happen only once.
      scrambled_ = true;
      seed_ = RandomSeed();
      Rebuild(slots_.size());
      return AddToHash(msgNum, position);
    }
  }

  std::uint32_t earlier = slots_[at].latest;
  // kNone marks a free slot, so it cannot serve as a position; used_ counts distinct numbers.
  if (earlier == kNone) {
    slots_[at].msgNum = msgNum;
    ++used_;
  }
  slots_[at].latest = position;
  return earlier;
}

}  // namespace quarvel
