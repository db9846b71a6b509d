// SPDX-License-Identifier: MIT
// Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/:
// the real sample bases, small bases built byte by byte with one fault each,
// and small configuration files of the three tossers.
//   make_seeds SAMPLES_DIR CORPUS_DIR
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "jam/header_stream.h"
#include "jam/jam_format.h"
#include "jam_writer/jam_base_builder.h"
#include "squish/squish_format.h"
#include "squish_writer/squish_base_builder.h"
#include "support/bbs_file_builder.h"

using quarvel::testing::Bytes;
using quarvel::testing::JamBaseBuilder;
using quarvel::testing::MessageSpec;
using quarvel::testing::PutFixed16At;
using quarvel::testing::PutFixed32At;
using quarvel::testing::ReadBytes;
using quarvel::testing::SetByte;
using quarvel::testing::WriteBytes;

namespace {

// Every path Emit builds starts from this, so main sets it before it calls the first seed
// function. Left empty, it would put the target folders directly under the root directory.
std::string corpusDir;
// Counts files, not seeds: an area seed adds two, its own file and the copy for the fix.
int written = 0;

// Writes one seed and stops the program if that fails. The name is the file name, so it has to be
// unique within its target. The call to itself goes one level deep, since "mend_fuzzer" does not
// match the test at the end.
void Emit(const std::string& target, const std::string& name, const Bytes& bytes) {
  std::string dir = corpusDir + "/" + target;
  // Results are ignored because the directories exist after the first seed; a real failure shows
  // up in the write below. mkdir makes one level at a time, so the corpus directory comes first
  // and its own parent has to exist.
  mkdir(corpusDir.c_str(), 0755);
  mkdir(dir.c_str(), 0755);
  if (!WriteBytes(dir + "/" + name, bytes)) {
    std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), name.c_str());
    std::exit(1);
  }
  ++written;
  // The fix is fuzzed on the same areas as the check.
  if (target == "area_check_fuzzer") Emit("mend_fuzzer", name, bytes);
}

// The area check's input: two lengths, then .JHR, .JDX and .JDT.
Bytes PackArea(const Bytes& jhr, const Bytes& jdx, const Bytes& jdt) {
  // Mirrors SplitIntoThreeFiles. With a .JHR of 1024 bytes and a .JDX of 8, the .JHR starts at
  // byte 8, the .JDX at 1032 and the .JDT at 1040. The .JDT needs no length, as it is whatever
  // remains.
  Bytes packed;
  quarvel::testing::AppendFixed32(packed, static_cast<std::uint32_t>(jhr.size()));
  quarvel::testing::AppendFixed32(packed, static_cast<std::uint32_t>(jdx.size()));
  packed.insert(packed.end(), jhr.begin(), jhr.end());
  packed.insert(packed.end(), jdx.begin(), jdx.end());
  packed.insert(packed.end(), jdt.begin(), jdt.end());
  return packed;
}

void EmitBuilt(const std::string& name, const JamBaseBuilder& builder) {
  Bytes jhr, jdx, jdt;
  builder.Build(&jhr, &jdx, &jdt);
  Emit("area_check_fuzzer", name, PackArea(jhr, jdx, jdt));
}

// Works on its own copy, so the caller's bytes stay whole. Input that is already short enough
// comes back unchanged and is never padded.
Bytes Prefix(Bytes bytes, std::size_t length) {
  if (bytes.size() > length) bytes.resize(length);
  return bytes;
}

