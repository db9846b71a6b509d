// SPDX-License-Identifier: MIT
// Writes a corpus of consistent JAM areas for the benchmark.
//
// Usage: make_corpus [--sparse-texts | --squish] DIR AREAS MESSAGES [SEED]
//
// DIR/areaNNNN.{JHR,JDX,JDT,JLR}: AREAS areas of MESSAGES message headers each,
//   numbered from a random BaseMsgNum on, about 3 % of them deleted, each with
//   100 to 300 bytes of subfields (addresses, names, subject, MSGID, PID,
//   SEEN-BY, PATH) and a text in .JDT of 120 bytes to 16 KiB. Every message,
//   deleted or not, has its index record pointing at its header, with the
//   UserCRC of its recipient; MSGIDcrc and REPLYcrc are those of its MSGID
//   and REPLYID (FFFFFFFFh without one), and ActiveMsgs is the number of
//   active headers; two lastread records in .JLR: a checker must find
//   nothing, the deep check included.
// DIR/areas.lst: the base paths (absolute), one a line.
// DIR/areafile.kv: a Kelvo area file listing the same base paths.
//
// --sparse-texts gives each .JDT its full length without writing the texts
// (a sparse file): a checker takes only its size, and the corpus of a large
// benchmark then costs far less disk. The headers and the index are the same
// bytes either way. The same arguments always give the same bytes.
//
// --squish writes Squish areas instead: DIR/areaNNNN.{SQD,SQI} of MESSAGES
// messages each, with the same senders, subjects and texts as the JAM areas
// (kludges as control information, the text after them in the frame), and
// about 3 % more frames freed among them and linked into the free chain;
// every index record points at its frame with the hash of its recipient.
// No areafile.kv: the benchmark finds them with --scan.
//
// Every file is written as a stream through a large buffer, so an area of a
// million messages needs no more memory than one of ten (a Squish area keeps
// 8 bytes a frame of its layout).
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "jam/jam_format.h"
#include "squish/squish_format.h"
#include "squish/squish_hash.h"
#include "support/config_file_builder.h"
#include "jam_writer/jam_base_builder.h"

namespace {

namespace t = quarvel::testing;
using t::Bytes;

// splitmix64: small, fast and the same on every platform.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [low, high].
  std::uint32_t Between(std::uint32_t low, std::uint32_t high) {
    return low + static_cast<std::uint32_t>(Next() % (static_cast<std::uint64_t>(high) - low + 1));
  }
  bool Percent(std::uint32_t percent) { return Next() % 100 < percent; }

 private:
  std::uint64_t state_;
};

const char* const kNames[] = {
    "Anna Berg",    "Jens Ulrich",   "Maria Costa",   "Peter Holm",   "Sven Larsen",  "Ivan Petrov",
    "Olga Smirnova", "Tom Baker",    "Lisa Meyer",    "Karl Novak",   "Eva Lindqvist", "Marco Rossi",
    "Dirk de Vries", "Hans Gruber",  "Nina Kowalski", "Paul Dupont",  "Alex Moreau",  "Sara Nilsson",
    "Jan Kraus",    "Mike Johnson",  "Rita Almeida",  "Tony Walsh",   "Ute Becker",   "Igor Volkov",
};
const char* const kAddresses[] = {
    "2:292/854",  "2:5020/1042", "2:5030/722", "2:292/100",  "2:201/330",  "2:5020/545",
    "2:280/5555", "2:240/1120",  "1:261/38",   "3:633/280",  "2:463/68",   "2:2448/44",
};
const char* const kSubjects[] = {
    "Tosser for Linux?",       "New echo rules",         "Nodelist segment",      "Packing JAM bases",
    "Binkd over IPv6",         "Weekend BBS meeting",    "Old modems for sale",   "Which editor?",
    "Point setup question",    "Echo statistics",        "Lost netmail",          "Fidonet history",
    "Crashmail routing",       "Time zones in kludges",  "Backup strategies",     "Hello from a new node",
};
const char* const kWords[] = {
    "the", "and", "node", "echo", "mail", "tosser", "base", "message", "packet", "area", "sysop",
    "point", "hub", "link", "file", "system", "from", "with", "this", "that", "have", "been", "will",
    "routing", "netmail", "nodelist", "binkd", "poll", "session", "uplink", "config", "kludge",
    "works", "fine", "here", "since", "years", "today", "yesterday", "again", "please", "thanks",
    "question", "answer", "problem", "after", "before", "every", "night", "morning", "cron", "job",
};

