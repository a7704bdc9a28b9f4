// SPDX-License-Identifier: GPL-3.0-or-later
// The tolerance pointing uses against the encoder's step, and its texts.

#include "motion/PointingTolerance.h"

#include <gtest/gtest.h>

#include <limits>

#include "CommaLocale.h"
#include "motion/HysteresisPointing.h"

namespace zabs {
namespace {

// Runs each configured tolerance through EffectiveTolerance with the axis's code and pulses, and
// checks the tolerance that results and whether it was widened. The second test feeds neighbouring
// encoder readings to HysteresisPointing and checks the drive word, so the widening is also seen
// in the pointing rule itself. The last one builds AxisTolerance values by hand and checks the
// status and notice texts made from them, independently of the calculation.
TEST(PointingTolerance, HalfAStepWhereTheToleranceIsBelowIt) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    double precision;
    AxisCode code;
    double pulses;
    double used;
    bool widened;
  };
  // Half a step is 180 / pulses: 1024 pulses give about 0.176, so 0.1 is widened and 0.2 is kept.
  // A tolerance equal to half a step is not widened.
  const Case cases[] = {
      {"360 pulses, 0.2", 0.2, EncoderCode::Gray, 360, 0.5, true},
      {"360 pulses, 0", 0, EncoderCode::Binary, 360, 0.5, true},
      {"360 pulses, exactly half a step", 0.5, EncoderCode::Gray, 360, 0.5, false},
      {"360 pulses, 1", 1, EncoderCode::Gray, 360, 1, false},
      {"1024 pulses, 0.1", 0.1, EncoderCode::Gray, 1024, 180.0 / 1024, true},
      {"1024 pulses, 0.2", 0.2, EncoderCode::Gray, 1024, 0.2, false},
      {"32768 pulses, 0.1", 0.1, EncoderCode::GrayExcess, 32768, 0.1, false},
      {"32768 pulses, 0", 0, EncoderCode::Gray, 32768, 180.0 / 32768, true},
      {"a negative tolerance from the file counts as positive", -0.2, EncoderCode::Gray, 360, 0.5, true},
      {"a negative one wider than half a step", -0.7, EncoderCode::Gray, 360, 0.7, false},
      {"BCD reads whole degrees whatever the pulses", 0.2, EncoderCode::Bcd360, 32768, 0.5, true},
      {"an axis without a code has its pulses' step", 0.2, std::nullopt, 360, 0.5, true},
      {"no pulses: no step", 0.2, EncoderCode::Gray, 0, 0.2, false},
      {"negative pulses: no step", 0.2, EncoderCode::Gray, -360, 0.2, false},
      {"pulses not a number: no step", 0.2, EncoderCode::Gray, kNaN, 0.2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AxisTolerance t = EffectiveTolerance(c.precision, c.code, c.pulses);
    EXPECT_DOUBLE_EQ(t.Used, c.used);
    EXPECT_EQ(t.Widened, c.widened);
  }
  // A tolerance that is no number stays what it is (the rule then drives nothing).
  EXPECT_FALSE(EffectiveTolerance(kNaN, EncoderCode::Gray, 360).Widened);
}

// The fault itself: a target between two readings of a 1-degree encoder. With a
// 0.2 degree band both neighbouring readings would drive towards the other; with
// half a step each of them rests.
TEST(PointingTolerance, TheRuleRestsOnEitherReadingNextToTheTarget) {
  StationState st;
  st.AzPulsesPer360 = st.ElPulsesPer360 = 360;
  st.AzPrecision = st.ElPrecision = 0.2;
  // Exactly 0.5 from both 120 and 121, so a distance equal to the tolerance must rest too.
  st.AzTarget = 120.5;
  st.ElTarget = 30.6;
  for (const double az : {120.0, 121.0}) {
    for (const double el : {30.0, 31.0}) {
      st.AzActual = az;
      st.ElActual = el;
      // A new rule for each pair of readings, so no state kept from the previous pair can sway the
      // decision.
      HysteresisPointing rule;
      const auto d = rule.Decide(st);
      // Expected even where ElUp is still wanted, so Pointed does not mean that the target is
      // reached.
      EXPECT_TRUE(d.Pointed);
      // 31 is the nearer reading of 30.6; 30 lies 0.6 away, beyond half a step.
      const std::uint16_t want = el == 30.0 ? DriveBit::ElUp : 0;
      // Compares the whole word, so a stray azimuth bit fails as well.
      EXPECT_EQ(d.Word, want) << az << " " << el;
    }
  }
}

TEST(PointingTolerance, Texts) {
  const AxisTolerance plain{1, 1, false};
  // The tolerance as set comes first, then the one pointing uses.
  const AxisTolerance half{0.2, 0.5, true};
  // 180 / 1024 is 0.17578125, which the texts round to 0.176.
  const AxisTolerance fine{0.1, 180.0 / 1024, true};
  struct StatusCase {
    PointingTolerances t;
    const char* text;
  };
  // With both axes widened the status names them together and leaves out the degrees.
  const StatusCase statuses[] = {
      {{plain, plain}, ""},
      {{half, plain}, "Status = AZ tol. < half step: 0.5\u00B0"},
      {{plain, fine}, "Status = EL tol. < half step: 0.176\u00B0"},
      {{half, fine}, "Status = AZ+EL tol. < half step"},
  };
  // Must be in force before the texts are built: they have to keep the decimal point under a
  // locale that writes a comma.
  test::CommaLocale german;
  // Without that locale the checks below would prove nothing about the decimal point, so the test
  // stops here.
  ASSERT_TRUE(german.Active()) << test::kCommaLocaleMissing;
  for (const StatusCase& c : statuses) EXPECT_EQ(ToleranceStatusText(c.t), c.text);
  EXPECT_EQ(ToleranceNoticeText(false, half, EncoderCode::Gray, 360),
            "EL tolerance 0.2\u00B0 is below half an encoder step (360 pulses per 360\u00B0): pointing uses "
            "0.5\u00B0.");
  EXPECT_EQ(ToleranceNoticeText(true, fine, EncoderCode::Binary, 1024),
            "AZ tolerance 0.1\u00B0 is below half an encoder step (1024 pulses per 360\u00B0): pointing uses "
            "0.176\u00B0.");
  // The 32768 pulses must not appear in the text, as BCD steps in whole degrees.
  EXPECT_EQ(ToleranceNoticeText(true, half, EncoderCode::Bcd360, 32768),
            "AZ tolerance 0.2\u00B0 is below half an encoder step (whole degrees): pointing uses 0.5\u00B0.");
  EXPECT_EQ(ToleranceNoticeText(true, plain, EncoderCode::Gray, 360), "");
}

}  // namespace
}  // namespace zabs
