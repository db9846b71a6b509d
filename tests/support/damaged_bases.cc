// SPDX-License-Identifier: MIT
#include "support/damaged_bases.h"

#include <gtest/gtest.h>

namespace quarvel::testing {

// Supplies message bases with known damage, together with the repair codes expected for each.
// Letter makes a consistent message, and a case's setup adds such messages to the builder, often
// with a field changed after Letter has computed the rest. Where the builder's settings are not
// enough, the case's damage function edits the written files through Patch. It needs the header
// offsets of that build, so it can only run after the files are written.
MessageSpec Letter(std::uint32_t msgNum, const std::string& to, const std::string& replyTo) {
  MessageSpec msg;
  msg.msgNum = msgNum;
  AppendSubfield(msg.subfields, kSubfieldOAddress, "2:5020/1042");
  AppendSubfield(msg.subfields, kSubfieldSenderName, "Sysop");
  AppendSubfield(msg.subfields, kSubfieldReceiverName, to);
  AppendSubfield(msg.subfields, kSubfieldSubject, "Hello");
  AppendSubfield(msg.subfields, kSubfieldMsgId, "2:5020/1042 " + std::to_string(0x65a1c000 + msgNum));
  if (!replyTo.empty()) AppendSubfield(msg.subfields, kSubfieldReplyId, replyTo);
  // Must follow the last subfield, because the CRCs are taken from the subfields.
  SetCrcsFromSubfields(msg);
  // Each message has a 16-byte text slot: number 1 is at 0, number 3 at 32, and number 1001 shares
  // offset 0 again.
  msg.txtOffset = (msgNum - 1) % 1000 * 16;
  msg.txtLen = 16;
  std::string text = "Text of #" + std::to_string(msgNum);
  // Pads with dots or cuts, so that the text has the 16 bytes txtLen declares.
  text.resize(16, '.');
  msg.text.assign(text.begin(), text.end());
  return msg;
}

// Must stay the same expression as the MSGID in Letter, or a reply built with it would name no
// message.
std::string MsgIdOf(std::uint32_t msgNum) { return "2:5020/1042 " + std::to_string(0x65a1c000 + msgNum); }

void Letters(JamBaseBuilder& b, std::uint32_t from, std::uint32_t to) {
  for (std::uint32_t n = from; n <= to; ++n) b.Add(Letter(n));
}

void Patch(const std::string& path, const std::function<void(Bytes&)>& patch) {
  Bytes bytes = ReadBytes(path);
  patch(bytes);
  // A failed assertion leaves only this function; the caller carries on.
  ASSERT_TRUE(WriteBytes(path, bytes));
}

std::vector<DamageCase> DamageCases() {
  // Each entry holds a name, setup, damage and expected codes; damage is nullptr where setup alone
  // does the harm. Offsets count from zero, so o[1] is the header of the second message added.
  return {
    {"WrongActiveCount", [](JamBaseBuilder& b) { Letters(b, 1, 5); b.ActiveMsgs(200); }, nullptr,
     {"fixed-active-count"}},
    {"DuplicateNumberTheIndexPointedAtKeepsIt",
     [](JamBaseBuilder& b) {
       Letters(b, 1, 3);
       MessageSpec second = Letter(2, "Anna Berg");
       // Letters 1 to 3 fill bytes 0 to 47, so the duplicate gets a slot of its own instead of the
       // offset 16 that Letter gives number 2.
       second.txtOffset = 48;
       b.Add(second);
     },
     nullptr, {"renumbered-duplicate", "fixed-index"}},
    {"NumberBelowBaseLowersIt",
     [](JamBaseBuilder& b) {
       b.BaseMsgNum(10);
       Letters(b, 10, 14);
       MessageSpec low = Letter(7);
       low.indexed = false;
       b.Add(low);
     },
     nullptr, {"lowered-base-msgnum", "fixed-index"}},
    {"NumbersFarBelowABaseNearTheTopLowerIt",
     [](JamBaseBuilder& b) {
       // In 32-bit arithmetic 1 - 0xFFFFFF80 wraps to 129, so a plain subtraction would place
       // number 1 slightly above the base instead of far below it.
       b.BaseMsgNum(0xFFFFFF80u);
       for (std::uint32_t n = 1; n <= 200; ++n) {
         MessageSpec low = Letter(n);
         low.indexed = false;
         b.Add(low);
       }
     },
     nullptr, {"lowered-base-msgnum", "fixed-index"}},
    {"GarbageNumberIsRenumbered",
     [](JamBaseBuilder& b) {
       Letters(b, 1, 4);
       MessageSpec wild = Letter(5);
       // Changed after Letter has run, so the text slot and MSGID are still those of number 5.
       wild.msgNum = 0x7FFF0000u;
       wild.indexed = false;
       b.Add(wild);
     },
     nullptr, {"renumbered-duplicate", "fixed-index"}},
    {"NumberAboveTheIndexIsCovered",
     [](JamBaseBuilder& b) {
       Letters(b, 1, 4);
       b.IndexRecords(2);
     },
     nullptr, {"fixed-index"}},
    {"BadSignatureMidChainMessagesAfterItKept",
     [](JamBaseBuilder& b) {
       Letters(b, 1, 6);
       MessageSpec broken = Letter(7);
       broken.badSignature = true;
       broken.indexed = false;
       b.Add(broken);
       // Good headers after the broken one show whether reading picks up again behind it.
       Letters(b, 8, 10);
     },
     nullptr, {"resynced-headers", "fixed-active-count", "fixed-index"}},
    {"StaleBytesBetweenHeadersAreLeftOut",
     [](JamBaseBuilder& b) { Letters(b, 1, 5); },
     [](const std::string& base, const Offsets& o) {
       // 25 stale bytes after header 3, as a writer that shrank a header in
       // place leaves them: the chain runs into them.
       Patch(base + ".JHR", [&](Bytes& jhr) {
         Bytes stale = {0, 0, 0, 'h', 'p', 't', '/', 'l', 'n', 'x', ' ', '1', '.', '9', ' ',
                        '2', '0', '2', '4', '-', '0', '3', '-', '0', '2'};
         jhr.insert(jhr.begin() + o[3], stale.begin(), stale.end());
       });
       Patch(base + ".JDX", [&](Bytes& jdx) {
         // An index record is 8 bytes with the header offset in its second half. Records 3 and 4,
         // counted from zero, follow their headers by 25 bytes, so the index still points at real
         // headers.
         PutFixed32At(jdx, 3 * 8 + 4, o[3] + 25);
         PutFixed32At(jdx, 4 * 8 + 4, o[4] + 25);
       });
     },
     {"resynced-headers", "fixed-index"}},
    {"TextPartlyPastTheEndIsCut",
     [](JamBaseBuilder& b) {
       Letters(b, 1, 3);
       // Letter 3 has its text at 32 to 47, so with 40 bytes only 8 of its 16 remain.
       b.TextBytes(40);
     },
     nullptr, {"cut-text-length"}},
    {"TextOffsetPastTheEndIsCutToNothing",
     [](JamBaseBuilder& b) {
       Letters(b, 1, 2);
       MessageSpec far = Letter(3);
       far.txtOffset = 5000;
       // txtLen stays 16, so the header still claims text at 5000 although none is supplied.
       far.text.clear();
       b.Add(far).TextBytes(32);
     },
     nullptr, {"cut-text-length"}},
    {"SubfieldRunningPastSubfieldLenIsCut",
     [](JamBaseBuilder& b) {
       MessageSpec a = Letter(2);
       a.subfields.clear();
       AppendSubfield(a.subfields, kSubfieldReceiverName, "All");
       AppendSubfield(a.subfields, kSubfieldPid, "GED");
       // The first subfield takes 8 bytes of head and 3 of data, so the second starts at 11 and
       // its DatLen is at 15. It now claims 40 bytes where 3 follow.
       PutFixed32At(a.subfields, 15, 40);
       // The MSGID that Letter added is gone, so its CRCs no longer fit.
       SetCrcsFromSubfields(a);
       b.Add(Letter(1)).Add(a).Add(Letter(3));
     },
     nullptr, {"cut-subfields"}},
    {"SubfieldLenRunningIntoTheNextHeaderIsCutBeforeIt",
     [](JamBaseBuilder& b) { Letters(b, 1, 4); },
     [](const std::string& base, const Offsets& o) {
       // Header 2 declares 64 subfield bytes more than it wrote: its
       // SubfieldLen reaches into header 3.
       Patch(base + ".JHR", [&](Bytes& jhr) { PutFixed32At(jhr, o[1] + 8, o[2] - o[1] - 76 + 64); });
     },
     {"cut-subfields"}},
    {"SubfieldLenRunningIntoTheNextHeaderWithAWholeChainIsCutBeforeIt",
     [](JamBaseBuilder& b) { Letters(b, 1, 4); },
     [](const std::string& base, const Offsets& o) {
       // Header 2 declares 9 subfield bytes more than it wrote: read as a
       // subfield, header 3's signature and revision make a head with a
       // DatLen of 1, so header 2's chain is whole, and ends inside header 3.
       Patch(base + ".JHR", [&](Bytes& jhr) { PutFixed32At(jhr, o[1] + 8, o[2] - o[1] - 76 + 9); });
     },
     {"cut-subfields"}},
    {"IntactHeaderInsideSubfieldsThatBreakIsKept",
     [](JamBaseBuilder& b) { Letters(b, 1, 4); },
     [](const std::string& base, const Offsets& o) {
       // Header 2's last subfield (its MSGID) is made to run over the whole
       // of header 3, and 3 stray bytes end its SubfieldLen: its chain
       // breaks, and header 3, whole, lies inside the bytes it claims.
       Patch(base + ".JHR", [&](Bytes& jhr) {
         // Subfields start after the 76-byte fixed part of the header. The loop steps over each
         // 8-byte head and its data, leaving `last` at the final subfield before header 3.
         std::size_t at = o[1] + 76, last = at;
         while (at < o[2]) {
           last = at;
           at += 8 + (jhr[at + 4] | (jhr[at + 5] << 8) | (jhr[at + 6] << 16) | (jhr[at + 7] << 24));
         }
         // The data starts at last + 8 and now ends at o[3], the end of header 3.
         PutFixed32At(jhr, last + 4, static_cast<std::uint32_t>(o[3] - (last + 8)));
         // The three bytes left over are too few for another 8-byte head, which is what breaks the
         // chain.
         PutFixed32At(jhr, o[1] + 8, static_cast<std::uint32_t>(o[3] + 3 - (o[1] + 76)));
         jhr.insert(jhr.begin() + o[3], {7, 7, 7});
       });
       // Header 4 moved by the three inserted bytes, and its index record must follow.
       Patch(base + ".JDX", [&](Bytes& jdx) { PutFixed32At(jdx, 3 * 8 + 4, o[3] + 3); });
     },
     {"cut-subfields"}},
    {"SubfieldLenPastTheEndOfTheFile",
     [](JamBaseBuilder& b) { Letters(b, 1, 3); },
     [](const std::string& base, const Offsets& o) {
       Patch(base + ".JHR", [&](Bytes& jhr) { PutFixed32At(jhr, o[2] + 8, 100000); });
     },
     {"cut-subfields"}},
    {"WrongCrcsAndRevision",
     [](JamBaseBuilder& b) {
       MessageSpec a = Letter(1);
       a.msgIdCrc = 0x1234;
       MessageSpec c = Letter(2);
       c.revision = 0;
       b.Add(a).Add(c);
       b.ActiveMsgs(7);
     },
     nullptr, {"fixed-crcs", "fixed-active-count"}},
    {"IndexRecordPointingElsewhere",
     [](JamBaseBuilder& b) {
       Letters(b, 1, 3);
       MessageSpec m = Letter(4);
       m.overrideIndexOffset = true;
       // JAM message headers begin at 1024, behind the fixed header, so this record leads to the
       // first message instead of the fourth.
       m.indexOffset = 1024;
       b.Add(m);
     },
     nullptr, {"fixed-index"}},
    {"WrongUserCrc",
     [](JamBaseBuilder& b) {
       MessageSpec m = Letter(1, "Anna Berg");
       m.overrideUserCrc = true;
       // Only the index gets this value; the recipient in the header stays right.
       m.userCrc = 0xDEADBEEF;
       b.Add(m).Add(Letter(2));
     },
     nullptr, {"fixed-index"}},
    {"TrailingBytesOfHeadersAndIndexDropped",
     [](JamBaseBuilder& b) { Letters(b, 1, 3); b.ActiveMsgs(2); },
     [](const std::string& base, const Offsets&) {
       // Forty bytes are too few for a 76-byte header, and the five below too few for an 8-byte
       // index record.
       Patch(base + ".JHR", [](Bytes& jhr) { jhr.insert(jhr.end(), 40, 0x55); });
       Patch(base + ".JDX", [](Bytes& jdx) { jdx.insert(jdx.end(), 5, 0x55); });
     },
     {"dropped-trailing-bytes"}},
    {"ReplyLinkToTheWrongMessageIsRelinked",
     [](JamBaseBuilder& b) {
       // Letter 3 names the MSGID of letter 1, which the link patched in below contradicts.
       b.Add(Letter(1)).Add(Letter(2)).Add(Letter(3, "Sysop", MsgIdOf(1)));
       b.ActiveMsgs(9);
     },
     [](const std::string& base, const Offsets& o) {
       Patch(base + ".JHR", [&](Bytes& jhr) { PutFixed32At(jhr, o[2] + 24, 2); });  // ReplyTo #2, not #1
     },
     {"relinked-replies", "fixed-active-count"}},
    {"WrappedHighwaterIsLowered",
     [](JamBaseBuilder& b) { Letters(b, 1, 3); b.ActiveMsgs(4); },
     [](const std::string& base, const Offsets&) {
       // Offset 24 of the fixed header is the highwater mark; the value is -278 wrapped to 32
       // bits.
       Patch(base + ".JHR", [](Bytes& jhr) { PutFixed32At(jhr, 24, 0xFFFFFEEAu); });
     },
     {"fixed-highwater", "fixed-active-count"}},
    {"LastreadAboveTheHighestAndAPartialRecord",
     [](JamBaseBuilder& b) { Letters(b, 1, 3); b.ActiveMsgs(1); },
     [](const std::string& base, const Offsets&) {
       Bytes jlr;
       // Four words make a record, the last two being message numbers. The first record's 2 and 3
       // fit a base of three messages; the second's 678 and 900 do not.
       for (std::uint32_t v : {0x1111u, 1u, 2u, 3u, 0x2222u, 2u, 678u, 900u}) AppendFixed32(jlr, v);
       jlr.insert(jlr.end(), {1, 2, 3});
       ASSERT_TRUE(WriteBytes(base + ".JLR", jlr));
     },
     {"fixed-lastread", "dropped-trailing-bytes"}},
    {"DeletedHeaderWithWholeChainStaysAsItIs",
     [](JamBaseBuilder& b) {
       Letters(b, 1, 2);
       MessageSpec gone = Letter(3);
       gone.deleted = true;
       // The wrong CRC, revision and text offset would count as damage in a live message; here
       // only the active count is expected to change.
       gone.msgIdCrc = 0x77;
       gone.revision = 9;
       gone.txtOffset = 900000;  // its text was purged away
       gone.indexed = false;
       b.Add(gone).Add(Letter(4));
       b.ActiveMsgs(1);
     },
     nullptr, {"fixed-active-count"}},
  };
}

}  // namespace quarvel::testing