// A message as a consistent tosser writes it, for the deep check.
MessageSpec Letter(std::uint32_t msgNum, const char* to) {
  namespace t = quarvel::testing;
  // Numbers have to start at 1: the text offset is (msgNum - 1) * 16, which for 0 would wrap to
  // 0xFFFFFFF0.
  MessageSpec msg;
  msg.msgNum = msgNum;
  t::AppendSubfield(msg.subfields, t::kSubfieldSenderName, "Sysop");
  t::AppendSubfield(msg.subfields, t::kSubfieldReceiverName, to);
  t::AppendSubfield(msg.subfields, t::kSubfieldMsgId, "2:5020/1042 " + std::to_string(msgNum));
  // Even numbers answer an id from another address than the one used above, so the reply id
  // matches no message built here.
  if (msgNum % 2 == 0) t::AppendSubfield(msg.subfields, t::kSubfieldReplyId, "2:5030/722 1");
  // Has to follow the last AppendSubfield, since the CRCs are taken from the subfields present at
  // this point. A caller that edits the subfields afterwards keeps the old CRCs.
  t::SetCrcsFromSubfields(msg);
  // Texts lie end to end in slots of 16 bytes: message 3 takes bytes 32 to 47.
  msg.txtOffset = (msgNum - 1) * 16;
  msg.txtLen = 16;
  return msg;
}

// The texts part doubles as the lastread file: two records, then filler.
Bytes TextsWithLastread(std::size_t size, std::uint32_t lastRead) {
  // WriteJamArea copies the front of this part into .JLR, so each record is four 32-bit values, 16
  // bytes. The second user stands one message further than the first: lastRead 6 gives 6 and 7.
  // Filler within the copied front is read as lastread records too.
  Bytes jdt;
  for (std::uint32_t user = 1; user <= 2; ++user) {
    quarvel::testing::AppendFixed32(jdt, 0x1234u + user);
    quarvel::testing::AppendFixed32(jdt, user);
    quarvel::testing::AppendFixed32(jdt, lastRead + user - 1);
    quarvel::testing::AppendFixed32(jdt, lastRead + user - 1);
  }
  // The max keeps both records whole when the requested size is below their 32 bytes.
  jdt.resize(std::max(size, jdt.size()), 'T');
  return jdt;
}

// The .JDT that Build returns serves here only for its size; TextsWithLastread makes the bytes
// that go into the seed.
void DeepSeeds() {
  Bytes jhr, jdx, jdt;
  JamBaseBuilder consistent;
  // Numbers 3 and 6 go to the named receiver, the other four to "All".
  for (std::uint32_t n = 1; n <= 6; ++n) consistent.Add(Letter(n, n % 3 ? "All" : "Anna Berg"));
  consistent.Build(&jhr, &jdx, &jdt);
  Emit("area_check_fuzzer", "deep-consistent", PackArea(jhr, jdx, TextsWithLastread(jdt.size(), 6)));

  // What a maintenance tool that sign-extends SubfieldLen leaves: the chain
  // breaks at the second (deleted) header, the index still reaches the rest.
  JamBaseBuilder broken;
  MessageSpec deleted = Letter(2, "All");
  deleted.deleted = true;
  broken.Add(Letter(1, "All")).Add(deleted).Add(Letter(3, "All")).Add(Letter(4, "All"));
  broken.Build(&jhr, &jdx, &jdt);
  // Patched after Build, so that the rest of the base is laid out for the true length. Offset 8 of
  // a message header holds SubfieldLen; a low byte of 0x93 (147) becomes 0xFFFFFF93 (4294967187)
  // when its sign is extended.
  PutFixed32At(jhr, broken.HeaderOffsets()[1] + 8, 0xFFFFFF93u);
  // The lastread records say 9 and 10, both beyond message 4, the highest in the base.
  Emit("area_check_fuzzer", "deep-broken-chain", PackArea(jhr, jdx, TextsWithLastread(jdt.size(), 9)));

  // One deep fault each: a subfield past SubfieldLen, stray bytes after the
  // last one, revision 2, a text past the end, wrong CRCs, an empty record.
  JamBaseBuilder faults;
  MessageSpec overrun = Letter(1, "All");
  // Offset 4 is the data length of the first subfield, the sender name: 5 bytes that now claim
  // 200, more than all the subfields of this message together.
  PutFixed32At(overrun.subfields, 4, 200);
  MessageSpec stray = Letter(2, "All");
  // Three bytes are too few for the 8-byte head of another subfield.
  stray.subfields.insert(stray.subfields.end(), {1, 2, 3});
  MessageSpec revision = Letter(3, "All");
  revision.revision = 2;
  MessageSpec longText = Letter(4, "All");
  longText.txtLen = 5000;
  MessageSpec crcs = Letter(5, "All");
  // Set after Letter has computed the right values, so the subfields themselves stay sound and
  // only the stored CRCs disagree.
  crcs.userCrc = 0xBE0B10BAu;
  crcs.msgIdCrc = 0;
  // Going from 5 straight to 7 is what leaves the index record of number 6 empty.
  faults.TextBytes(96).Add(overrun).Add(stray).Add(revision).Add(longText).Add(crcs).Add(Letter(7, "All"));
  faults.Build(&jhr, &jdx, &jdt);
  Emit("area_check_fuzzer", "deep-one-fault-each", PackArea(jhr, jdx, TextsWithLastread(jdt.size(), 3)));
}

