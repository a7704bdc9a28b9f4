// SPDX-License-Identifier: GPL-3.0-or-later
// WSJT-X's dial and the Moon's band: a dial in an EME band moves the figures to it
// while the Moon is the target; a dial outside every band leaves them where they are
// and the operator is told so once, until the dial is back in a band.

#include <gtest/gtest.h>

#include <algorithm>

#include "CoreFixture.h"
#include "wsjtx/WsjtxFollow.h"

namespace zabs {
namespace {

using test::CoreFixture;

wsjtx::Status Dial(std::uint64_t hz) {
  wsjtx::Status s;
  s.fieldsGiven = static_cast<int>(wsjtx::StatusField::Mode) + 1;
  s.dialFrequencyHz = hz;
  s.mode = "Q65";
  return s;
}

class WsjtxBandTest : public CoreFixture {};

TEST_F(WsjtxBandTest, TheDialMovesTheFiguresOrSaysWhyNot) {
  struct Step {
    std::uint64_t dialHz;
    std::uint16_t band;   // the Moon's band afterwards
    std::uint16_t marks;  // the Track menu's marks afterwards
    std::vector<std::string> notices;
  };
  const std::string outside = "warning: WSJT-X dial 7.074 MHz is outside every EME band; ";
  const Step steps[] = {
      {10'368'100'000, 10368, Mark::Moon10368, {}},
      {7'074'000, 10368, Mark::Moon10368, {outside + "the figures stay on 10368 MHz"}},
      {7'074'000, 10368, Mark::Moon10368, {}},
      {14'074'000, 10368, Mark::Moon10368, {}},  // still away: told once
      {24'048'100'000, 24048, Mark::Moon24048, {}},
      {7'074'000, 24048, Mark::Moon24048, {outside + "the figures stay on 24048 MHz"}},
      {1'296'050'000, 1296, Mark::Moon1296, {}},
  };
  core->ChooseMoon(10368);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.dialHz);
    events.notices.clear();
    core->HearWsjtx(Dial(step.dialHz));
    EXPECT_EQ(State().MoonBand, step.band);
    EXPECT_EQ(View().Marks, step.marks);
    EXPECT_EQ(events.notices, step.notices);
  }
}

TEST_F(WsjtxBandTest, WithoutAMoonBandTheNoticeSaysSo) {
  core->HearWsjtx(Dial(7'074'000));
  EXPECT_EQ(events.notices, (std::vector<std::string>{"warning: WSJT-X dial 7.074 MHz is outside every EME "
                                                      "band; the figures have no band (Track > Moon)"}));
  // A band heard while the Moon is not the target is no news for the figures.
  events.notices.clear();
  core->HearWsjtx(Dial(24'048'100'000));
  EXPECT_EQ(State().MoonBand, 0);
  EXPECT_TRUE(events.notices.empty());
}

// The window's choice of the move rule: in force at once (a hold while WSJT-X
// receives ends with "any"), saved as [WSJT-X] MoveRule, and said in the log.
TEST_F(WsjtxBandTest, TheMoveRuleChosenIsInForceAndSaved) {
  wsjtx::Status receiving = Dial(10'368'100'000);
  receiving.fieldsGiven = static_cast<int>(wsjtx::StatusField::Transmitting) + 1;
  receiving.transmitting = false;
  events.logs.clear();
  core->SetWsjtxMoveRule({wsjtx::MoveRuleKind::Transmitting, 0});
  EXPECT_EQ(core->WsjtxCycle().Rule().Kind, wsjtx::MoveRuleKind::Transmitting);
  EXPECT_EQ(wsjtx::LoadLinkSettings(SettingsPath()).Settings.Move.Kind, wsjtx::MoveRuleKind::Transmitting);
  core->HearWsjtx(receiving);
  EXPECT_EQ(core->WsjtxCycle().Allows(Utc(), clock.SteadyMicros()), std::optional<bool>(false));

  core->SetWsjtxMoveRule({wsjtx::MoveRuleKind::Any, 0});
  EXPECT_EQ(core->WsjtxCycle().Allows(Utc(), clock.SteadyMicros()), std::nullopt);
  EXPECT_EQ(wsjtx::LoadLinkSettings(SettingsPath()).Settings.Move.Kind, wsjtx::MoveRuleKind::Any);
  EXPECT_NE(std::find(events.logs.begin(), events.logs.end(), "WSJT-X: the move rule is now tx"),
            events.logs.end());
  EXPECT_NE(std::find(events.logs.begin(), events.logs.end(), "WSJT-X: the move rule is now any"),
            events.logs.end());
}

}  // namespace
}  // namespace zabs
