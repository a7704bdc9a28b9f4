// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// When automatic tracking may move while WSJT-X is heard: its transmit cycle
// decides instead of the quiet schedule, so that no relay clicks and no motor noise
// falls into a receive period.
//
//   [WSJT-X]
//   MoveRule=any        tracking moves whenever it needs to (the default)
//   MoveRule=tx         only while WSJT-X transmits
//   MoveRule=rx-end:N   only in the last N seconds (1 to 59) of each receive period
//
// The rule is in force while WSJT-X is heard: a Status or a Heartbeat within the
// last two heartbeat intervals (30 s). When it falls silent the quiet schedule
// ([Motion] MoveSeconds) holds again. The periods of WSJT-X begin at whole
// multiples of the T/R period within the UTC minute (the period its Status gives;
// 60 s while it gives none).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "wsjtx/WsjtxMessage.h"

namespace zabs::wsjtx {

enum class MoveRuleKind { Any, Transmitting, ReceiveEnd };

struct MoveRule {
  MoveRuleKind Kind = MoveRuleKind::Any;
  int Seconds = 0;  // of ReceiveEnd
  bool operator==(const MoveRule&) const = default;
};

// "any", "tx" or "rx-end:N" (N 1 to 59, digits only); none for anything else.
std::optional<MoveRule> ParseMoveRule(std::string_view text);
std::string MoveRuleText(const MoveRule& rule);

// The window's choices of the rule, in menu order, and the receive end's seconds
// offered while the settings name none.
inline constexpr MoveRuleKind kMoveRuleChoices[] = {MoveRuleKind::Any, MoveRuleKind::Transmitting,
                                                    MoveRuleKind::ReceiveEnd};
inline constexpr int kDefaultReceiveEndSeconds = 5;
// "Move any time", "Move only while transmitting", "Move in the last 5 s of
// receiving" (with `receiveEndSeconds`).
std::string MoveRuleMenuText(MoveRuleKind kind, int receiveEndSeconds);

inline constexpr std::int64_t kWsjtxSilenceMicros = 30'000'000;  // two heartbeats

class TransmitCycle {
 public:
  void SetRule(const MoveRule& rule) { rule_ = rule; }
  const MoveRule& Rule() const { return rule_; }

  // A Status (transmitting, the T/R period) or any other sign of life, at the
  // steady time `micros`.
  void Heard(const Status& status, std::int64_t micros);
  void Alive(std::int64_t micros);

  // Whether WSJT-X is heard now (its rule is in force).
  bool InForce(std::int64_t micros) const;
  // Whether tracking may move at `utcDays` (days since 1899-12-30, UTC): none when
  // the rule is not in force (the quiet schedule decides then).
  std::optional<bool> Allows(double utcDays, std::int64_t micros) const;
  // The T/R period in seconds (60 until a Status gives one).
  int PeriodSeconds() const { return periodSeconds_; }
  bool Transmitting() const { return transmitting_; }

 private:
  MoveRule rule_;
  bool heard_ = false;
  std::int64_t lastHeard_ = 0;
  bool transmitting_ = false;
  int periodSeconds_ = 60;
};

// The pointing lag the rule costs: how far the Moon (about 0.25 degrees a minute
// across the sky) moves while tracking is held, degrees.
double MoveRuleLagDegrees(const MoveRule& rule, int periodSeconds);

}  // namespace zabs::wsjtx