void AreaSeeds(const std::string& samples) {
  struct Sample {
    const char* name;
    const char* jhr;
    const char* jdx;
    const char* jdt;
  };
  for (const Sample& s : {Sample{"sample-general", "general.jhr", "general.jdx", "general.jdt"},
                          Sample{"sample-elebbs", "elebbs.jhr", "elebbs.jdx", "elebbs.jdt"},
                          Sample{"sample-ra", "ra.jhr", "ra..jdx", "ra.jdt"}}) {
    Emit("area_check_fuzzer", s.name,
         PackArea(ReadBytes(samples + "/" + s.jhr), ReadBytes(samples + "/" + s.jdx),
                  ReadBytes(samples + "/" + s.jdt)));
  }
  // The front of a large real base: more than one chunk of headers.
  Emit("area_check_fuzzer", "sample-blog-mtw-front",
       PackArea(Prefix(ReadBytes(samples + "/BLOG-MTW.jhr"), quarvel::kHeaderChunkSize + 8000),
                Prefix(ReadBytes(samples + "/BLOG-MTW.jdx"), 4000),
                Bytes(64, 'T')));

  JamBaseBuilder clean;
  for (std::uint32_t n = 1; n <= 6; ++n) clean.AddMessage(n, n == 4);
  EmitBuilt("clean-six", clean);

  JamBaseBuilder duplicates;
  // An index has one place for a number, so at most one of the three headers numbered 2 can be
  // reached through it.
  duplicates.AddMessage(1).AddMessage(2).AddMessage(2).AddMessage(2);
  EmitBuilt("duplicate-numbers", duplicates);

  JamBaseBuilder badSignature;
  MessageSpec bad;
  bad.msgNum = 3;
  bad.badSignature = true;
  // A good message follows the damaged one, so the seed also covers how reading goes on after the
  // damage.
  badSignature.AddMessage(1).AddMessage(2).Add(bad).AddMessage(4);
  EmitBuilt("bad-signature-third", badSignature);

  JamBaseBuilder faults;
  MessageSpec farText;
  farText.msgNum = 2;
  farText.txtOffset = 5000;
  MessageSpec lowNumber;
  lowNumber.msgNum = 3;
  MessageSpec highNumber;
  highNumber.msgNum = 90;
  // Kept out of the index, because with a base number of 4 a record for 90 would stretch the index
  // to 87 records.
  highNumber.indexed = false;
  MessageSpec wrongIndex;
  wrongIndex.msgNum = 6;
  wrongIndex.overrideIndexOffset = true;
  wrongIndex.indexOffset = 4444;
  // The base number is 4, so messages 2 and 3 both lie below it.
  faults.BaseMsgNum(4).AddMessage(4).Add(farText).Add(lowNumber).Add(highNumber).AddMessage(5).Add(wrongIndex);
  // The header claims 9 active messages where six were added, and 64 bytes of text leave the
  // offset 5000 far outside.
  faults.ActiveMsgs(9).TextBytes(64);
  EmitBuilt("one-fault-each", faults);

  // Long subfields, and a header that straddles the end of the first chunk.
  JamBaseBuilder chunks;
  MessageSpec longSubfields;
  longSubfields.msgNum = 1;
  longSubfields.subfields = Bytes(quarvel::kHeaderChunkSize - 1000, 0x20);
  MessageSpec straddle;
  straddle.msgNum = 2;
  // The third header starts 30 bytes before the end of the first chunk.
  straddle.subfields = Bytes(1000 - 30 - 2 * 76, 0x21);
  // Counted from the first message header, with 76 bytes for each header: 76 + (chunk - 1000) + 76
  // + 818 = chunk - 30. If either subfield size changes, the other has to change with it, or the
  // third header no longer straddles the boundary.
  chunks.Add(longSubfields).Add(straddle).AddMessage(3).AddMessage(4);
  EmitBuilt("chunk-boundaries", chunks);

  JamBaseBuilder pastEnd;
  MessageSpec huge;
  huge.msgNum = 2;
  huge.overrideSubfieldLen = true;
  // Close enough to the 32-bit limit that adding the 76-byte header in 32 bits wraps to 60; only a
  // wider sum shows that the subfields end past the file.
  huge.subfieldLen = 0xFFFFFFF0u;
  pastEnd.AddMessage(1).Add(huge);
  EmitBuilt("subfields-past-end", pastEnd);

  {
    Bytes jhr, jdx, jdt;
    JamBaseBuilder trailing;
    trailing.AddMessage(1).AddMessage(2);
    trailing.Build(&jhr, &jdx, &jdt);
    // Both tails are shorter than one record: 50 bytes against a 76-byte message header, and 3
    // against an 8-byte index record.
    jhr.insert(jhr.end(), 50, 0xAA);
    jdx.insert(jdx.end(), 3, 0x01);
    Emit("area_check_fuzzer", "trailing-bytes", PackArea(jhr, jdx, jdt));
  }
  {
    JamBaseBuilder baseZero;
    MessageSpec zero;
    zero.msgNum = 7;
    zero.indexed = false;
    baseZero.BaseMsgNum(0).IndexRecords(0).Add(zero);
    EmitBuilt("base-zero-empty-index", baseZero);
  }
  DeepSeeds();
  Emit("area_check_fuzzer", "fixed-header-only",
       PackArea(quarvel::testing::EncodeFixedHeader(1, 3), Bytes(), Bytes()));
  Emit("area_check_fuzzer", "short-fixed-header",
       PackArea(Prefix(quarvel::testing::EncodeFixedHeader(1, 0), 700), Bytes(), Bytes()));
}

