// SPDX-License-Identifier: GPL-3.0-or-later
// The polar chart's projection: compass directions where a compass rose has them,
// the way back, and antenna readings outside the usual ranges.

#include "sky/SkyProjection.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/NumberText.h"

namespace zabs {
namespace {

TEST(SkyProjection, CompassPointsAndRings) {
  struct Case {
    const char* name;
    double az, el;
    double x, y;
  };
  const Case cases[] = {
      {"north on the horizon: top", 0, 0, 0, 1},
      {"east on the horizon: right", 90, 0, 1, 0},
      {"south on the horizon: bottom", 180, 0, 0, -1},
      {"west on the horizon: left", 270, 0, -1, 0},
      {"zenith: centre", 123, 90, 0, 0},
      {"east at 45 degrees: half way", 90, 45, 0.5, 0},
      {"north-west at 60 degrees", 315, 60, -std::sqrt(0.5) / 3, std::sqrt(0.5) / 3},
      {"below the horizon: outside the unit circle", 0, -10, 0, 100.0 / 90.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DiscPoint p = ProjectToDisc(c.az, c.el);
    EXPECT_NEAR(p.X, c.x, 1e-12);
    EXPECT_NEAR(p.Y, c.y, 1e-12);
  }
  EXPECT_NEAR(kChartOuterRadius, RadiusOfElevation(kChartLowestElevation), 1e-15);
}

TEST(SkyProjection, BackFromTheDisc) {
  for (double az = 0; az < 360; az += 7.5) {
    for (double el = -10; el < 90; el += 6.5) {
      SCOPED_TRACE(FormatFixed(az, 1) + " " + FormatFixed(el, 1));
      const SkyDirection d = DiscToSky(ProjectToDisc(az, el));
      EXPECT_NEAR(d.Elevation, el, 1e-9);
      EXPECT_NEAR(std::remainder(d.Azimuth - az, 360.0), 0.0, 1e-9);
      EXPECT_GE(d.Azimuth, 0.0);
      EXPECT_LT(d.Azimuth, 360.0);
    }
  }
  const SkyDirection centre = DiscToSky({0, 0});
  EXPECT_EQ(centre.Azimuth, 0.0);
  EXPECT_EQ(centre.Elevation, 90.0);
}

TEST(SkyProjection, ReadingsBroughtOntoTheSphere) {
  struct Case {
    const char* name;
    double az, el;
    double wantAz, wantEl;
  };
  const Case cases[] = {
      {"usual", 123.5, 45, 123.5, 45},
      {"encoder reads 359 for one degree down", 10, 359, 10, -1},
      {"over the zenith", 10, 100, 190, 80},
      {"over the nadir", 10, -100, 190, -80},
      {"azimuth beyond a turn", 370, 45, 10, 45},
      {"negative azimuth", -90, 30, 270, 30},
      {"straight down", 0, 270, 0, -90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SkyDirection d = NormaliseDirection(c.az, c.el);
    EXPECT_NEAR(d.Azimuth, c.wantAz, 1e-9);
    EXPECT_NEAR(d.Elevation, c.wantEl, 1e-9);
  }
  EXPECT_TRUE(std::isnan(NormaliseDirection(10, std::nan("")).Elevation));
}

TEST(SkyProjection, MarkersBeyondTheRimStayOnIt) {
  const DiscPoint far = ClampToChart(ProjectToDisc(30, -60));
  EXPECT_NEAR(std::hypot(far.X, far.Y), kChartOuterRadius, 1e-12);
  EXPECT_NEAR(DiscToSky(far).Azimuth, 30, 1e-9);
  const DiscPoint inside = ProjectToDisc(30, -5);
  EXPECT_EQ(ClampToChart(inside), inside);
}

}  // namespace
}  // namespace zabs
