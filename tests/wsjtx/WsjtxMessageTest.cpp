// SPDX-License-Identifier: GPL-3.0-or-later
// The WSJT-X datagram decoder on datagrams built here from the protocol's field
// list: every Status field, older and newer senders, a cut at every byte, damaged
// headers and lengths, other message types and null texts.

#include "wsjtx/WsjtxMessage.h"

#include "WsjtxDatagram.h"
#include "common/NumberText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace zabs::wsjtx;
using zabs::test::WsjtxDatagram;

namespace {

// A Status whose fields all differ from their defaults; the dial frequency needs
// more than 32 bits, the texts hold UTF-8, an empty text and a null one.
Status SampleStatus() {
  Status s;
  s.schema = 3;
  s.id = "WSJT-X - EME";
  s.fieldsGiven = kStatusFieldCount;
  // Above 4294967295, so a decoder that kept only 32 bits would give a different number.
  s.dialFrequencyHz = 10368100000ULL;
  s.mode = "Q65";
  s.dxCall = "DL7ABC";
  // An empty text and the null one below must stay distinct through the decoder.
  s.report = "";
  s.txMode = std::nullopt;
  s.txEnabled = true;
  s.transmitting = true;
  s.decoding = true;
  s.rxDfHz = 1500;
  s.txDfHz = 1234;
  s.deCall = "OH2XYZ";
  s.deGrid = "KP20";
  s.dxGrid = "JO62QM";
  s.txWatchdog = true;
  s.subMode = "D";
  s.fastMode = true;
  s.specialOperationMode = 6;
  s.frequencyToleranceHz = 100;
  s.trPeriodSeconds = 60;
  s.configurationName = "10 GHz \xc3\x84";
  s.txMessage = "DL7ABC OH2XYZ KP20";
  return s;
}

// Writes one field in its width on the wire: 8 bytes for the dial, 4 for the other numbers, 1 for
// flags and the special mode, and a counted text for the rest. A wrong width here would shift
// every field after it.
void WriteField(WsjtxDatagram& d, const Status& s, StatusField field) {
  switch (field) {
    case StatusField::DialFrequency: d.U64(s.dialFrequencyHz); break;
    case StatusField::Mode: d.Utf8(s.mode); break;
    case StatusField::DxCall: d.Utf8(s.dxCall); break;
    case StatusField::Report: d.Utf8(s.report); break;
    case StatusField::TxMode: d.Utf8(s.txMode); break;
    case StatusField::TxEnabled: d.Bool(s.txEnabled); break;
    case StatusField::Transmitting: d.Bool(s.transmitting); break;
    case StatusField::Decoding: d.Bool(s.decoding); break;
    case StatusField::RxDf: d.U32(s.rxDfHz); break;
    case StatusField::TxDf: d.U32(s.txDfHz); break;
    case StatusField::DeCall: d.Utf8(s.deCall); break;
    case StatusField::DeGrid: d.Utf8(s.deGrid); break;
    case StatusField::DxGrid: d.Utf8(s.dxGrid); break;
    case StatusField::TxWatchdog: d.Bool(s.txWatchdog); break;
    case StatusField::SubMode: d.Utf8(s.subMode); break;
    case StatusField::FastMode: d.Bool(s.fastMode); break;
    case StatusField::SpecialOperationMode: d.U8(s.specialOperationMode); break;
    case StatusField::FrequencyTolerance: d.U32(s.frequencyToleranceHz); break;
    case StatusField::TrPeriod: d.U32(s.trPeriodSeconds); break;
    case StatusField::ConfigurationName: d.Utf8(s.configurationName); break;
    case StatusField::TxMessage: d.Utf8(s.txMessage); break;
  }
}

// The datagram of `s` with its first `fields` fields, as a sender of that age sends it.
WsjtxDatagram StatusDatagram(const Status& s, int fields = kStatusFieldCount) {
  WsjtxDatagram d(1, s.id, s.schema);
  // The enum's values double as the wire order, counted from 0, so the loop index is the field
  // itself.
  for (int i = 0; i < fields; ++i) WriteField(d, s, static_cast<StatusField>(i));
  return d;
}

// Compares the first `fields` fields with `expected`, and the rest with defaults.
void ExpectStatus(const Status& expected, int fields, const Message& message) {
  const auto* s = std::get_if<Status>(&message);
  // A fatal assertion leaves only this helper, not the test that called it; it keeps the null
  // pointer from being used below.
  ASSERT_NE(s, nullptr) << "index " << message.index();
  const Status none;
  // Picks the side to compare with: with 13 fields sent, the DX grid (index 12) must match the
  // sample and the watchdog (index 13) must still have its default.
  auto want = [&](StatusField f) -> const Status& { return static_cast<int>(f) < fields ? expected : none; };
  // Schema and id belong to the header, so they are expected whatever the number of fields.
  EXPECT_EQ(s->schema, expected.schema);
  EXPECT_EQ(s->id, expected.id);
  EXPECT_EQ(s->fieldsGiven, fields);
  EXPECT_EQ(s->dialFrequencyHz, want(StatusField::DialFrequency).dialFrequencyHz);
  EXPECT_EQ(s->mode, want(StatusField::Mode).mode);
  EXPECT_EQ(s->dxCall, want(StatusField::DxCall).dxCall);
  EXPECT_EQ(s->report, want(StatusField::Report).report);
  EXPECT_EQ(s->txMode, want(StatusField::TxMode).txMode);
  EXPECT_EQ(s->txEnabled, want(StatusField::TxEnabled).txEnabled);
  EXPECT_EQ(s->transmitting, want(StatusField::Transmitting).transmitting);
  EXPECT_EQ(s->decoding, want(StatusField::Decoding).decoding);
  EXPECT_EQ(s->rxDfHz, want(StatusField::RxDf).rxDfHz);
  EXPECT_EQ(s->txDfHz, want(StatusField::TxDf).txDfHz);
  EXPECT_EQ(s->deCall, want(StatusField::DeCall).deCall);
  EXPECT_EQ(s->deGrid, want(StatusField::DeGrid).deGrid);
  EXPECT_EQ(s->dxGrid, want(StatusField::DxGrid).dxGrid);
  EXPECT_EQ(s->txWatchdog, want(StatusField::TxWatchdog).txWatchdog);
  EXPECT_EQ(s->subMode, want(StatusField::SubMode).subMode);
  EXPECT_EQ(s->fastMode, want(StatusField::FastMode).fastMode);
  EXPECT_EQ(s->specialOperationMode, want(StatusField::SpecialOperationMode).specialOperationMode);
  EXPECT_EQ(s->frequencyToleranceHz, want(StatusField::FrequencyTolerance).frequencyToleranceHz);
  EXPECT_EQ(s->trPeriodSeconds, want(StatusField::TrPeriod).trPeriodSeconds);
  EXPECT_EQ(s->configurationName, want(StatusField::ConfigurationName).configurationName);
  EXPECT_EQ(s->txMessage, want(StatusField::TxMessage).txMessage);
  for (int i = 0; i < kStatusFieldCount; ++i) {
    // Given must agree with the count for every field, since a default value alone does not tell
    // whether the sender sent it.
    EXPECT_EQ(s->Given(static_cast<StatusField>(i)), i < fields) << "field " << i;
  }
}

Message Decode(const WsjtxDatagram& d) { return DecodeMessage(std::span<const std::uint8_t>(d.Bytes())); }

TEST(WsjtxStatus, EveryFieldOfTheNewestSender) {
  const Status sample = SampleStatus();
  ExpectStatus(sample, kStatusFieldCount, Decode(StatusDatagram(sample)));
}

TEST(WsjtxStatus, OlderAndNewerSenders) {
  const Status sample = SampleStatus();
  struct Case {
    const char* name;
    int fields;  // how many fields the sender knows
  } cases[] = {
      {"oldest: through Transmitting", kStatusMinimumFields},
      {"through the DX grid", static_cast<int>(StatusField::DxGrid) + 1},
      {"through the special operation mode", static_cast<int>(StatusField::SpecialOperationMode) + 1},
      {"through the configuration name, no Tx message", static_cast<int>(StatusField::ConfigurationName) + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectStatus(sample, c.fields, Decode(StatusDatagram(sample, c.fields)));
  }

  // A newer sender's fields after the Tx message (a number and a text) are skipped.
  WsjtxDatagram newer = StatusDatagram(sample);
  // The trailing fields have no entry in StatusField; fieldsGiven must stay at the known count in
  // spite of them.
  newer.U32(7).Utf8("later").Bool(true);
  ExpectStatus(sample, kStatusFieldCount, Decode(newer));
}

// Every cut of a full Status: a cut at a field boundary from the oldest sender's last
// field on is that older sender's Status; every other cut is Damaged and stops at
// or before the cut.
TEST(WsjtxStatus, CutAtEveryByte) {
  const Status sample = SampleStatus();
  const WsjtxDatagram full = StatusDatagram(sample);
  const std::vector<std::size_t> ends = full.FieldEnds();
  // One recorded end per field, header left out, which makes ends[i] the cut after i + 1 fields.
  ASSERT_EQ(ends.size(), static_cast<std::size_t>(kStatusFieldCount));
  int statuses = 0;
  for (std::size_t cut = 0; cut < full.Bytes().size(); ++cut) {
    SCOPED_TRACE("cut at " + zabs::IntegerText(static_cast<std::int64_t>(cut)));
    // A copy of exactly the bytes kept, so the rest of the datagram does not lie behind the end
    // where a read too far would find it.
    const std::vector<std::uint8_t> prefix(full.Bytes().begin(), full.Bytes().begin() + cut);
    const Message m = DecodeMessage(std::span<const std::uint8_t>(prefix));
    int fields = -1;
    for (std::size_t i = 0; i < ends.size(); ++i) {
      // Boundaries before the minimum of seven fields don't count: a Status without its transmit
      // flag is Damaged even when cut cleanly.
      if (ends[i] == cut && static_cast<int>(i) + 1 >= kStatusMinimumFields) fields = static_cast<int>(i) + 1;
    }
    if (fields > 0) {
      ExpectStatus(sample, fields, m);
      ++statuses;
      continue;
    }
    const auto* damaged = std::get_if<Damaged>(&m);
    ASSERT_NE(damaged, nullptr);
    // Which of the two depends on the place: a cut inside a number or a text's count is Truncated,
    // a cut after a complete count but within its text is TextBeyondEnd.
    EXPECT_TRUE(damaged->reason == DamageReason::Truncated || damaged->reason == DamageReason::TextBeyondEnd)
        << DamageText(damaged->reason);
    EXPECT_LE(damaged->offset, cut);
  }
  // Makes sure the boundary branch was really taken: with 21 fields and a minimum of 7, the cuts
  // after 7 to 20 fields give 14. The full datagram is not among them because the loop stops one
  // byte short.
  EXPECT_EQ(statuses, kStatusFieldCount - kStatusMinimumFields);
}

TEST(WsjtxStatus, NullAndEmptyTextsAndOddBools) {
  WsjtxDatagram d(1, std::nullopt);
  // Together with the two bytes below this is exactly the minimum of seven fields, so the Status
  // is accepted with nothing to spare.
  d.U64(144174000).Utf8(std::nullopt).Utf8("").Utf8(std::nullopt).Utf8("FT8");
  d.U8(0x80).U8(0);  // any byte but 0 is true
  const Message m = Decode(d);
  const auto* s = std::get_if<Status>(&m);
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->id.has_value());
  EXPECT_FALSE(s->mode.has_value());
  EXPECT_EQ(s->dxCall, std::optional<std::string>(""));
  EXPECT_FALSE(s->report.has_value());
  EXPECT_EQ(s->txMode, std::optional<std::string>("FT8"));
  EXPECT_TRUE(s->txEnabled);
  EXPECT_FALSE(s->transmitting);
}

TEST(WsjtxHeartbeat, OldAndNewSenders) {
  struct Case {
    const char* name;
    WsjtxDatagram datagram;
    std::optional<std::uint32_t> maxSchema;
    // Two layers: the outer one is empty when the sender left the field out, the inner one when it
    // sent a null text. The last case needs this to tell a null revision from a missing one.
    std::optional<std::optional<std::string>> version, revision;
  };
  Case cases[] = {
      {"schema 2 sender: the id only", WsjtxDatagram(0, "WSJT-X", 2), std::nullopt, std::nullopt,
       std::nullopt},
      {"full", std::move(WsjtxDatagram(0).U32(3).Utf8("2.7.0").Utf8("abc123")), 3, "2.7.0", "abc123"},
      {"null revision, newer trailing bytes",
       std::move(WsjtxDatagram(0).U32(4).Utf8("3.0").Utf8(std::nullopt).U32(9)), 4, "3.0",
       std::optional<std::string>()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Message m = Decode(c.datagram);
    const auto* beat = std::get_if<Heartbeat>(&m);
    ASSERT_NE(beat, nullptr);
    EXPECT_EQ(beat->id, std::optional<std::string>("WSJT-X"));
    EXPECT_EQ(beat->maxSchema, c.maxSchema);
    // A sender that does not state its highest schema is taken to support 2.
    EXPECT_EQ(beat->SupportedSchema(), c.maxSchema.value_or(2));
    EXPECT_EQ(beat->version, c.version);
    EXPECT_EQ(beat->revision, c.revision);
  }
}

// A heartbeat cut at a field boundary after the id is an older sender's; a cut
// anywhere else is Damaged.
TEST(WsjtxHeartbeat, CutAtEveryByte) {
  WsjtxDatagram full(0);
  full.U32(3).Utf8("2.7.0").Utf8("abc123");
  const std::vector<std::size_t> ends = full.FieldEnds();
  for (std::size_t cut = 0; cut < full.Bytes().size(); ++cut) {
    SCOPED_TRACE("cut at " + zabs::IntegerText(static_cast<std::int64_t>(cut)));
    const Message m = DecodeMessage(full.View().substr(0, cut));
    // The end of the header counts as a boundary too, as a heartbeat with nothing but its id is
    // complete.
    const bool boundary = cut == full.HeaderEnd() || std::find(ends.begin(), ends.end(), cut) != ends.end();
    if (!boundary) {
      ASSERT_TRUE(std::holds_alternative<Damaged>(m));
      continue;
    }
    const auto* beat = std::get_if<Heartbeat>(&m);
    ASSERT_NE(beat, nullptr);
    // Exactly at ends[0] the schema is whole and the version has not begun, so the first is
    // present and the second is not.
    EXPECT_EQ(beat->maxSchema.has_value(), cut >= ends[0]);
    EXPECT_EQ(beat->version.has_value(), cut >= ends[1]);
    // The revision ends at the last byte of the datagram, a length this loop never reaches.
    EXPECT_FALSE(beat->revision.has_value());
  }
}

TEST(WsjtxMessage, OtherTypesAreOther) {
  struct Case {
    std::uint32_t type;
    std::optional<std::string> id;
  } cases[] = {{2, "WSJT-X"}, {6, std::nullopt}, {99, "future"}, {0xffffffff, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    WsjtxDatagram d(c.type, c.id, 2);
    // Fields of an unknown type are not looked into; only the header's type, schema and id have to
    // come through.
    d.Utf8("fields this program does not read").U64(1);
    const Message m = Decode(d);
    const auto* other = std::get_if<Other>(&m);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->type, c.type);
    EXPECT_EQ(other->schema, 2u);
    EXPECT_EQ(other->id, c.id);
  }
}

// Four bytes of a big-endian count.
std::string Count(std::uint32_t count) {
  // Lets the datagram builder do the byte order, then drops the header so that only the four bytes
  // remain.
  WsjtxDatagram d(0);
  d.U32(count);
  return std::string(d.View().substr(d.HeaderEnd()));
}

TEST(WsjtxMessage, DamagedDatagrams) {
  // Three numbers of 4 bytes each; cutting here leaves a datagram that ends just where the id's
  // count should start.
  const std::string header = std::string(WsjtxDatagram(1).View().substr(0, 12));  // magic, schema, type
  const std::string withId = std::string(WsjtxDatagram(1).View());                // and the id "WSJT-X"
  // One field short of the minimum: the transmit flag is the seventh.
  const std::string sixFields = std::string(StatusDatagram(SampleStatus(), 6).View());
  std::string oversized = std::string(StatusDatagram(SampleStatus()).View());
  // A good Status with zeros behind it. Trailing bytes are otherwise skipped as a newer sender's
  // fields, so only the length can be the reason for refusing it.
  oversized.resize(kMaxDatagramBytes + 1, '\0');
  struct Case {
    const char* name;
    std::string bytes;
    DamageReason reason;
    // Where decoding stopped. For a bad text it is the start of its count, not of its characters:
    // Count(0) and Count(1) together form the 8-byte dial frequency, so the mode's count sits at
    // withId.size() + 8.
    std::size_t offset;
  } cases[] = {
      {"empty", "", DamageReason::Truncated, 0},
      {"magic cut", "\xad\xbc", DamageReason::Truncated, 0},
      {"wrong magic", std::string(WsjtxDatagram(1, "x", 3, 0xdacbbcad).View()), DamageReason::WrongMagic, 0},
      {"no type", header.substr(0, 8), DamageReason::Truncated, 8},
      {"no id", header, DamageReason::Truncated, 12},
      {"id longer than the datagram", header + Count(7) + "abc", DamageReason::TextBeyondEnd, 12},
      {"id count huge", header + Count(0x7fffffff) + "abc", DamageReason::TextAbsurd, 12},
      {"text count 64 KiB + 1", withId + Count(0) + Count(1) + Count(kMaxTextBytes + 1) + "x",
       DamageReason::TextAbsurd, withId.size() + 8},
      {"text count 64 KiB, few bytes", withId + Count(0) + Count(1) + Count(kMaxTextBytes) + "x",
       DamageReason::TextBeyondEnd, withId.size() + 8},
      {"status ends before Transmitting", sixFields, DamageReason::Truncated, sixFields.size()},
      {"oversized", oversized, DamageReason::Oversized, kMaxDatagramBytes},
  };
  DamageCounts counts;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The view takes its length from the string, so the zero bytes inside these datagrams don't
    // cut it short.
    const Message m = DecodeMessage(std::string_view(c.bytes));
    // Count returns true only when it has counted a damaged message; the good Status after the
    // loop must return false and leave the total alone.
    EXPECT_TRUE(counts.Count(m));
    const auto* damaged = std::get_if<Damaged>(&m);
    ASSERT_NE(damaged, nullptr);
    EXPECT_EQ(damaged->reason, c.reason) << DamageText(damaged->reason);
    EXPECT_EQ(damaged->offset, c.offset);
  }
  EXPECT_FALSE(counts.Count(Decode(StatusDatagram(SampleStatus()))));
  EXPECT_EQ(counts.Total(), std::size(cases));
  // The empty datagram, the cut magic, the missing type, the missing id and the Status of six
  // fields. With the four counts below this adds up to all eleven cases, so each was filed under
  // one reason.
  EXPECT_EQ(counts.Of(DamageReason::Truncated), 5u);
  EXPECT_EQ(counts.Of(DamageReason::WrongMagic), 1u);
  EXPECT_EQ(counts.Of(DamageReason::TextBeyondEnd), 2u);
  EXPECT_EQ(counts.Of(DamageReason::TextAbsurd), 2u);
  EXPECT_EQ(counts.Of(DamageReason::Oversized), 1u);
}

// A datagram of exactly 64 KiB, its last text filling it, is a Status.
TEST(WsjtxMessage, LargestDatagramIsAccepted) {
  Status s = SampleStatus();
  s.txMessage = "";
  // The size with an empty last text, whose count is already included, so each character added
  // makes the datagram exactly one byte longer.
  const std::size_t base = StatusDatagram(s).Bytes().size();
  s.txMessage = std::string(kMaxDatagramBytes - base, 'a');
  const WsjtxDatagram d = StatusDatagram(s);
  // Guards the test itself: if the size were off by even one byte, the limit would no longer be
  // what is tested.
  ASSERT_EQ(d.Bytes().size(), kMaxDatagramBytes);
  ExpectStatus(s, kStatusFieldCount, Decode(d));
}

}  // namespace