// areafile.kv: a 6-byte header, then records of base length + 9 x units.
void KelvoSeeds() {
  auto file = [](std::uint16_t first, std::uint16_t baseLength, std::uint16_t units, int records) {
    Bytes bytes(first, 0);
    PutFixed16At(bytes, 0, first);
    PutFixed16At(bytes, 2, baseLength);
    PutFixed16At(bytes, 4, units);
    // The step from record to record. Base length 250 with 3 units gives 277, so after a 64-byte
    // header the records start at 64, 341, 618 and 895.
    std::size_t stride = static_cast<std::size_t>(units) * 9 + baseLength;
    for (int i = 0; i < records; ++i) {
      std::size_t at = first + i * stride;
      bytes.resize(at + stride, 0);
      std::string tag = "AREA" + std::to_string(i);
      std::string path = "C:\\MAIL\\AREA" + std::to_string(i) + (i % 2 == 0 ? "\\" : "");
      for (std::size_t k = 0; k < tag.size(); ++k) SetByte(bytes, at + k, static_cast<std::uint8_t>(tag[k]));
      for (std::size_t k = 0; k < path.size(); ++k) SetByte(bytes, at + 112 + k, static_cast<std::uint8_t>(path[k]));
      // Records 2 and 3 each differ from the others in one field, here and in the byte at 242, so
      // a file needs at least four records to hold both cases.
      PutFixed16At(bytes, at + 227, i == 2 ? 0x0010 : 0x0001);
      SetByte(bytes, at + 242, i == 3 ? 2 : 3);
    }
    return bytes;
  };
  Emit("kelvo_fuzzer", "five-records", file(6, 244, 0, 5));
  Emit("kelvo_fuzzer", "units-and-gap", file(64, 250, 3, 4));
  Bytes cut = file(6, 244, 0, 3);
  // Of 738 bytes 638 remain. The last record starts at 494 and keeps 144 bytes: its path at 112
  // survives, the fields at 227 and 242 are gone.
  cut.resize(cut.size() - 100);
  Emit("kelvo_fuzzer", "cut-last-record", cut);
  Emit("kelvo_fuzzer", "header-only", file(6, 244, 0, 0));
  // A stride of 100 is below the 244 bytes read of a record, so reading the one at 6 runs on over
  // those starting at 106 and 206.
  Emit("kelvo_fuzzer", "short-stride", file(6, 100, 0, 6));
}

