// SPDX-License-Identifier: GPL-3.0-or-later
// Calibration runs in the real station core on the simulated rotator, with the
// simulated radiometer seeing an injected pointing error: a cross scan finds it, a
// keep-out zone across the scan is never pointed into, and Stop switches every line
// off at once.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "astro/Ephemeris.h"
#include "common/NumberText.h"
#include "settings/CalibrationSection.h"
#include "support/SimCore.h"

namespace zabs {
namespace {

using test::SimCore;

// 2026-12-17 02:17 UTC at 40 S, 140 E: the Sun stands at azimuth 15, elevation 73.
constexpr double kUtc = 46373.0 + (2 * 60 + 17) / 1440.0;

std::string Station(const std::string& extra = "", const std::string& calibration = "") {
  return "[Zentavor ABS]\nAZ-Puls/360=32768\nEL-Puls/360=1024\nAZ-Code=Gray\nEL-Code=Gray\n"
         "AZ-Precision=0.05\nEL-Precision=0.05\nQTH-Lat.=-40\nQTH-Lon.=-140\n"
         "[Calibration]\nInput=simulator\nDishDiameter=3\nBand=10368\nScanSteps=15\nSettleMs=300\n"
         "ReadingsPerPoint=1\n" +
         calibration + "[Simulator]\nPointingAzZero=0.3\nPointingElZero=-0.2\n" + extra;
}

struct Ended : StationListener {
  bool ended = false;
  bool done = false;
  std::string line;
  void CalibrationEnded(bool d, const std::string& l) override {
    ended = true;
    done = d;
    line = l;
  }
};

std::map<std::string, double> Fields(const std::string& line) {
  std::map<std::string, double> fields;
  std::istringstream in(line);
  std::string pair;
  while (in >> pair) {
    const auto eq = pair.find('=');
    if (eq == std::string::npos) continue;
    if (const auto v = ParseStrictNumber(pair.substr(eq + 1))) fields[pair.substr(0, eq)] = *v;
  }
  return fields;
}

// A cross scan on the Sun to its end: its result line's fields.
std::map<std::string, double> ScanTheSun(SimCore& s) {
  Ended ended;
  s.core->AddListener(&ended);
  EXPECT_EQ(s.core->StartCalibration(calibration::Procedure::CrossScan, calibration::CalibrationSource::Sun),
            "");
  for (int i = 0; i < 600 && !ended.ended; ++i) s.RunFor(1);
  s.core->RemoveListener(&ended);
  EXPECT_TRUE(ended.done) << ended.line;
  return Fields(ended.line);
}

TEST(StationCalibration, ACrossScanFindsTheInjectedError) {
  SimCore s(Station(), 15, 70, kUtc);
  s.RunFor(1);
  const auto f = ScanTheSun(s);
  const double el = f.at("el");
  // As the encoder errs: the injected mount error the other way, azimuth in sky
  // degrees; within a tenth of the 0.67 degree beam.
  EXPECT_NEAR(f.at("az_offset"), -0.3 * std::cos(el * M_PI / 180), 0.067);
  EXPECT_NEAR(f.at("el_offset"), 0.2, 0.067);
  EXPECT_NEAR(f.at("beam"), 0.67, 0.05);
  EXPECT_FALSE(s.core->CalibrationRunning());
  EXPECT_EQ(s.core->DriveOutput(), 0);
  EXPECT_FALSE(s.core->MotionLatched());
}

TEST(StationCalibration, TheModelInForceIsWhereTheBeamIsSent) {
  // The simulated mount's own error as the model kept in the settings: a scan finds
  // nothing left to correct.
  SimCore s(Station("", "ModelAzZero=0.3\nModelElZero=-0.2\n"), 15, 70, kUtc);
  EXPECT_EQ(s.core->PointingModel().AzZero, 0.3);
  EXPECT_EQ(s.core->PointingModel().ElZero, -0.2);
  s.RunFor(1);
  auto f = ScanTheSun(s);
  EXPECT_NEAR(f.at("az_offset"), 0, 0.04);
  EXPECT_NEAR(f.at("el_offset"), 0, 0.04);

  // Without it the error is back; the zero offsets the scan gives, applied, take it
  // away again (the offsets are as the encoders err: the model's terms the other way).
  ASSERT_EQ(s.core->ApplyPointingModel({}), "");
  f = ScanTheSun(s);
  EXPECT_NEAR(f.at("az_offset"), -0.3 * std::cos(f.at("el") * M_PI / 180), 0.067);
  calibration::PointingError fromScan;
  fromScan.AzZero = -f.at("az_offset") / std::cos(f.at("el") * M_PI / 180);
  fromScan.ElZero = -f.at("el_offset");
  ASSERT_EQ(s.core->ApplyPointingModel(fromScan), "");
  f = ScanTheSun(s);
  EXPECT_NEAR(f.at("az_offset"), 0, 0.04);
  EXPECT_NEAR(f.at("el_offset"), 0, 0.04);
  EXPECT_EQ(s.core->CalibrationNow().Results.size(), 3u);

  // A model that is no model is refused and changes nothing.
  calibration::PointingError wild = fromScan;
  wild.Sag = std::nan("");
  EXPECT_NE(s.core->ApplyPointingModel(wild), "");
  wild.Sag = 12;
  EXPECT_NE(s.core->ApplyPointingModel(wild), "");
  EXPECT_EQ(s.core->PointingModel(), PointingModelAsKept(fromScan));
}

TEST(StationCalibration, SunNoiseGoesToColdSkyAndBack) {
  SimCore s(Station("", "SolarFlux=10700:250\nYCycles=2\nColdSkyOffset=5\n"), 15, 70, kUtc);
  Ended ended;
  s.core->AddListener(&ended);
  s.RunFor(1);
  ASSERT_EQ(s.core->StartCalibration(calibration::Procedure::SunNoise, calibration::CalibrationSource::Sun),
            "");
  for (int i = 0; i < 1200 && !ended.ended; ++i) s.RunFor(1);
  s.core->RemoveListener(&ended);
  ASSERT_TRUE(ended.done) << ended.line;
  const auto f = Fields(ended.line);
  EXPECT_EQ(f.at("cycles"), 2);
  EXPECT_GT(f.at("y"), 10);
  EXPECT_NEAR(f.at("expected_y"), f.at("y"), 1.5);
  EXPECT_TRUE(std::isfinite(f.at("gt")));
  EXPECT_EQ(s.core->DriveOutput(), 0);
}

TEST(StationCalibration, AKeepOutZoneAcrossTheScanIsNeverPointedInto) {
  // A zone over the azimuth sweep's eastern half.
  SimCore s(Station("[Mechanics]\nKeepOut=15.5-40:60-85\n"), 15, 70, kUtc);
  Ended ended;
  s.core->AddListener(&ended);
  s.rotator.sim.SetTruePosition(10, 70);
  s.core->PresetWrapSide(10);
  s.RunFor(1);
  ASSERT_EQ(s.core->StartCalibration(calibration::Procedure::CrossScan, calibration::CalibrationSource::Sun),
            "");
  Mechanics zone;
  zone.KeepOut = {{15.5, 40, 60, 85}};
  for (int i = 0; i < 1200 && !ended.ended; ++i) {
    s.RunFor(0.5);
    if (s.core->State().TrackingActive) {
      ASSERT_FALSE(zone.InKeepOut(s.core->State().AzTarget, s.core->State().ElTarget))
          << s.core->State().AzTarget << "/" << s.core->State().ElTarget;
    }
    const auto sky = s.rotator.sim.TrueSky();
    ASSERT_FALSE(zone.InKeepOut(sky.Azimuth, sky.Elevation)) << sky.Azimuth << "/" << sky.Elevation;
  }
  s.core->RemoveListener(&ended);
  EXPECT_TRUE(ended.ended);
  EXPECT_FALSE(s.core->MotionLatched());
}

TEST(StationCalibration, StopSwitchesTheLinesOffAtOnce) {
  SimCore s(Station(), 0, 10, kUtc);  // far from the Sun: a long slew
  s.RunFor(1);
  ASSERT_EQ(s.core->StartCalibration(calibration::Procedure::CrossScan, calibration::CalibrationSource::Sun),
            "");
  s.RunFor(3);
  ASSERT_NE(s.core->DriveOutput(), 0);
  s.core->StopCalibration("stopped by the operator");
  EXPECT_EQ(s.core->DriveOutput(), 0);
  EXPECT_FALSE(s.core->CalibrationRunning());
  EXPECT_FALSE(s.core->State().TrackingActive);
  // The emergency stop ends a run too.
  ASSERT_EQ(s.core->StartCalibration(calibration::Procedure::CrossScan, calibration::CalibrationSource::Sun),
            "");
  s.RunFor(3);
  s.core->EmergencyStop();
  EXPECT_EQ(s.core->DriveOutput(), 0);
  EXPECT_FALSE(s.core->CalibrationRunning());
}

}  // namespace
}  // namespace zabs
