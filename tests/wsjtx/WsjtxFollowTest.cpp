// SPDX-License-Identifier: GPL-3.0-or-later
// What the station takes from WSJT-X's Status messages, and the [WSJT-X] section.

#include "wsjtx/WsjtxFollow.h"

#include <gtest/gtest.h>

#include "CommaLocale.h"
#include "TempFolder.h"

namespace zabs::wsjtx {
namespace {

Status Heard(std::uint64_t dialHz, const char* mode, const char* dxCall, const char* deGrid,
             const char* dxGrid, int fields = static_cast<int>(StatusField::DxGrid) + 1) {
  Status s;
  s.fieldsGiven = fields;
  s.dialFrequencyHz = dialHz;
  s.mode = mode;
  s.dxCall = dxCall;
  s.deGrid = deGrid;
  s.dxGrid = dxGrid;
  return s;
}

TEST(WsjtxBand, TheDialsEmeBand) {
  struct Case {
    std::uint64_t hz;
    std::optional<std::uint16_t> band;
    const char* text;
  };
  const Case cases[] = {
      {144'120'000, 144, "144.120 MHz"},
      {432'065'000, 432, "432.065 MHz"},
      {1'296'065'000, 1296, "1296.065 MHz"},
      {2'304'100'000, 2304, "2304.100 MHz"},
      {5'760'100'000, 5760, "5760.100 MHz"},
      {10'368'100'000, 10368, "10368.100 MHz"},
      {14'074'000, std::nullopt, "14.074 MHz"},
      {50'313'000, std::nullopt, "50.313 MHz"},
      {24'048'100'000, 24048, "24048.100 MHz"},
      {24'000'000'000, 24048, "24000.000 MHz"},
      {24'250'000'000, 24048, "24250.000 MHz"},
      {23'999'999'000, std::nullopt, "23999.999 MHz"},
      {24'250'001'000, std::nullopt, "24250.001 MHz"},
      {47'088'100'000, std::nullopt, "47088.100 MHz"},
  };
  test::CommaLocale german;
  for (const Case& c : cases) {
    EXPECT_EQ(EmeBandOfDial(c.hz), c.band) << c.hz;
    EXPECT_EQ(DialText(c.hz), c.text);
  }
}

// Each change is said once; repeats say nothing; what was not given is left alone.
TEST(WsjtxFollow, EachChangeOnce) {
  Follower follow;
  FollowStep step = follow.Heard(Heard(10'368'100'000, "Q65", "K1JT", "JO62QM", "fn20"), "JO62QM");
  EXPECT_EQ(step.DxLocator, "FN20");
  EXPECT_EQ(step.Band, 10368);
  EXPECT_FALSE(step.Notice);
  EXPECT_EQ(step.LogLines,
            (std::vector<std::string>{"WSJT-X: DX station K1JT in FN20",
                                      "WSJT-X: dial 10368.100 MHz, EME band 10368 MHz", "WSJT-X: mode Q65"}));
  step = follow.Heard(Heard(10'368'100'000, "Q65", "K1JT", "JO62QM", "FN20"), "JO62QM");
  EXPECT_FALSE(step.DxLocator || step.Band || step.Notice);
  EXPECT_TRUE(step.LogLines.empty());

  // An empty or bad DX grid keeps the DX station; a four-character own grid that
  // matches the station's square is no news.
  step = follow.Heard(Heard(10'368'100'000, "Q65", "", "JO62", ""), "JO62QM");
  EXPECT_FALSE(step.DxLocator || step.Notice);
  step = follow.Heard(Heard(10'368'100'000, "Q65", "X", "JO62", "ZZ99"), "JO62QM");
  EXPECT_FALSE(step.DxLocator);

  // WSJT-X's own grid elsewhere: said once, never taken.
  step = follow.Heard(Heard(1'296'050'000, "JT65", "W5XYZ", "JN58td", "EM10AB"), "JO62QM");
  EXPECT_EQ(step.DxLocator, "EM10AB");
  EXPECT_EQ(step.Band, 1296);
  ASSERT_TRUE(step.Notice);
  EXPECT_EQ(*step.Notice,
            "WSJT-X's own grid JN58TD is not this station's locator JO62QM: the station's place is "
            "left as it is; set it in Config > QTH or in WSJT-X.");
  EXPECT_FALSE(follow.Heard(Heard(1'296'050'000, "JT65", "W5XYZ", "JN58td", "EM10AB"), "JO62QM").Notice);

  // Outside every EME band: logged once per dial, the band kept; the operator is
  // told once for the whole time away from the bands.
  step = follow.Heard(Heard(14'074'000, "FT8", "W5XYZ", "JO62", "EM10AB"), "JO62QM");
  EXPECT_FALSE(step.Band);
  EXPECT_EQ(step.OutsideDialHz, 14'074'000u);
  EXPECT_EQ(step.LogLines, (std::vector<std::string>{
                               "WSJT-X: dial 14.074 MHz lies in no EME band; the figures keep their band",
                               "WSJT-X: mode FT8"}));
  step = follow.Heard(Heard(14'074'000, "FT8", "W5XYZ", "JO62", "EM10AB"), "JO62QM");
  EXPECT_TRUE(step.LogLines.empty());
  EXPECT_FALSE(step.OutsideDialHz);
  step = follow.Heard(Heard(7'074'000, "FT8", "W5XYZ", "JO62", "EM10AB"), "JO62QM");
  EXPECT_EQ(step.LogLines.size(), 1u);
  EXPECT_FALSE(step.OutsideDialHz);
  // Back in a band and out again, to the same dial: news again.
  EXPECT_EQ(follow.Heard(Heard(1'296'050'000, "FT8", "W5XYZ", "JO62", "EM10AB"), "JO62QM").Band, 1296);
  step = follow.Heard(Heard(7'074'000, "FT8", "W5XYZ", "JO62", "EM10AB"), "JO62QM");
  EXPECT_EQ(step.OutsideDialHz, 7'074'000u);
  EXPECT_EQ(
      step.LogLines,
      (std::vector<std::string>{"WSJT-X: dial 7.074 MHz lies in no EME band; the figures keep their band"}));

  // An older sender without the grids: only the dial and the mode are read.
  Follower older;
  step = older.Heard(Heard(432'065'000, "JT65", "K1JT", "XX", "FN20", kStatusMinimumFields), "JO62QM");
  EXPECT_FALSE(step.DxLocator || step.Notice);
  EXPECT_EQ(step.Band, 432);
}

TEST(WsjtxFollow, TheOutsideNoticeNamesTheBandKept) {
  test::CommaLocale german;
  EXPECT_EQ(OutsideDialNotice(7'074'000, 10368),
            "WSJT-X dial 7.074 MHz is outside every EME band; the figures stay on 10368 MHz");
  EXPECT_EQ(OutsideDialNotice(50'313'000, 0),
            "WSJT-X dial 50.313 MHz is outside every EME band; the figures have no band (Track > Moon)");
}

// The menu's choice of the move rule is written as the file's own key and read back
// as it was; every other line stays as it is.
TEST(WsjtxSection, SavedMoveRuleReadsBack) {
  const MoveRule rules[] = {
      {MoveRuleKind::Transmitting, 0}, {MoveRuleKind::ReceiveEnd, 12}, {MoveRuleKind::Any, 0}};
  test::TempFolder folder;
  const std::string path = folder.File("ZentavorABS.ini");
  test::WriteBytes(path, "[WSJT-X]\nListen=1\nPort=2238\nMoveRule=rx-end:5\n[EME]\nDX-Locator=FN20\n");
  for (const MoveRule& rule : rules) {
    SCOPED_TRACE(MoveRuleText(rule));
    SaveLinkMoveRule(path, rule);
    const LinkLoad load = LoadLinkSettings(path);
    EXPECT_EQ(load.Settings.Move, rule);
    EXPECT_TRUE(load.Settings.Listen);
    EXPECT_EQ(load.Settings.Port, 2238);
    EXPECT_TRUE(load.Problems.empty());
    EXPECT_EQ(IniFile::Load(path).ReadString("EME", "DX-Locator"), "FN20");
  }
}

TEST(WsjtxSection, LoadTakesEachKeyOrItsDefault) {
  struct Case {
    const char* text;
    bool listen;
    const char* address;
    std::uint16_t port;
    const char* group;
    std::vector<std::string> problems;
  };
  const Case cases[] = {
      {"", false, "127.0.0.1", 2237, "", {}},
      {"[wsjt-x]\nListen=1\nAddress=0.0.0.0\nPort=2238\nMulticast=239.255.0.1\n",
       true,
       "0.0.0.0",
       2238,
       "239.255.0.1",
       {}},
      {"[WSJT-X]\nListen=yes\nPort=70000\n",
       false,
       "127.0.0.1",
       2237,
       "",
       {"[WSJT-X] Listen=\"yes\": neither 1 (on) nor 0 (off); the link is off",
        "[WSJT-X] Port=\"70000\": a port number from 1 to 65535; 2237 is used"}},
      {"[WSJT-X]\nListen=1\nPort=0x8BD\n",
       true,
       "127.0.0.1",
       2237,
       "",
       {"[WSJT-X] Port=\"0x8BD\": a port number from 1 to 65535; 2237 is used"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    test::TempFolder folder;
    const std::string path = folder.File("ZentavorABS.ini");
    test::WriteBytes(path, c.text);
    const LinkLoad load = LoadLinkSettings(path);
    EXPECT_EQ(load.Settings.Listen, c.listen);
    EXPECT_EQ(load.Settings.Address, c.address);
    EXPECT_EQ(load.Settings.Port, c.port);
    EXPECT_EQ(load.Settings.Multicast, c.group);
    EXPECT_EQ(load.Problems, c.problems);
  }
}

}  // namespace
}  // namespace zabs::wsjtx