// fastecho.cfg: 4644-byte main block, extension, skipped 282-byte records,
// then 160-byte area records.
void FastEchoSeeds() {
  auto file = [](std::uint16_t skip, std::int16_t areas, std::uint32_t extension, const std::uint8_t* types) {
    Bytes bytes(4644, 0);
    PutFixed16At(bytes, 6, skip);
    PutFixed16At(bytes, 8, static_cast<std::uint16_t>(areas));
    PutFixed32At(bytes, 4640, extension);
    // The filler is not zero, so a reader that misjudges the start of the area records meets junk
    // instead of empty fields. With skip 1 and extension 10 they start at 4644 + 10 + 282 = 4936.
    bytes.resize(bytes.size() + extension + 282u * skip, 0x5A);
    for (int i = 0; i < areas; ++i) {
      std::size_t at = bytes.size();
      bytes.resize(at + 160, 0);
      std::string name = "Echo.Area" + std::to_string(i);
      std::string path = "D:\\JAM\\ECHO" + std::to_string(i) + "\\";
      for (std::size_t k = 0; k < name.size(); ++k) bytes[at + k] = static_cast<std::uint8_t>(name[k]);
      for (std::size_t k = 0; k < path.size(); ++k) bytes[at + 58 + k] = static_cast<std::uint8_t>(path[k]);
      // The caller's array has to hold six values; its size is not visible through the pointer.
      // Longer files go round the six again.
      bytes[at + 47] = types[i % 6];
    }
    return bytes;
  };
  const std::uint8_t types[6] = {0x03, 0x0B, 0x07, 0xF3, 0x00, 0x04};
  Emit("fastecho_fuzzer", "six-areas", file(1, 6, 10, types));
  Emit("fastecho_fuzzer", "two-batches", file(0, 27, 0, types));
  Bytes cut = file(2, 30, 0, types);
  // The last record keeps 70 of its 160 bytes. That still covers the byte at 47, but the path at
  // 58 is 14 characters long and loses its last two.
  cut.resize(cut.size() - 90);
  Emit("fastecho_fuzzer", "cut-second-batch", cut);
  Emit("fastecho_fuzzer", "no-areas", file(0, 0, 0, types));
}

