// SPDX-License-Identifier: GPL-3.0-or-later
#include "wsjtx/MoveRule.h"

#include <cmath>

#include "common/NumberText.h"

namespace zabs::wsjtx {

namespace {

// The Moon's apparent motion across the sky, degrees a minute (the Earth's turn less
// the Moon's own motion).
constexpr double kMoonDegreesPerMinute = 0.2467;

}  // namespace

std::optional<MoveRule> ParseMoveRule(std::string_view text) {
  if (text == "any") return MoveRule{MoveRuleKind::Any, 0};
  if (text == "tx") return MoveRule{MoveRuleKind::Transmitting, 0};
  constexpr std::string_view prefix = "rx-end:";
  if (text.substr(0, prefix.size()) != prefix) return std::nullopt;
  const std::string_view digits = text.substr(prefix.size());
  if (digits.empty() || digits.size() > 2) return std::nullopt;
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > 59) return std::nullopt;
  return MoveRule{MoveRuleKind::ReceiveEnd, n};
}

std::string MoveRuleText(const MoveRule& rule) {
  switch (rule.Kind) {
    case MoveRuleKind::Any: return "any";
    case MoveRuleKind::Transmitting: return "tx";
    case MoveRuleKind::ReceiveEnd: return "rx-end:" + IntegerText(rule.Seconds);
  }
  return "any";
}

std::string MoveRuleMenuText(MoveRuleKind kind, int receiveEndSeconds) {
  switch (kind) {
    case MoveRuleKind::Any: return "Move any time";
    case MoveRuleKind::Transmitting: return "Move only while transmitting";
    case MoveRuleKind::ReceiveEnd:
      return "Move in the last " + IntegerText(receiveEndSeconds) + " s of receiving";
  }
  return "Move any time";
}

void TransmitCycle::Heard(const Status& status, std::int64_t micros) {
  Alive(micros);
  if (status.Given(StatusField::Transmitting)) transmitting_ = status.transmitting;
  if (status.Given(StatusField::TrPeriod) && status.trPeriodSeconds != kNotApplicable &&
      status.trPeriodSeconds >= 1 && status.trPeriodSeconds <= 3600) {
    periodSeconds_ = static_cast<int>(status.trPeriodSeconds);
  }
}

void TransmitCycle::Alive(std::int64_t micros) {
  heard_ = true;
  lastHeard_ = micros;
}

bool TransmitCycle::InForce(std::int64_t micros) const {
  return rule_.Kind != MoveRuleKind::Any && heard_ && micros - lastHeard_ <= kWsjtxSilenceMicros;
}

std::optional<bool> TransmitCycle::Allows(double utcDays, std::int64_t micros) const {
  if (!InForce(micros)) return std::nullopt;
  if (rule_.Kind == MoveRuleKind::Transmitting) return transmitting_;
  if (transmitting_) return false;
  // The second within the period: periods start at whole multiples of it.
  const double dayFraction = utcDays - std::floor(utcDays);
  const double secondOfDay = dayFraction * 86400.0;
  const double inPeriod = std::fmod(secondOfDay, static_cast<double>(periodSeconds_));
  return inPeriod >= periodSeconds_ - std::min(rule_.Seconds, periodSeconds_);
}

double MoveRuleLagDegrees(const MoveRule& rule, int periodSeconds) {
  switch (rule.Kind) {
    case MoveRuleKind::Any: return 0;
    case MoveRuleKind::Transmitting: return kMoonDegreesPerMinute * periodSeconds / 60.0;
    case MoveRuleKind::ReceiveEnd:
      return kMoonDegreesPerMinute * std::max(0, 2 * periodSeconds - rule.Seconds) / 60.0;
  }
  return 0;
}

}  // namespace zabs::wsjtx
