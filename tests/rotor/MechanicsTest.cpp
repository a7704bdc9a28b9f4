// SPDX-License-Identifier: GPL-3.0-or-later
#include "rotor/Mechanics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zabs {
namespace {

// Sets only the azimuth travel and the flip. The horizon mask and the keep-out zones keep their
// defaults, so tests that need them fill them in themselves.
Mechanics Travel(double stop, double overlap, bool flip = false) {
  Mechanics m;
  m.AzStop = stop;
  m.AzOverlap = overlap;
  m.Flip = flip;
  return m;
}

TEST(Mechanics, DefaultsAreTheStraightScale) {
  const Mechanics m;
  EXPECT_EQ(m.TravelAzRange(), (AzRange{0, 360}));
  EXPECT_EQ(m.ElTravelMax(), 90);
  EXPECT_EQ(m.ClientRange(), (AzRange{0, 360}));
  EXPECT_EQ(m.MaskElevation(123), 0);
  EXPECT_FALSE(m.InKeepOut(123, 10));
  for (double az : {0.0, 0.5, 90.0, 359.5}) {
    EXPECT_FALSE(m.Ambiguous(az)) << az;
    EXPECT_EQ(m.ClientAz(az), az);
    EXPECT_EQ(m.TravelOfClientAz(az), az);
  }
  // With flip the elevation may pass the zenith, which doubles its travel to 180.
  EXPECT_EQ(Travel(0, 0, true).ElTravelMax(), 180);
}

TEST(Mechanics, AzimuthBranchesInsideTheTravel) {
  struct Case {
    double stop, overlap, skyAz;
    std::vector<double> branches;
  };
  // The travel runs from the stop to stop + 360 + overlap, both ends included, and the branches
  // are the sky azimuth plus whole turns that land in it, lowest first. With stop 350 and overlap
  // 20 the travel is 350..730, so azimuth 5 is reached at 365 and 725.
  const Case cases[] = {
      {0, 0, 10, {10}},          {0, 0, 0, {0, 360}},  // the stop's two ends
      {0, 0, 360, {0, 360}},     {0, 90, 10, {10, 370}}, {0, 90, 90, {90, 450}},     {0, 90, 90.5, {90.5}},
      {0, 90, 359, {359}},       {0, 90, -10, {350}},    {180, 0, 0, {360}},         {180, 0, 179, {539}},
      {180, 0, 180, {180, 540}}, {180, 90, 300, {300}},  {180, 90, 250, {250, 610}}, {350, 20, 5, {365, 725}},
      {0, 180, 180, {180, 540}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Travel(c.stop, c.overlap).AzBranches(c.skyAz), c.branches)
        << "stop " << c.stop << " overlap " << c.overlap << " sky " << c.skyAz;
  }
  EXPECT_TRUE(Travel(0, 0).AzBranches(std::numeric_limits<double>::quiet_NaN()).empty());
}

TEST(Mechanics, AmbiguousOnlyInTheOverlap) {
  EXPECT_TRUE(Travel(0, 90).Ambiguous(45));
  EXPECT_TRUE(Travel(0, 90).Ambiguous(0));
  EXPECT_FALSE(Travel(0, 90).Ambiguous(91));
  // AzBranches gives both 0 and 360 for this azimuth, but two ends that merely meet at the stop do
  // not count as an overlap.
  EXPECT_FALSE(Travel(0, 0).Ambiguous(0));
  EXPECT_TRUE(Travel(180, 10).Ambiguous(185));
  EXPECT_FALSE(Travel(180, 10).Ambiguous(175));
}

TEST(Mechanics, FlipAddsTheSolutionsOverTheTop) {
  const Mechanics flip = Travel(0, 90, true);
  // Over the top the azimuth turns by 180 and the elevation becomes 180 minus itself: 10/30 is
  // also 190/150. A further turn, 550, lies beyond the travel end of 450. Plain solutions come
  // before flipped ones.
  EXPECT_EQ(flip.Branches(10, 30), (std::vector<TravelPoint>{{10, 30}, {370, 30}, {190, 150}}));
  EXPECT_EQ(flip.Branches(250, 60), (std::vector<TravelPoint>{{250, 60}, {70, 120}, {430, 120}}));
  // Below the horizon only the plain solution; without flip never the other one.
  EXPECT_EQ(flip.Branches(250, -5), (std::vector<TravelPoint>{{250, -5}}));
  EXPECT_EQ(Travel(0, 90).Branches(10, 30), (std::vector<TravelPoint>{{10, 30}, {370, 30}}));
  // Every solution looks where it was asked to.
  for (const TravelPoint& p : flip.Branches(300, 45)) {
    const TravelPoint sky = flip.SkyOf(p.Az, p.El);
    EXPECT_NEAR(sky.Az, 300, 1e-9);
    EXPECT_NEAR(sky.El, 45, 1e-9);
  }
}

TEST(Mechanics, SkyOfUndoesTheTravel) {
  const Mechanics m = Travel(180, 90, true);
  struct Case {
    double travelAz, travelEl, skyAz, skyEl;
  };
  // Past 90 the flip is undone: 600/100 looks at 600 + 180 - 720 = 60 and 180 - 100 = 80. Exactly
  // 90 still counts as plain, so 540/90 keeps azimuth 180. The value -0.5, just outside the
  // travel, is wrapped to 359.5 and not refused.
  const Case cases[] = {
      {370, 20, 10, 20},  {180, 0, 180, 0},   {540, 90, 180, 90},
      {200, 170, 20, 10}, {600, 100, 60, 80}, {-0.5, 5, 359.5, 5},
  };
  for (const Case& c : cases) {
    const TravelPoint sky = m.SkyOf(c.travelAz, c.travelEl);
    EXPECT_NEAR(sky.Az, c.skyAz, 1e-9) << c.travelAz << "/" << c.travelEl;
    EXPECT_NEAR(sky.El, c.skyEl, 1e-9) << c.travelAz << "/" << c.travelEl;
  }
}

TEST(Mechanics, MaskInterpolatesAroundTheCircle) {
  Mechanics m;
  m.HorizonMask = {{90, 10}, {0, 2}, {180, 4}, {300, 20}};  // any order
  struct Case {
    double az, el;
  };
  // Values lie on the straight line between the two neighbouring points: 240 is halfway from 180
  // to 300, so (4 + 20) / 2 = 12. 330 is halfway from 300 to 360, where the point at 0 counts
  // again, so (20 + 2) / 2 = 11.
  const Case cases[] = {
      {0, 2},    {45, 6},   {90, 10}, {135, 7},  {240, 12},
      {300, 20}, {330, 11}, {360, 2}, {-30, 11},  // from the last point through north to the first
  };
  for (const Case& c : cases) EXPECT_NEAR(m.MaskElevation(c.az), c.el, 1e-9) << c.az;

  // A single point has no neighbour to interpolate with, so its elevation holds all around.
  m.HorizonMask = {{100, 3}};
  EXPECT_EQ(m.MaskElevation(0), 3);
  EXPECT_EQ(m.MaskElevation(250), 3);

  // A step: two points at one azimuth, the higher counts there.
  m.HorizonMask = {{100, 5}, {100, 20}, {200, 20}, {350, 5}};
  EXPECT_EQ(m.MaskElevation(100), 20);
  // 50 lies on the stretch from 350 through north to 100, with 5 at both ends. The higher point of
  // the step must not raise this side.
  EXPECT_NEAR(m.MaskElevation(50), 5, 1e-9);
  EXPECT_NEAR(m.MaskElevation(150), 20, 1e-9);
}

TEST(Mechanics, KeepOutZonesWithTheirIndex) {
  Mechanics m;
  // A zone lists its azimuth from and to, then its lowest and highest elevation. When from is
  // greater than to, as in 350 to 10, it runs through north.
  m.KeepOut = {{100, 120, 0, 30}, {350, 10, -5, 15}, {0, 360, 80, 90}};
  struct Case {
    double az, el;
    std::optional<std::size_t> zone;
  };
  const Case cases[] = {
      {110, 10, 0},
      {100, 0, 0},
      {120, 30, 0},  // the bounds belong to it
      {121, 10, std::nullopt},
      {110, 31, std::nullopt},
      {355, 0, 1},
      {0, 0, 1},
      {5, 15, 1},
      {360, -5, 1},  // through north
      {11, 0, std::nullopt},
      {349, 0, std::nullopt},
      {180, 0, std::nullopt},
      {180, 85, 2},
      {5, 85, 2},  // the first zone that holds it
      {5, 10, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(m.KeepOutZoneAt(c.az, c.el), c.zone) << c.az << "/" << c.el;
  }
}

TEST(Mechanics, ClientFrame) {
  struct Case {
    double stop, overlap;
    AzRange client;
    double travelAz, clientAz;
  };
  // Stops of 180 and more shift the client scale down by one turn, so travel 200 is told as -160,
  // while stops 0 and 90 leave it as it is. Stop 360 therefore gives the client a plain 0..360.
  const Case cases[] = {
      {0, 90, {0, 450}, 400, 400},       {180, 0, {-180, 180}, 200, -160}, {180, 0, {-180, 180}, 540, 180},
      {180, 180, {-180, 360}, 700, 340}, {90, 90, {90, 540}, 500, 500},    {270, 0, {-90, 270}, 300, -60},
      {360, 0, {0, 360}, 370, 10},
  };
  for (const Case& c : cases) {
    const Mechanics m = Travel(c.stop, c.overlap);
    EXPECT_EQ(m.ClientRange(), c.client) << c.stop << "/" << c.overlap;
    EXPECT_EQ(m.ClientAz(c.travelAz), c.clientAz) << c.stop << "/" << c.overlap;
    // The way back must give the same branch and not just the same direction: 540 has to return as
    // 540, although 180 looks the same way.
    EXPECT_EQ(m.TravelOfClientAz(c.clientAz), c.travelAz) << c.stop << "/" << c.overlap;
  }
}

TEST(Mechanics, ClientAzimuthsOfAnyFrameMap) {
  struct Case {
    double stop, overlap, clientAz, travelAz;
  };
  // Values inside the client range are shifted back as they are: 90 with a south stop becomes 450.
  // Others are moved by whole turns into the travel, and the nearest fit wins: -300 could be 60 or
  // 420, and 60 is closer. 270 lies outside -180..180 but already fits the travel 180..540, so it
  // stays.
  const Case cases[] = {
      // North stop, 0..450: -180..180 and 0..360 clients.
      {0, 90, -10, 350},
      {0, 90, -180, 180},
      {0, 90, 420, 420},
      {0, 90, -300, 60},  // two branches: the one nearest the value asked
      // South stop, -180..180: 0..360 clients and the travel scale itself.
      {180, 0, 270, 270},
      {180, 0, 90, 450},
      {180, 0, 359, 359},
      {180, 0, 540, 540},
      {180, 0, 360, 360},
      // South stop with overlap, -180..270.
      {180, 90, 300, 300},
      {180, 90, 400, 400},
  };
  for (const Case& c : cases) {
    const auto travel = Travel(c.stop, c.overlap).TravelOfClientAz(c.clientAz);
    // The result is dereferenced next, so an empty one must end the test here.
    ASSERT_TRUE(travel.has_value()) << c.clientAz;
    EXPECT_NEAR(*travel, c.travelAz, 1e-9) << "stop " << c.stop << " client " << c.clientAz;
  }
  // Infinity and NaN have no place on the travel and give an empty result instead of a number.
  EXPECT_FALSE(Travel(0, 90).TravelOfClientAz(std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(Travel(0, 90).TravelOfClientAz(std::numeric_limits<double>::quiet_NaN()));
}

}  // namespace
}  // namespace zabs