// areas.xm: records of 400 bytes with length-prefixed texts.
void XmailSeeds() {
  auto file = [](int records, std::size_t extra) {
    Bytes bytes;
    for (int i = 0; i < records; ++i) {
      std::size_t at = bytes.size();
      bytes.resize(at + 400, 0);
      // One special case a record: 1 has an empty tag, 2 a path ending in a backslash, 3 another
      // value at offset 103.
      std::string tag = i == 1 ? "" : "XM.Area" + std::to_string(i);
      std::string path = "/var/spool/jam/area" + std::to_string(i) + (i == 2 ? "\\" : "");
      bytes[at] = static_cast<std::uint8_t>(tag.size());
      for (std::size_t k = 0; k < tag.size(); ++k) bytes[at + 1 + k] = static_cast<std::uint8_t>(tag[k]);
      bytes[at + 103] = i == 3 ? 2 : 4;
      bytes[at + 104] = static_cast<std::uint8_t>(path.size());
      for (std::size_t k = 0; k < path.size(); ++k) bytes[at + 105 + k] = static_cast<std::uint8_t>(path[k]);
    }
    bytes.resize(bytes.size() + extra, 0x11);
    return bytes;
  };
  Emit("xmail_fuzzer", "five-records", file(5, 0));
  Emit("xmail_fuzzer", "partial-last", file(2, 50));
  Bytes longTexts = file(1, 0);
  // A tag of 255 bytes runs from 1 to 255, across the path's length byte at 104 and into the path.
  // The path's own 255 bytes end at 359, still inside the 400-byte record.
  SetByte(longTexts, 0, 255);
  SetByte(longTexts, 104, 255);
  Emit("xmail_fuzzer", "longest-texts", longTexts);
}

// mareas.data: the layouts of the MBSE reader's test table.
void MbseSeeds() {
  using quarvel::testing::BuildMbseAreaFile;
  using quarvel::testing::MbseArea;
  const MbseArea fido{"Fidonet test", "FIDO.TEST", "/opt/mbse/var/mail/fido/test"};
  const MbseArea local{"Local chat", "", "/opt/mbse/var/mail/local/chat"};
  const MbseArea inactive{"Old area", "OLD.AREA", "/opt/mbse/var/mail/old", false};
  const MbseArea noBase{"No base", "NO.BASE", ""};
  const MbseArea bits{"Bits around", "BITS.AROUND", "/m/bits", false, true};
  Emit("mbse_fuzzer", "active-and-not", BuildMbseAreaFile({16, 804, 0, {fido, local, inactive, noBase}}));
  Emit("mbse_fuzzer", "bits-around-active", BuildMbseAreaFile({16, 804, 0, {bits, fido}}));
  // With 60 bytes of systems after each record the step is 864, so the file is 16 + 3 * 864 = 2608
  // bytes and divides evenly.
  Emit("mbse_fuzzer", "linked-systems", BuildMbseAreaFile({16, 804, 60, {fido, inactive, local}}));
  Emit("mbse_fuzzer", "newer-record", BuildMbseAreaFile({16, 1024, 40, {local, fido}}));
  Emit("mbse_fuzzer", "longer-header", BuildMbseAreaFile({32, 804, 0, {fido}}));
  Emit("mbse_fuzzer", "header-only", BuildMbseAreaFile({16, 804, 0, {}}));
  Bytes cut = BuildMbseAreaFile({16, 804, 24, {fido, local}});
  // Two steps of 828 no longer fit: 1655 bytes after the header leave a remainder of 827, the case
  // in which mbse_fuzzer expects a fatal stop and no areas.
  cut.pop_back();
  Emit("mbse_fuzzer", "cut-last-record", cut);
}

}  // namespace

// The Squish check's input: two lengths, then .SQD, .SQI and .SQL.
Bytes PackSquish(const Bytes& sqd, const Bytes& sqi, const Bytes& sql) {
  Bytes packed;
  quarvel::testing::AppendFixed32(packed, static_cast<std::uint32_t>(sqd.size()));
  quarvel::testing::AppendFixed32(packed, static_cast<std::uint32_t>(sqi.size()));
  packed.insert(packed.end(), sqd.begin(), sqd.end());
  packed.insert(packed.end(), sqi.begin(), sqi.end());
  packed.insert(packed.end(), sql.begin(), sql.end());
  return packed;
}

