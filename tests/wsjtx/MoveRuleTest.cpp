// SPDX-License-Identifier: GPL-3.0-or-later
// When tracking may move while WSJT-X is heard: the rule's text and its judgement
// of the transmit cycle.
#include "wsjtx/MoveRule.h"

#include <gtest/gtest.h>

namespace zabs::wsjtx {
namespace {

// Checks the move rule from its text to its verdict. The rule's written form is parsed and printed
// back, its menu wording is compared, and a TransmitCycle is given a rule and one Status and then
// asked whether a move is allowed at a chosen moment. The answer has three values: yes, no, or
// nothing at all when the rule has no say, which is the case for the free rule, for a sender
// silent too long and for one never heard.
TEST(MoveRule, Texts) {
  struct Case {
    const char* text;
    std::optional<MoveRule> rule;
  };
  const Case cases[] = {
      {"any", MoveRule{MoveRuleKind::Any, 0}},
      {"tx", MoveRule{MoveRuleKind::Transmitting, 0}},
      {"rx-end:5", MoveRule{MoveRuleKind::ReceiveEnd, 5}},
      {"rx-end:59", MoveRule{MoveRuleKind::ReceiveEnd, 59}},
      {"rx-end:0", std::nullopt},
      {"rx-end:60", std::nullopt},
      {"rx-end:+5", std::nullopt},
      {"rx-end:", std::nullopt},
      {"rx-end:005", std::nullopt},
      {"TX", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseMoveRule(c.text), c.rule);
    if (c.rule) {
      EXPECT_EQ(MoveRuleText(*c.rule), c.text);
    }
  }
}

TEST(MoveRule, MenuTexts) {
  EXPECT_EQ(MoveRuleMenuText(MoveRuleKind::Any, 5), "Move any time");
  EXPECT_EQ(MoveRuleMenuText(MoveRuleKind::Transmitting, 5), "Move only while transmitting");
  // Ties the default to 5 seconds as well as checking the wording; the two kinds above ignore the
  // number they are given.
  EXPECT_EQ(MoveRuleMenuText(MoveRuleKind::ReceiveEnd, kDefaultReceiveEndSeconds),
            "Move in the last 5 s of receiving");
  EXPECT_EQ(MoveRuleMenuText(MoveRuleKind::ReceiveEnd, 12), "Move in the last 12 s of receiving");
}

// fieldsGiven reaches just past the period, so the Status counts as one from a sender that reports
// both the transmit flag and the period.
Status Transmitting(bool on, std::uint32_t period) {
  Status s;
  s.fieldsGiven = static_cast<int>(StatusField::TrPeriod) + 1;
  s.transmitting = on;
  s.trPeriodSeconds = period;
  return s;
}

TEST(MoveRule, TheCycleDecidesWhileWsjtxIsHeard) {
  constexpr double kMinute = 46388.0 + 10.0 / 24;  // 10:00:00 UTC
  // Message times are in microseconds, while the moment asked about is a day number with a
  // fraction.
  constexpr std::int64_t kSecond = 1'000'000;
  struct Case {
    const char* name;
    MoveRule rule;
    bool transmitting;
    std::uint32_t period;
    double second;           // of the UTC minute
    std::int64_t silentFor;  // since the last message
    // No value means the rule makes no decision, which is different from false, a refusal to move.
    std::optional<bool> allows;
  };
  // Periods are counted from the full minute: with 15 s periods, second 25.5 is 10.5 s into the
  // second one with 4.5 s left, so a 5 s rule allows it, while second 31 has 14 s left. The limits
  // themselves count as inside: second 55 of 60 is allowed, and a silence of exactly 30 s keeps
  // the rule in force.
  const Case cases[] = {
      {"any: the quiet schedule decides", {MoveRuleKind::Any, 0}, false, 60, 10, 0, std::nullopt},
      {"tx while transmitting", {MoveRuleKind::Transmitting, 0}, true, 60, 10, 0, true},
      {"tx while receiving", {MoveRuleKind::Transmitting, 0}, false, 60, 10, 0, false},
      {"tx, silent for two heartbeats", {MoveRuleKind::Transmitting, 0}, false, 60, 10, 30 * kSecond, false},
      {"tx, silent for longer", {MoveRuleKind::Transmitting, 0}, false, 60, 10, 31 * kSecond, std::nullopt},
      {"rx-end:5, early in the period", {MoveRuleKind::ReceiveEnd, 5}, false, 60, 54.9, 0, false},
      {"rx-end:5, in the last 5 s", {MoveRuleKind::ReceiveEnd, 5}, false, 60, 55, 0, true},
      {"rx-end:5 of 15 s periods", {MoveRuleKind::ReceiveEnd, 5}, false, 15, 25.5, 0, true},
      {"rx-end:5 of 15 s periods, early", {MoveRuleKind::ReceiveEnd, 5}, false, 15, 31, 0, false},
      {"rx-end while transmitting", {MoveRuleKind::ReceiveEnd, 5}, true, 60, 58, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new cycle for each case, so nothing heard in one case carries over to the next.
    TransmitCycle cycle;
    cycle.SetRule(c.rule);
    cycle.Heard(Transmitting(c.transmitting, c.period), 100 * kSecond);
    EXPECT_EQ(cycle.Allows(kMinute + c.second / 86400, 100 * kSecond + c.silentFor), c.allows);
  }
  // Never heard: nothing in force.
  TransmitCycle silent;
  silent.SetRule({MoveRuleKind::Transmitting, 0});
  EXPECT_EQ(silent.Allows(kMinute, 0), std::nullopt);
}

}  // namespace
}  // namespace zabs::wsjtx
