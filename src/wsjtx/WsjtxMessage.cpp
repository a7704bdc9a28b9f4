// SPDX-License-Identifier: GPL-3.0-or-later
#include "wsjtx/WsjtxMessage.h"

namespace zabs::wsjtx {

namespace {

// Turns the bytes of one datagram into a Heartbeat, a Status, an Other or a Damaged value, without
// throwing on malformed input. DecodeMessage checks the size and the magic number, reads the
// common header and passes the same Reader on to the decoder of the type, so the position carries
// over from header to fields. Fields have to be read in the order they are sent, because nothing
// but the position tells them apart. The first read that fails ends the decoding, and the Reader's
// record of the reason and offset becomes the result.
constexpr std::uint32_t kHeartbeatType = 0;
constexpr std::uint32_t kStatusType = 1;

// Reads big-endian values from the datagram; every read checks the bytes left
// first, and the first failure is kept.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool AtEnd() const { return pos_ == bytes_.size(); }
  std::size_t Offset() const { return pos_; }
  Damaged Failure() const { return failure_; }

  bool U8(std::uint8_t& out) {
    std::uint64_t value = 0;
    if (!Unsigned(1, value)) return false;
    out = static_cast<std::uint8_t>(value);
    return true;
  }
  bool Bool(bool& out) {
    std::uint8_t value = 0;
    if (!U8(value)) return false;
    out = value != 0;
    return true;
  }
  bool U32(std::uint32_t& out) {
    std::uint64_t value = 0;
    if (!Unsigned(4, value)) return false;
    out = static_cast<std::uint32_t>(value);
    return true;
  }
  bool U64(std::uint64_t& out) { return Unsigned(8, out); }

  // A null text leaves `out` without a value, a count of 0 gives an empty string, and the bytes
  // are copied, so the text outlives the datagram.
  bool Utf8(Text& out) {
    const std::size_t start = pos_;
    std::uint32_t count = 0;
    if (!U32(count)) return false;
    // Has to come before the length limit: the null mark 0xffffffff is itself above kMaxTextBytes
    // and would be refused as absurd.
    if (count == kNullTextCount) {
      out.reset();
      return true;
    }
    if (count > kMaxTextBytes) return Fail(DamageReason::TextAbsurd, start);
    // Reported at the start of the count, not at pos_, which U32 has already moved four bytes on:
    // the count is what is wrong.
    if (count > bytes_.size() - pos_) return Fail(DamageReason::TextBeyondEnd, start);
    out.emplace(reinterpret_cast<const char*>(bytes_.data() + pos_), count);
    pos_ += count;
    return true;
  }

