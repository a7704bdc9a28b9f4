// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One datagram of WSJT-X's UDP message protocol, decoded without Qt or sockets.
//
// The encoding is Qt's QDataStream, big-endian: the magic number 0xadbccbda
// (quint32), the schema number (quint32), the message type (quint32) and the
// sender's id (utf8), then the type's fields. A utf8 field is a quint32 byte count
// and that many bytes; the count 0xffffffff is a null text (no bytes follow), 0 an
// empty one. A bool is one byte (any byte other than 0 is true).
//
// Senders only ever add fields at the end of a message, so
//   - a datagram that ends at a field boundary after the fields every published
//     Status carries (through Transmitting) is an older sender's Status: the
//     fields it does not carry are "not given" and keep their defaults;
//   - bytes after the last field this program knows (a newer sender's) are skipped.
// A datagram that ends inside a field, or before the oldest Status's last field,
// is Damaged: a cut at a field boundary cannot be told from an older sender, a
// cut anywhere else can. Nothing is ever read past the end of the datagram.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace zabs::wsjtx {

inline constexpr std::uint32_t kMagic = 0xadbccbda;
// No datagram, and no text inside one, is longer than this (64 KiB).
inline constexpr std::size_t kMaxDatagramBytes = 65536;
inline constexpr std::uint32_t kMaxTextBytes = 65536;
// The count that marks a null utf8 field.
inline constexpr std::uint32_t kNullTextCount = 0xffffffff;
// Frequency tolerance and T/R period hold this when they do not apply.
inline constexpr std::uint32_t kNotApplicable = 0xffffffff;

// A utf8 field: no value for a null text, otherwise its bytes as sent (not checked
// for valid UTF-8; whoever shows it decides).
using Text = std::optional<std::string>;

struct Heartbeat {
  std::uint32_t schema = 0;
  Text id;
  // Not given by senders older than schema 3: they support schema 2 at most.
  std::optional<std::uint32_t> maxSchema;
  std::optional<Text> version;   // not given / null / text
  std::optional<Text> revision;  // not given / null / text
  // The highest schema the sender supports: maxSchema, or 2 when not given.
  std::uint32_t SupportedSchema() const { return maxSchema.value_or(2); }
};

// The Status fields after the id, in the order they are sent.
enum class StatusField : int {
  DialFrequency,
  Mode,
  DxCall,
  Report,
  TxMode,
  TxEnabled,
  Transmitting,
  Decoding,
  RxDf,
  TxDf,
  DeCall,
  DeGrid,
  DxGrid,
  TxWatchdog,
  SubMode,
  FastMode,
  SpecialOperationMode,
  FrequencyTolerance,
  TrPeriod,
  ConfigurationName,
  TxMessage,
};
inline constexpr int kStatusFieldCount = static_cast<int>(StatusField::TxMessage) + 1;
// The fields every Status carries: the oldest published Status ended with
// Transmitting; a shorter one is Damaged. (Rx DF and Tx DF were described as qint32
// at first and quint32 later: the same four bytes, and never negative.)
inline constexpr int kStatusMinimumFields = static_cast<int>(StatusField::Transmitting) + 1;

struct Status {
  std::uint32_t schema = 0;
  Text id;
  // How many of the fields (in StatusField order) the datagram carried.
  int fieldsGiven = 0;
  bool Given(StatusField field) const { return static_cast<int>(field) < fieldsGiven; }

  std::uint64_t dialFrequencyHz = 0;
  Text mode;
  Text dxCall;
  Text report;
  Text txMode;
  bool txEnabled = false;
  bool transmitting = false;
  bool decoding = false;
  std::uint32_t rxDfHz = 0;
  std::uint32_t txDfHz = 0;
  Text deCall;
  Text deGrid;
  Text dxGrid;
  bool txWatchdog = false;
  Text subMode;
  bool fastMode = false;
  // 0 none, 1 NA VHF, 2 EU VHF, 3 field day, 4 RTTY RU, 5 fox, 6 hound.
  std::uint8_t specialOperationMode = 0;
  std::uint32_t frequencyToleranceHz = kNotApplicable;
  std::uint32_t trPeriodSeconds = kNotApplicable;
  Text configurationName;
  Text txMessage;
};

// A well-formed datagram of a type this program does not use (Decode, Clear,
// Close, ... and types added after it was written).
struct Other {
  std::uint32_t schema = 0;
  std::uint32_t type = 0;
  Text id;
};

enum class DamageReason : int {
  Oversized,      // more than kMaxDatagramBytes
  Truncated,      // ends inside the header or a field, or before a Status's last
                  // field every sender gives
  WrongMagic,     // does not start with kMagic
  TextBeyondEnd,  // a utf8 count larger than the bytes that follow
  TextAbsurd,     // a utf8 count above kMaxTextBytes (and not the null mark)
};
inline constexpr int kDamageReasonCount = static_cast<int>(DamageReason::TextAbsurd) + 1;

// The reason in words, for a log line ("truncated", "wrong magic number", ...).
std::string_view DamageText(DamageReason reason);

struct Damaged {
  DamageReason reason = DamageReason::Truncated;
  std::size_t offset = 0;  // where the decoder stopped: the byte that was wrong or missing
};

using Message = std::variant<Heartbeat, Status, Other, Damaged>;

Message DecodeMessage(std::span<const std::uint8_t> datagram);
Message DecodeMessage(std::string_view datagram);

// Damaged datagrams counted by reason, for the link's status line and log.
struct DamageCounts {
  std::array<std::uint64_t, kDamageReasonCount> byReason{};

  void Add(DamageReason reason) { ++byReason[static_cast<std::size_t>(reason)]; }
  std::uint64_t Of(DamageReason reason) const { return byReason[static_cast<std::size_t>(reason)]; }
  std::uint64_t Total() const;
  // Counts the message when it is Damaged; returns whether it was.
  bool Count(const Message& message);
};

}  // namespace zabs::wsjtx