template <typename T, std::size_t N>
constexpr std::size_t Count(const T (&)[N]) {
  return N;
}

// A block of wrapped body text; message texts are slices of it.
std::string MakeTextPool(std::size_t size) {
  Random random(0x7E47u);
  std::string pool;
  pool.reserve(size + 100);
  std::size_t lineStart = 0;
  while (pool.size() < size) {
    pool += kWords[random.Next() % Count(kWords)];
    if (pool.size() - lineStart > 60 + random.Next() % 15) {
      pool += random.Percent(15) ? ".\r\r" : "\r";
      lineStart = pool.size();
    } else {
      pool += ' ';
    }
  }
  return pool;
}

// 55 % short, 33 % medium, 10 % long, 2 % very long texts; about 1.3 KiB mean.
std::uint32_t TextLength(Random& random) {
  std::uint32_t kind = random.Between(0, 99);
  if (kind < 55) return random.Between(120, 800);
  if (kind < 88) return random.Between(801, 2000);
  if (kind < 98) return random.Between(2001, 5000);
  return random.Between(5001, 16384);
}

// A buffered output file; any failure ends the program.
class Output {
 public:
  Output(const std::string& path) : path_(path) {
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) Fail("cannot create");
    buffer_.resize(1 << 20);
    std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
  }
  ~Output() { Close(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void Write(const void* data, std::size_t size) {
    if (size != 0 && std::fwrite(data, 1, size, file_) != size) Fail("cannot write");
  }
  void Write(const Bytes& bytes) { Write(bytes.data(), bytes.size()); }
  void WriteAt(std::uint64_t offset, const Bytes& bytes) {
    if (std::fflush(file_) != 0 ||
        pwrite(fileno(file_), bytes.data(), bytes.size(), static_cast<off_t>(offset)) !=
            static_cast<ssize_t>(bytes.size())) {
      Fail("cannot write");
    }
  }
  // Makes the file `size` bytes long without writing them.
  void Extend(std::uint64_t size) {
    if (std::fflush(file_) != 0 || ftruncate(fileno(file_), static_cast<off_t>(size)) != 0) Fail("cannot extend");
  }
  void Close() {
    if (file_ != nullptr && std::fclose(file_) != 0) Fail("cannot close");
    file_ = nullptr;
  }

 private:
  [[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "make_corpus: %s %s: %s\n", what, path_.c_str(), std::strerror(errno));
    std::exit(1);
  }
  std::string path_;
  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;
};

struct AreaTotals {
  std::uint64_t active = 0;
  std::uint64_t deleted = 0;
  std::uint64_t jhrBytes = 0;
  std::uint64_t jdtBytes = 0;
};

// Pads the subfields with a SEEN-BY line so that they come to `target` bytes.
void AppendSeenBy(Bytes& subfields, std::size_t target, Random& random) {
  if (subfields.size() + 9 > target) return;
  std::size_t length = target - subfields.size() - 8;
  std::string seenBy;
  std::uint32_t net = random.Between(200, 5100);
  while (seenBy.size() < length) {
    char node[24];
    std::snprintf(node, sizeof node, "%s%u/%u", seenBy.empty() ? "" : " ", net, random.Between(1, 9999));
    seenBy += node;
    if (random.Percent(20)) net = random.Between(200, 5100);
  }
  seenBy.resize(length);
  if (seenBy.back() == ' ' || seenBy.back() == '/') seenBy.back() = '0';
  t::AppendSubfield(subfields, t::kSubfieldSeenBy2D, seenBy);
}

AreaTotals WriteArea(const std::string& base, std::uint32_t messages, std::uint64_t seed, bool sparseTexts,
                     const std::string& textPool) {
  Random random(seed);
  AreaTotals totals;
  const std::uint32_t baseMsgNum = random.Between(1, 20000);
  std::uint32_t date = 1600000000 + random.Between(0, 50000000);

  Output jhr(base + ".JHR");
  Output jdx(base + ".JDX");
  Output jdt(base + ".JDT");
  Output jlr(base + ".JLR");
  jhr.Write(t::EncodeFixedHeader(baseMsgNum, 0));  // ActiveMsgs is written at the end

  std::uint64_t offset = quarvel::kFixedHeaderSize;
  std::uint64_t textOffset = 0;
  std::uint8_t indexRecord[quarvel::kIndexRecordSize];
  t::MessageSpec msg;
  for (std::uint32_t i = 0; i < messages; ++i) {
    const char* from = kNames[random.Next() % Count(kNames)];
    const char* address = kAddresses[random.Next() % Count(kAddresses)];
    bool reply = random.Percent(55);
    char replyId[48] = "";
    const char* to = reply ? kNames[random.Next() % Count(kNames)] : "All";
    std::string subject = reply ? "Re: " : "";
    subject += kSubjects[random.Next() % Count(kSubjects)];
    char msgId[48];
    std::snprintf(msgId, sizeof msgId, "%s %08lx", address, static_cast<unsigned long>(random.Next() & 0xFFFFFFFFu));

    msg.subfields.clear();
    t::AppendSubfield(msg.subfields, t::kSubfieldOAddress, address);
    t::AppendSubfield(msg.subfields, t::kSubfieldSenderName, from);
    t::AppendSubfield(msg.subfields, t::kSubfieldReceiverName, to);
    t::AppendSubfield(msg.subfields, t::kSubfieldSubject, subject);
    t::AppendSubfield(msg.subfields, t::kSubfieldMsgId, msgId);
    if (reply) {
      std::snprintf(replyId, sizeof replyId, "%s %08lx", kAddresses[random.Next() % Count(kAddresses)],
                    static_cast<unsigned long>(random.Next() & 0xFFFFFFFFu));
      t::AppendSubfield(msg.subfields, t::kSubfieldReplyId, replyId);
    }
    t::AppendSubfield(msg.subfields, t::kSubfieldPid, "hpt/lnx 1.9.0-cur");
    static const std::string kPath = "5020/1042 292/854";
    AppendSeenBy(msg.subfields, random.Between(100, 300) - (8 + kPath.size()), random);
    t::AppendSubfield(msg.subfields, t::kSubfieldPath2D, kPath);

    msg.msgNum = baseMsgNum + i;
    msg.deleted = random.Percent(3);
    date += random.Between(10, 4000);
    msg.dateWritten = date;
    msg.msgIdCrc = t::JamCrc32(msgId);
    msg.replyCrc = reply ? t::JamCrc32(replyId) : 0xFFFFFFFFu;
    msg.txtOffset = static_cast<std::uint32_t>(textOffset);
    msg.txtLen = TextLength(random);
    if (offset + quarvel::kMessageHeaderSize + msg.subfields.size() > 0xFFFFFFFFull ||
        textOffset + msg.txtLen > 0xFFFFFFFFull) {
      std::fprintf(stderr, "make_corpus: %s would pass 4 GiB; use fewer messages\n", base.c_str());
      std::exit(1);
    }

    jhr.Write(t::EncodeMessageHeader(msg));
    jhr.Write(msg.subfields);

    std::uint32_t userCrc = t::JamCrc32(to);
    std::uint32_t hdrOffset = static_cast<std::uint32_t>(offset);
    for (int b = 0; b < 4; ++b) {
      indexRecord[b] = static_cast<std::uint8_t>(userCrc >> (8 * b));
      indexRecord[4 + b] = static_cast<std::uint8_t>(hdrOffset >> (8 * b));
    }
    jdx.Write(indexRecord, sizeof indexRecord);

    std::uint64_t textDraw = random.Next();  // drawn either way: sparse or not, the headers agree
    if (!sparseTexts) {
      static const char kOrigin[] = "\r--- hpt/lnx 1.9.0-cur\r * Origin: Benchmark corpus\r";
      std::uint32_t body = msg.txtLen - (sizeof kOrigin - 1);
      // Each text starts at the beginning of a line of the pool.
      std::size_t start = textDraw % (textPool.size() - body - 200);
      const void* lineEnd = std::memchr(textPool.data() + start, '\r', 200);
      if (lineEnd != nullptr) start = static_cast<const char*>(lineEnd) - textPool.data() + 1;
      jdt.Write(textPool.data() + start, body);
      jdt.Write(kOrigin, sizeof kOrigin - 1);
    }

    if (msg.deleted) {
      ++totals.deleted;
    } else {
      ++totals.active;
    }
    offset += quarvel::kMessageHeaderSize + msg.subfields.size();
    textOffset += msg.txtLen;
  }
  if (sparseTexts) jdt.Extend(textOffset);
  // Two readers of the area, one a little behind the newest message.
  for (std::uint32_t reader = 0; reader < 2; ++reader) {
    const char* name = kNames[reader];
    std::uint32_t last = messages == 0 ? 0 : baseMsgNum + messages - 1 - reader * (messages / 2);
    Bytes record;
    quarvel::testing::AppendFixed32(record, t::JamCrc32(name));
    quarvel::testing::AppendFixed32(record, reader + 1);
    quarvel::testing::AppendFixed32(record, last);
    quarvel::testing::AppendFixed32(record, last);
    jlr.Write(record);
  }
  jhr.WriteAt(0, t::EncodeFixedHeader(baseMsgNum, static_cast<std::uint32_t>(totals.active)));
  totals.jhrBytes = offset;
  totals.jdtBytes = textOffset;
  return totals;
}

// A Squish area of `messages` messages and some 3 % free frames among them.
// The layout of the frames is drawn first, so that every frame's links are
// known when it is written.
AreaTotals WriteSquishArea(const std::string& base, std::uint32_t messages, std::uint64_t seed,
                           const std::string& textPool) {
  namespace q = quarvel;
  Random random(seed);
  struct Frame {
    std::uint32_t offset;
    std::uint32_t textLen;  // 0 for a free frame, whose length is in `freeLength`
    std::uint32_t freeLength;
  };
  std::vector<Frame> frames;
  frames.reserve(messages + messages / 25 + 1);
  std::uint64_t offset = q::kSquishBaseSize;
  // The control information of every message is a MSGID and a PID kludge of
  // fixed lengths, so a frame's length is known from its text's.
  static const std::string kPid = "\x01PID: hpt/lnx 1.9.0-cur";
  constexpr std::uint32_t kMsgIdLength = 7 + 11 + 1 + 8 + 1;  // "\x01MSGID: " address blank id, padded
  const std::uint32_t clen = kMsgIdLength + static_cast<std::uint32_t>(kPid.size());
  for (std::uint32_t i = 0; i < messages;) {
    Frame frame{static_cast<std::uint32_t>(offset), 0, 0};
    if (random.Percent(3)) {
      frame.freeLength = random.Between(200, 2000);
      offset += q::kFrameHeaderSize + frame.freeLength;
    } else {
      frame.textLen = TextLength(random);
      offset += q::kFrameHeaderSize + q::kXmsgSize + clen + frame.textLen;
      ++i;
    }
    if (offset > 0xFFFFFFFFull) {
      std::fprintf(stderr, "make_corpus: %s would pass 4 GiB; use fewer messages\n", base.c_str());
      std::exit(1);
    }
    frames.push_back(frame);
  }
  // Each frame's neighbours in its own chain.
  std::vector<std::uint32_t> next(frames.size(), 0);
  std::vector<std::uint32_t> prev(frames.size(), 0);
  std::uint32_t firstMessage = 0, lastMessage = 0, firstFree = 0, lastFree = 0;
  {
    std::size_t lastMessageAt = SIZE_MAX, lastFreeAt = SIZE_MAX;
    for (std::size_t k = 0; k < frames.size(); ++k) {
      bool free = frames[k].textLen == 0;
      std::size_t& last = free ? lastFreeAt : lastMessageAt;
      if (last != SIZE_MAX) {
        next[last] = frames[k].offset;
        prev[k] = frames[last].offset;
      } else {
        (free ? firstFree : firstMessage) = frames[k].offset;
      }
      last = k;
    }
    if (lastMessageAt != SIZE_MAX) lastMessage = frames[lastMessageAt].offset;
    if (lastFreeAt != SIZE_MAX) lastFree = frames[lastFreeAt].offset;
  }

  Output sqd(base + ".SQD");
  Output sqi(base + ".SQI");
  Bytes header(q::kSquishBaseSize, 0);
  sqd.Write(header);  // written again at the end
  AreaTotals totals;
  Bytes frameHeader(q::kFrameHeaderSize);
  Bytes xmsg(q::kXmsgSize);
  Bytes record;
  std::uint32_t umsgid = 0;
  for (std::size_t k = 0; k < frames.size(); ++k) {
    const Frame& frame = frames[k];
    bool free = frame.textLen == 0;
    std::fill(frameHeader.begin(), frameHeader.end(), 0);
    t::PutFixed32At(frameHeader, q::kFrameIdOffset, q::kFrameId);
    t::PutFixed32At(frameHeader, q::kFrameNextOffset, next[k]);
    t::PutFixed32At(frameHeader, q::kFramePrevOffset, prev[k]);
    if (free) {
      t::PutFixed32At(frameHeader, q::kFrameLengthOffset, frame.freeLength);
      t::PutFixed16At(frameHeader, q::kFrameTypeOffset, q::kFrameFree);
      sqd.Write(frameHeader);
      Bytes stale(frame.freeLength, 0);
      sqd.Write(stale);
      ++totals.deleted;
      continue;
    }
    std::uint32_t msgLength = static_cast<std::uint32_t>(q::kXmsgSize) + clen + frame.textLen;
    t::PutFixed32At(frameHeader, q::kFrameLengthOffset, msgLength);
    t::PutFixed32At(frameHeader, q::kFrameMsgLengthOffset, msgLength);
    t::PutFixed32At(frameHeader, q::kFrameClenOffset, clen);
    sqd.Write(frameHeader);

    const char* from = kNames[random.Next() % Count(kNames)];
    bool reply = random.Percent(55);
    const char* to = reply ? kNames[random.Next() % Count(kNames)] : "All";
    std::string subject = reply ? "Re: " : "";
    subject += kSubjects[random.Next() % Count(kSubjects)];
    std::fill(xmsg.begin(), xmsg.end(), 0);
    ++umsgid;
    t::PutFixed32At(xmsg, q::kXmsgAttrOffset, q::kMsgUid);
    std::memcpy(xmsg.data() + q::kXmsgFromOffset, from, std::strlen(from));
    std::memcpy(xmsg.data() + q::kXmsgToOffset, to, std::strlen(to));
    std::memcpy(xmsg.data() + q::kXmsgSubjOffset, subject.data(), std::min<std::size_t>(subject.size(), 71));
    t::PutFixed32At(xmsg, q::kXmsgUmsgidOffset, umsgid);
    sqd.Write(xmsg);
    char msgId[64];
    std::snprintf(msgId, sizeof msgId, "\x01MSGID: %-11.11s %08lx", kAddresses[random.Next() % Count(kAddresses)],
                  static_cast<unsigned long>(random.Next() & 0xFFFFFFFFu));
    sqd.Write(msgId, kMsgIdLength);
    sqd.Write(kPid.data(), kPid.size());
    static const char kOrigin[] = "\r--- hpt/lnx 1.9.0-cur\r * Origin: Benchmark corpus\r";
    std::uint32_t body = frame.textLen - (sizeof kOrigin - 1);
    std::size_t start = random.Next() % (textPool.size() - body - 200);
    const void* lineEnd = std::memchr(textPool.data() + start, '\r', 200);
    if (lineEnd != nullptr) start = static_cast<const char*>(lineEnd) - textPool.data() + 1;
    sqd.Write(textPool.data() + start, body);
    sqd.Write(kOrigin, sizeof kOrigin - 1);

    record.clear();
    t::AppendFixed32(record, frame.offset);
    t::AppendFixed32(record, umsgid);
    t::AppendFixed32(record, q::SquishHash(to, /*signedChars=*/false));
    sqi.Write(record);
    ++totals.active;
  }
  t::PutFixed16At(header, q::kBaseLenOffset, q::kSquishBaseSize);
  t::PutFixed32At(header, q::kBaseNumMsgOffset, messages);
  t::PutFixed32At(header, q::kBaseHighMsgOffset, messages);
  t::PutFixed32At(header, q::kBaseUidOffset, messages + 1);
  t::PutFixed32At(header, q::kBaseBeginFrameOffset, firstMessage);
  t::PutFixed32At(header, q::kBaseLastFrameOffset, lastMessage);
  t::PutFixed32At(header, q::kBaseFreeFrameOffset, firstFree);
  t::PutFixed32At(header, q::kBaseLastFreeOffset, lastFree);
  t::PutFixed32At(header, q::kBaseEndFrameOffset, static_cast<std::uint32_t>(offset));
  t::PutFixed16At(header, q::kBaseSzSqhdrOffset, q::kFrameHeaderSize);
  sqd.WriteAt(0, header);
  totals.jhrBytes = offset;
  return totals;
}

std::string AreaTag(std::uint32_t area) {
  static const char* const kTags[] = {"SYSOP", "FIDOTEST", "LINUX", "BBS_CARRIER", "NET292.GENERAL",
                                      "MODERATORS", "HPT.ENG", "BINKD", "COOKING", "RU.FIDOGUIDE"};
  char tag[64];
  std::snprintf(tag, sizeof tag, "%s.%04u", kTags[area % Count(kTags)], area + 1);
  return tag;
}

bool ParseCount(const char* text, std::uint64_t max, std::uint64_t* value) {
  char* end = nullptr;
  errno = 0;
  unsigned long long n = std::strtoull(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || n > max) return false;
  *value = n;
  return true;
}

int Usage() {
  std::fprintf(stderr, "usage: make_corpus [--sparse-texts | --squish] DIR AREAS MESSAGES [SEED]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool sparseTexts = false;
  bool squish = false;
  std::vector<const char*> args;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--squish") == 0) {
      squish = true;
    } else if (std::strcmp(argv[i], "--sparse-texts") == 0) {
      sparseTexts = true;
    } else {
      args.push_back(argv[i]);
    }
  }
  std::uint64_t areas = 0;
  std::uint64_t messages = 0;
  std::uint64_t seed = 1;
  if (args.size() < 3 || args.size() > 4 || !ParseCount(args[1], 65535, &areas) || areas == 0 ||
      !ParseCount(args[2], 0xFFFFFFFFull, &messages) ||
      (args.size() == 4 && !ParseCount(args[3], UINT64_MAX, &seed))) {
    return Usage();
  }

  std::error_code error;
  std::filesystem::create_directories(args[0], error);
  std::filesystem::path dir = std::filesystem::absolute(args[0], error);
  if (error) {
    std::fprintf(stderr, "make_corpus: %s: %s\n", args[0], error.message().c_str());
    return 1;
  }
  dir = dir.lexically_normal();

  const std::string textPool = sparseTexts && !squish ? std::string() : MakeTextPool(1 << 18);
  if (squish) {
    Output list((dir / "areas.lst").string());
    AreaTotals all;
    for (std::uint32_t area = 0; area < areas; ++area) {
      char name[16];
      std::snprintf(name, sizeof name, "area%04u", area + 1);
      std::string base = (dir / name).string();
      AreaTotals totals =
          WriteSquishArea(base, static_cast<std::uint32_t>(messages), seed * 1000003u + area, textPool);
      all.active += totals.active;
      all.deleted += totals.deleted;
      all.jhrBytes += totals.jhrBytes;
      std::string line = base + "\n";
      list.Write(line.data(), line.size());
    }
    std::printf("%llu Squish areas, %llu messages and %llu free frames, %llu bytes of .SQD\n",
                static_cast<unsigned long long>(areas), static_cast<unsigned long long>(all.active),
                static_cast<unsigned long long>(all.deleted), static_cast<unsigned long long>(all.jhrBytes));
    return 0;
  }
  // Records of base length 256 and 8 units of 9 bytes: a stride of 328.
  t::KelvoFileLayout areaFile{.firstRecord = 6, .baseLength = 256, .unitCount = 8};
  Output list((dir / "areas.lst").string());
  AreaTotals all;
  for (std::uint32_t area = 0; area < areas; ++area) {
    char name[16];
    std::snprintf(name, sizeof name, "area%04u", area + 1);
    std::string base = (dir / name).string();
    if (base.size() > 114) {
      std::fprintf(stderr, "make_corpus: base path %s is too long for a Kelvo area file\n", base.c_str());
      return 1;
    }
    AreaTotals totals = WriteArea(base, static_cast<std::uint32_t>(messages), seed * 1000003u + area,
                                  sparseTexts, textPool);
    all.active += totals.active;
    all.deleted += totals.deleted;
    all.jhrBytes += totals.jhrBytes;
    all.jdtBytes += totals.jdtBytes;
    std::string line = base + "\n";
    list.Write(line.data(), line.size());
    areaFile.areas.push_back({AreaTag(area), base, t::kKelvoJamBase, 0});
  }
  list.Close();
  if (!t::WriteBytes((dir / "areafile.kv").string(), t::BuildKelvoAreaFile(areaFile))) {
    std::fprintf(stderr, "make_corpus: cannot write %s\n", (dir / "areafile.kv").c_str());
    return 1;
  }
  std::printf("%llu areas, %llu active and %llu deleted headers, %llu bytes of headers, %llu bytes of texts%s\n",
              static_cast<unsigned long long>(areas), static_cast<unsigned long long>(all.active),
              static_cast<unsigned long long>(all.deleted), static_cast<unsigned long long>(all.jhrBytes),
              static_cast<unsigned long long>(all.jdtBytes), sparseTexts ? " (sparse)" : "");
  return 0;
}