 private:
  bool Unsigned(std::size_t size, std::uint64_t& out) {
    // pos_ is at most the size, so the subtraction cannot wrap, whereas adding to pos_ would need
    // its own overflow check. On failure neither pos_ nor `out` changes.
    if (size > bytes_.size() - pos_) return Fail(DamageReason::Truncated, pos_);
    std::uint64_t value = 0;
    // The first byte ends up highest: 00 00 00 3C gives 60.
    for (std::size_t i = 0; i < size; ++i) value = (value << 8) | bytes_[pos_ + i];
    pos_ += size;
    out = value;
    return true;
  }
  bool Fail(DamageReason reason, std::size_t offset) {
    failure_ = Damaged{reason, offset};
    return false;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  Damaged failure_;
};

// The end of the datagram is accepted only between fields; inside one, the read fails and the
// message is Damaged.
Message DecodeHeartbeat(Reader& reader, Heartbeat beat) {
  if (reader.AtEnd()) return beat;
  std::uint32_t maxSchema = 0;
  if (!reader.U32(maxSchema)) return reader.Failure();
  beat.maxSchema = maxSchema;
  if (reader.AtEnd()) return beat;
  // emplace() marks the version as given before it is read, with a null text inside, so a null
  // version stays distinct from one that was not sent.
  if (!reader.Utf8(beat.version.emplace())) return reader.Failure();
  if (reader.AtEnd()) return beat;
  if (!reader.Utf8(beat.revision.emplace())) return reader.Failure();
  return beat;  // anything after the revision is a newer sender's
}

// A field added to StatusField needs its case here, with the type it has on the wire: a wrong
// width would shift every field after it.
bool ReadStatusField(Reader& reader, Status& status, StatusField field) {
  switch (field) {
    case StatusField::DialFrequency: return reader.U64(status.dialFrequencyHz);
    case StatusField::Mode: return reader.Utf8(status.mode);
    case StatusField::DxCall: return reader.Utf8(status.dxCall);
    case StatusField::Report: return reader.Utf8(status.report);
    case StatusField::TxMode: return reader.Utf8(status.txMode);
    case StatusField::TxEnabled: return reader.Bool(status.txEnabled);
    case StatusField::Transmitting: return reader.Bool(status.transmitting);
    case StatusField::Decoding: return reader.Bool(status.decoding);
    case StatusField::RxDf: return reader.U32(status.rxDfHz);
    case StatusField::TxDf: return reader.U32(status.txDfHz);
    case StatusField::DeCall: return reader.Utf8(status.deCall);
    case StatusField::DeGrid: return reader.Utf8(status.deGrid);
    case StatusField::DxGrid: return reader.Utf8(status.dxGrid);
    case StatusField::TxWatchdog: return reader.Bool(status.txWatchdog);
    case StatusField::SubMode: return reader.Utf8(status.subMode);
    case StatusField::FastMode: return reader.Bool(status.fastMode);
    case StatusField::SpecialOperationMode: return reader.U8(status.specialOperationMode);
    case StatusField::FrequencyTolerance: return reader.U32(status.frequencyToleranceHz);
    case StatusField::TrPeriod: return reader.U32(status.trPeriodSeconds);
    case StatusField::ConfigurationName: return reader.Utf8(status.configurationName);
    case StatusField::TxMessage: return reader.Utf8(status.txMessage);
  }
  // Reached only by a value outside the enumeration, which DecodeStatus does not pass.
  return false;
}

// The loop index serves as the StatusField value, so the enumeration's order is the reading order.
Message DecodeStatus(Reader& reader, Status status) {
  for (int i = 0; i < kStatusFieldCount; ++i) {
    if (reader.AtEnd()) {
      // A datagram ending after TxEnabled stops at i = 6, below the minimum of 7, and is Damaged;
      // one ending after Transmitting stops at 7 and is a Status.
      if (i < kStatusMinimumFields) {
        // Cut at a boundary before the oldest Status's end: no sender sends that.
        return Damaged{DamageReason::Truncated, reader.Offset()};
      }
      break;
    }
    if (!ReadStatusField(reader, status, static_cast<StatusField>(i))) return reader.Failure();
    // Counted only after the whole field is read, which keeps Status::Given right: with 7 fields
    // given, Given(Transmitting) is 6 < 7, true, and Given(Decoding) is 7 < 7, false.
    status.fieldsGiven = i + 1;
  }
  return status;  // anything after the last known field is a newer sender's
}

}  // namespace

std::string_view DamageText(DamageReason reason) {
  switch (reason) {
    case DamageReason::Oversized: return "oversized datagram";
    case DamageReason::Truncated: return "truncated";
    case DamageReason::WrongMagic: return "wrong magic number";
    case DamageReason::TextBeyondEnd: return "text longer than the datagram";
    case DamageReason::TextAbsurd: return "absurd text length";
  }
  return "damaged";
}

Message DecodeMessage(std::span<const std::uint8_t> datagram) {
  // Exactly kMaxDatagramBytes is still accepted. The offset names the first byte beyond the limit.
  if (datagram.size() > kMaxDatagramBytes) return Damaged{DamageReason::Oversized, kMaxDatagramBytes};
  Reader reader(datagram);
  std::uint32_t magic = 0;
  if (!reader.U32(magic)) return reader.Failure();
  // Tested before anything else is read, so a foreign datagram is reported as such and not as a
  // bad text or a truncated one. Fewer than four bytes count as Truncated.
  if (magic != kMagic) return Damaged{DamageReason::WrongMagic, 0};
  std::uint32_t schema = 0;
  std::uint32_t type = 0;
  Text id;
  // The short circuit keeps the reads in header order and stops at the first failure. The schema
  // is passed on without being checked.
  if (!reader.U32(schema) || !reader.U32(type) || !reader.Utf8(id)) return reader.Failure();
  switch (type) {
    case kHeartbeatType: {
      Heartbeat beat;
      beat.schema = schema;
      beat.id = std::move(id);
      return DecodeHeartbeat(reader, std::move(beat));
    }
    case kStatusType: {
      Status status;
      status.schema = schema;
      status.id = std::move(id);
      return DecodeStatus(reader, std::move(status));
    }
    // The fields after the id are not looked at, so damage in them goes unreported.
    default: return Other{schema, type, std::move(id)};
  }
}

Message DecodeMessage(std::string_view datagram) {
  return DecodeMessage(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(datagram.data()), datagram.size()));
}

std::uint64_t DamageCounts::Total() const {
  std::uint64_t total = 0;
  for (const std::uint64_t count : byReason) total += count;
  return total;
}

// Can be called with every decoded message: get_if gives null for the other kinds, which leave the
// counts alone.
bool DamageCounts::Count(const Message& message) {
  const auto* damaged = std::get_if<Damaged>(&message);
  if (damaged == nullptr) return false;
  Add(damaged->reason);
  return true;
}

}  // namespace zabs::wsjtx