// Squish bases built byte by byte, sound and with one fault each. The real
// bases Husky's tools wrote are not ours to copy into the repository: fuzz/run
// takes them from where the tests find them, into the working corpus.
void SquishSeeds() {
  using quarvel::testing::EncodeSquishLastreads;
  using quarvel::testing::SquishBaseBuilder;
  using quarvel::testing::SquishFrameParts;
  using quarvel::testing::SquishLayout;
  const std::string target = "squish_check_fuzzer";
  SquishBaseBuilder sound;
  // The damages below index into this layout: they need three messages and two free frames, so
  // shortening this chain would put those indexes out of range.
  sound.AddMessage("All").AddFree(60).AddMessage("Test Sysop", "Two\rlines\r").AddMessage("J\x94rg").AddFree(20);
  Bytes sqd, sqi;
  SquishLayout layout;
  sound.Build(&sqd, &sqi, &layout);
  Bytes sql = EncodeSquishLastreads({1, 3});
  Emit(target, "sound", PackSquish(sqd, sqi, sql));
  Bytes emptySqd, emptySqi;
  SquishBaseBuilder().Build(&emptySqd, &emptySqi);
  Emit(target, "empty", PackSquish(emptySqd, emptySqi, {}));
  Bytes oneSqd, oneSqi;
  SquishBaseBuilder().AddMessage().BlankIndexRecords(3).Build(&oneSqd, &oneSqi);
  Emit(target, "one-frame-blank-records", PackSquish(oneSqd, oneSqi, {}));

  struct Damage {
    const char* name;
    std::size_t at;  // in .SQD
    std::uint32_t value;
  };
  // Built only after Build has filled the layout, as most offsets and some values are taken from
  // it.
  const Damage damages[] = {
      {"bad-frame-id", layout.messages[1] + quarvel::kFrameIdOffset, 0xAFAEBB53},
      {"link-outside", layout.messages[0] + quarvel::kFrameNextOffset, 100},
      {"prev-link", layout.messages[2] + quarvel::kFramePrevOffset, 256},
      {"msg-length", layout.messages[1] + quarvel::kFrameMsgLengthOffset, 0x7FFFFFFF},
      {"clen", layout.messages[1] + quarvel::kFrameClenOffset, 0x10000},
      {"loop", layout.messages[2] + quarvel::kFrameNextOffset, layout.messages[0]},
      {"last-frame", quarvel::kBaseLastFrameOffset, layout.messages[0]},
      {"free-into-messages", layout.freeFrames[1] + quarvel::kFrameNextOffset, layout.messages[1]},
      {"free-loop", layout.freeFrames[1] + quarvel::kFrameNextOffset, layout.freeFrames[0]},
      {"num-msg", quarvel::kBaseNumMsgOffset, 9},
      {"end-frame", quarvel::kBaseEndFrameOffset, 0xFFFFFF00},
      {"sz-sqhdr", quarvel::kBaseSzSqhdrOffset, 40},
  };
  for (const Damage& damage : damages) {
    // A fresh copy each time, so that damages do not add up from seed to seed.
    Bytes broken = sqd;
    PutFixed32At(broken, damage.at, damage.value);
    Emit(target, std::string("damaged-") + damage.name, PackSquish(broken, sqi, sql));
  }
  Bytes wrongIndex = sqi;
  // Zeroes the hash in the second index record; the next line changes the message id in the third.
  // The .SQD stays sound, so the two files disagree.
  PutFixed32At(wrongIndex, quarvel::kSquishIndexRecordSize + quarvel::kIndexHashOffset, 0);
  PutFixed32At(wrongIndex, 2 * quarvel::kSquishIndexRecordSize + quarvel::kIndexUmsgidOffset, 1);
  Emit(target, "damaged-index", PackSquish(sqd, wrongIndex, EncodeSquishLastreads({7})));

}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_seeds SAMPLES_DIR CORPUS_DIR\n");
    return 2;
  }
  corpusDir = argv[2];
  AreaSeeds(argv[1]);
  SquishSeeds();
  KelvoSeeds();
  FastEchoSeeds();
  XmailSeeds();
  MbseSeeds();
  // Reached only when every write succeeded, since Emit ends the program with status 1 at the
  // first failure.
  std::printf("%d seed files written to %s\n", written, corpusDir.c_str());
  return 0;
}
