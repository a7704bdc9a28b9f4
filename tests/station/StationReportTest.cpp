// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/StationReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommaLocale.h"
#include "astro/LocatorPosition.h"

namespace zabs {
namespace {

TEST(StationReport, LocatorOfTheSubSquareCentreIsTheLocator) {
  for (const char* locator :
       {"IO91WM", "JO62QM", "KN00AA", "AA00AA", "RR99XX", "FN31PR", "QF56OD", "JJ00AA"}) {
    SCOPED_TRACE(locator);
    const auto place = LocatorToPosition(locator);
    ASSERT_TRUE(place);
    EXPECT_EQ(LocatorOfPlace(place->Latitude, place->Longitude), locator);
  }
}

TEST(StationReport, LocatorOfPlacesAtTheEdges) {
  struct Case {
    double latitude;
    double longitudeWest;
    const char* locator;
  };
  const Case cases[] = {
      {0, 0, "JJ00AA"},               // the corner of four fields belongs to the north-east one
      {46.7292, -11.6250, "JN56TR"},  // east as a negative west longitude ...
      {46.7292, 348.3750, "JN56TR"},  // ... or as 360 less it
      {46.7292, 708.3750, "JN56TR"},  // a whole turn more
      {90, 0, "JR09AX"},              // the north pole: the last field, square and sub-square
      {-90, 0, "JA00AA"},
      {10, 180, "AK00AA"},  // the date line: 180 west is 180 east's other side
      {10, -180, "AK00AA"},
      {10, 180.0001, "RK90XA"},  // just east of the date line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locator);
    EXPECT_EQ(LocatorOfPlace(c.latitude, c.longitudeWest), c.locator);
  }
}

StationState Station() {
  StationState st;
  st.QthLatitude = 52.5208;
  st.QthLongitude = 346.5833;  // 13.4167 E
  st.AzCode = EncoderCode::Gray;
  st.AzPulsesPer360 = 1024;
  st.ElCode = EncoderCode::GrayExcess;
  st.ElPulsesPer360 = 360;
  st.ElExcessValue = 12;
  st.ElInverse = true;
  st.AzPrecision = 1.5;
  st.ElPrecision = 0.5;
  st.AzOffset = -2.25;
  st.ElOffset = 1;
  st.AzParkPosition = 180;
  st.ElParkPosition = 45;
  return st;
}

std::vector<std::string> ExpectedStartUp() {
  return {
      "Station: JO62RM, 52.5208 N, 13.4167 E (QTH-Lat. 52.5208, QTH-Lon. 346.5833)",
      "Port: LPT2, driver: simulated rotator",
      "AZ encoder: Gray, 1024 pulses per 360 degrees, normal direction",
      "EL encoder: GrayExcess (excess 12), 360 pulses per 360 degrees, reversed",
      "Soft limits: AZ 10.00 to 350.00, EL 0.00 to 85.50 (encoder readings)",
      "Pointing: tolerance AZ 1.50, EL 0.50; offset AZ -2.25, EL 1.00; park AZ 180.00, EL 45.00",
  };
}

TEST(StationReport, AStationNotSetIsSaidLoudly) {
  EXPECT_EQ(
      StationNotSetWarning("/etc/zentavor/ZentavorABS.ini", 46.7292, 348.375),
      "WARNING: station not set: every target is computed for 46.7292 N, 11.6250 E, which is no "
      "station's real place. Set QTH-Lat. and QTH-Lon. in /etc/zentavor/ZentavorABS.ini (latitude north "
      "positive, longitude WEST positive), or save the station with Config > Set-up... in the window "
      "program.");
}

TEST(StationReport, StartUpLinesSayWhatTheStationIs) {
  MotionSettings motion;
  motion.AzMin = 10;
  motion.AzMax = 350;
  motion.ElMin = 0;
  motion.ElMax = 85.5;
  EXPECT_EQ(StartUpLines(Station(), motion, 2, "simulated rotator"), ExpectedStartUp());

  StationState south;
  south.QthLatitude = -33.9375;
  south.QthLongitude = 18.4583 - 360;  // 18.4583 W, held as a west longitude below 0
  south.AzCode = std::nullopt;
  const std::vector<std::string> lines = StartUpLines(south, MotionSettings{}, 1, "ppdev");
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "Station: IF06SB, 33.9375 S, 18.4583 W (QTH-Lat. -33.9375, QTH-Lon. -341.5417)");
  EXPECT_EQ(lines[2], "AZ encoder: no code, 0 pulses per 360 degrees, normal direction");
  EXPECT_EQ(lines[4], "Soft limits: none (AZ 0.00 to 360.00, EL -90.00 to 90.00)");
}

struct MinuteCase {
  const char* name;
  double azTarget, elTarget;  // sky's frame
  double azActual, elActual;  // encoder readings (the offsets AZ -2.25, EL 1 apply)
  const char* line;
  bool onTarget;
};

const MinuteCase kMinuteCases[] = {
    {"both within", 123.45, 12.34, 120.5, 13.0,
     "Sun: target AZ 123.45, EL 12.34; antenna AZ 122.75, EL 12.00; error AZ +0.70, EL +0.34; on target",
     true},
    {"at the band's edge", 100, 10, 99.25, 11.5,
     "Sun: target AZ 100.00, EL 10.00; antenna AZ 101.50, EL 10.50; error AZ -1.50, EL -0.50; on target",
     true},
    {"azimuth beyond", 100, 10, 96.0, 11.0,
     "Sun: target AZ 100.00, EL 10.00; antenna AZ 98.25, EL 10.00; error AZ +1.75, EL +0.00; not on target",
     false},
    {"elevation beyond", 100, 10, 97.75, 10.4,
     "Sun: target AZ 100.00, EL 10.00; antenna AZ 100.00, EL 9.40; error AZ +0.00, EL +0.60; not on target",
     false},
    {"far off", 250, 40, 0, 0,
     "Sun: target AZ 250.00, EL 40.00; antenna AZ 2.25, EL -1.00; error AZ +247.75, EL +41.00; not on target",
     false},
};

void CheckMinuteLines() {
  for (const MinuteCase& c : kMinuteCases) {
    SCOPED_TRACE(c.name);
    StationState st = Station();
    st.AzTarget = c.azTarget;
    st.ElTarget = c.elTarget;
    st.AzActual = c.azActual;
    st.ElActual = c.elActual;
    EXPECT_EQ(TrackingMinuteLine("Sun", st), c.line);
    EXPECT_EQ(OnTarget(st), c.onTarget);
  }
}

TEST(StationReport, MinuteLineComparesTargetAndAntenna) { CheckMinuteLines(); }

TEST(StationReport, TextsKeepTheirPointUnderACommaLocale) {
  test::CommaLocale comma;
  ASSERT_TRUE(comma.Active()) << test::kCommaLocaleMissing;
  CheckMinuteLines();
  MotionSettings motion;
  motion.AzMin = 10;
  motion.AzMax = 350;
  motion.ElMin = 0;
  motion.ElMax = 85.5;
  EXPECT_EQ(StartUpLines(Station(), motion, 2, "simulated rotator"), ExpectedStartUp());
  StationState st = Station();
  st.AzActual = 92.25;
  st.ElActual = 6.5;
  EXPECT_EQ(AntennaLine(st), "Antenna points at AZ 94.50, EL 5.50");
}

TEST(StationReport, TargetNameOfItsLabel) {
  EXPECT_EQ(TargetNameOfLabel("Object = Sun"), "Sun");
  EXPECT_EQ(TargetNameOfLabel("Object = Home QTH"), "Home QTH");
  EXPECT_EQ(TargetNameOfLabel("AO-7"), "AO-7");
}

TEST(StationReport, ALineEachMinuteWhileTracking) {
  constexpr double kSecond = 1.0 / 86400;
  const double noon = 46000.5;  // a whole minute
  struct Step {
    double seconds;  // after noon
    bool tracking;
    bool due;
  };
  const Step steps[] = {
      {-30, false, false},     // not tracking
      {-20, true, false},      // tracking begins: no line yet
      {-0.2, true, false},     //
      {0, true, true},         // the first whole minute
      {0.2, true, false},      // once per minute
      {59.8, true, false},     //
      {60, true, true},        // next minute
      {61, false, false},      // tracking ends ...
      {62, true, false},       // ... and begins again within the minute: counted anew
      {119.9996, true, true},  // a rounding error short of the minute counts as it
      {300, true, true},       // minutes without a tick: one line, not one per minute missed
      {200, true, true},       // the clock set back: a new minute too
  };
  MinuteLines rule;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.seconds);
    EXPECT_EQ(rule.Due(noon + s.seconds * kSecond, s.tracking), s.due);
  }
}

}  // namespace
}  // namespace zabs
