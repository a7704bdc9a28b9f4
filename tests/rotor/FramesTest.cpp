// SPDX-License-Identifier: GPL-3.0-or-later
// The frames with a pointing model in force: the encoders are sent where the beam
// looks at the target, a reading is told as where the beam looks, and with no
// model both are the offsets alone, to the bit.
#include "rotor/Frames.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zabs {
namespace {

using calibration::Direction;
using calibration::PointingError;

PointingError Mount() {
  PointingError e;
  e.AzZero = 0.3;
  e.ElZero = -0.2;
  e.Collimation = 0.05;
  e.Tilt = 0.3;
  e.TiltTowardAz = 120;
  e.Sag = 0.1;
  return e;
}

TEST(Frames, APointingModelSendsTheEncodersWhereTheBeamLooksAtTheTarget) {
  StationState st;
  st.AzOffset = 2.5;
  st.ElOffset = -1;
  struct Case {
    double az, el;
  };
  // Across the straight scale (beyond 360 too), low and high.
  for (const Case c : {Case{0, 5}, Case{120, 30}, Case{359.9, 60}, Case{370, 10}, Case{200, 85}}) {
    st.Pointing = {};
    const AzEl plain = Frames(st).ToAntenna({c.az, c.el});
    EXPECT_EQ(plain, (AzEl{c.az + 2.5, c.el - 1})) << c.az;
    EXPECT_EQ(Frames(st).ToSky(plain), (AzEl{c.az + 2.5 - 2.5, c.el - 1 + 1})) << c.az;

    st.Pointing = Mount();
    const AzEl encoders = Frames(st).ToAntenna({c.az, c.el});
    // Held there, less the offsets, the mount's beam truly looks at the target.
    const Direction beam = EncoderToTrue(Mount(), {encoders.Az - 2.5, encoders.El + 1});
    EXPECT_NEAR(std::remainder(beam.Az - c.az, 360.0), 0, 1e-6) << c.az << " " << c.el;
    EXPECT_NEAR(beam.El, c.el, 1e-6) << c.az << " " << c.el;
    // The correction is a few tenths of sky (more azimuth near the zenith) and keeps
    // the scale: 370 stays near 370.
    EXPECT_NEAR((encoders.Az - c.az - 2.5) * std::cos(c.el * M_PI / 180), 0, 0.7) << c.az;
    // And the reading there is told as the target again.
    const AzEl back = Frames(st).ToSky(encoders);
    EXPECT_NEAR(back.Az, c.az, 1e-6) << c.az;
    EXPECT_NEAR(back.El, c.el, 1e-6) << c.az;
  }
}

}  // namespace
}  // namespace zabs
