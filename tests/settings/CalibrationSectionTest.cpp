// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/CalibrationSection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "TempFolder.h"

namespace zabs {
namespace {

using calibration::CalibrationSettings;
using calibration::FluxPoint;
using calibration::PointingError;
using calibration::PowerInputKind;
using test::TempFolder;
using test::WriteBytes;

CalibrationSettings With(const std::function<void(CalibrationSettings&)>& set) {
  CalibrationSettings s;
  set(s);
  return s;
}

// The keys the problems name, in order.
std::vector<std::string> ProblemKeys(const std::vector<std::string>& problems) {
  std::vector<std::string> keys;
  for (const std::string& p : problems) {
    const std::size_t space = p.find("] ");
    keys.push_back(p.substr(space + 2, p.find('=') - space - 2));
  }
  return keys;
}

void ExpectSame(const CalibrationSettings& a, const CalibrationSettings& b, const std::string& name) {
  EXPECT_EQ(a.Input, b.Input) << name;
  EXPECT_EQ(a.DishDiameter, b.DishDiameter) << name;
  EXPECT_EQ(a.BandMHz, b.BandMHz) << name;
  EXPECT_EQ(a.Address, b.Address) << name;
  EXPECT_EQ(a.Port, b.Port) << name;
  EXPECT_EQ(a.Level, b.Level) << name;
  EXPECT_EQ(a.PollMs, b.PollMs) << name;
  EXPECT_EQ(a.SilenceMs, b.SilenceMs) << name;
  EXPECT_EQ(a.ColdSkyOffset, b.ColdSkyOffset) << name;
  EXPECT_EQ(a.ScanWidth, b.ScanWidth) << name;
  EXPECT_EQ(a.ScanSteps, b.ScanSteps) << name;
  EXPECT_EQ(a.SettleMs, b.SettleMs) << name;
  EXPECT_EQ(a.YCycles, b.YCycles) << name;
  EXPECT_EQ(a.ReadingsPerPoint, b.ReadingsPerPoint) << name;
  EXPECT_EQ(a.ModelScans, b.ModelScans) << name;
  EXPECT_EQ(a.ModelIntervalMinutes, b.ModelIntervalMinutes) << name;
  EXPECT_EQ(a.SolarFlux, b.SolarFlux) << name;
  EXPECT_EQ(a.SystemTemperature, b.SystemTemperature) << name;
}

TEST(CalibrationSection, LoadTakesEachKeyOrItsDefault) {
  struct Case {
    const char* name;
    const char* fileText;
    CalibrationSettings expected;
    std::vector<std::string> problemKeys;
  };
  const Case cases[] = {
      {"no section", "[Zentavor ABS]\nAZ-Precision=1.00\n", CalibrationSettings{}, {}},
      {"every key",
       "[calibration]\nInput=RigCtlD\nDishDiameter=1.2\nBand=5760\nAddress=::1\nPort=4533\nLevel=RAWSTR\n"
       "PollMs=100\nSilenceMs=2500\nColdSkyOffset=15\nScanWidth=6\nScanSteps=61\nSettleMs=0\nYCycles=8\n"
       "ReadingsPerPoint=5\nModelScans=12\nModelInterval=20\nSolarFlux=2800:95, 4995:140 ,8800:210\n"
       "SystemTemperature=80\n",
       With([](CalibrationSettings& s) {
         s.Input = PowerInputKind::Rigctld;
         s.DishDiameter = 1.2;
         s.BandMHz = 5760;
         s.Address = "::1";
         s.Port = 4533;
         s.Level = "RAWSTR";
         s.PollMs = 100;
         s.SilenceMs = 2500;
         s.ColdSkyOffset = 15;
         s.ScanWidth = 6;
         s.ScanSteps = 61;
         s.SettleMs = 0;
         s.YCycles = 8;
         s.ReadingsPerPoint = 5;
         s.ModelScans = 12;
         s.ModelIntervalMinutes = 20;
         s.SolarFlux = {{2800, 95}, {4995, 140}, {8800, 210}};
         s.SystemTemperature = 80;
       }),
       {}},
      {"one flux is taken at the band, wherever Band stands",
       "[Calibration]\nSolarFlux=250\nBand=24048\nInput=udp\nAddress=any\n",
       With([](CalibrationSettings& s) {
         s.SolarFlux = {{24048, 250}};
         s.BandMHz = 24048;
         s.Input = PowerInputKind::Udp;
         s.Address = "any";
       }),
       {}},
      {"bad values take their defaults",
       "[Calibration]\nInput=serial\nDishDiameter=0\nBand=-5\nAddress=rig.example.org\nPort=0\n"
       "Level=STRENGTH X\nPollMs=10\nSilenceMs=1e9\nColdSkyOffset=0.5\nScanWidth=nan\nScanSteps=7\n"
       "SettleMs=1.5\nYCycles=0\nReadingsPerPoint=101\nModelScans=1\nModelInterval=721\n"
       "SolarFlux=2800:0\nSystemTemperature=\n",
       CalibrationSettings{},
       {"Input", "DishDiameter", "Band", "Address", "Port", "Level", "PollMs", "SilenceMs", "ColdSkyOffset",
        "ScanWidth", "ScanSteps", "SettleMs", "YCycles", "ReadingsPerPoint", "ModelScans", "ModelInterval",
        "SolarFlux", "SystemTemperature"}},
      {"a decimal comma, stray text, a half pair",
       "[Calibration]\nDishDiameter=1,2\nPort=4532x\nSolarFlux=2800:95,10700\n",
       CalibrationSettings{},
       {"DishDiameter", "Port", "SolarFlux"}},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    WriteBytes(folder.File("zabs.ini"), c.fileText);
    const CalibrationLoad load = LoadCalibrationSettings(folder.File("zabs.ini"));
    ExpectSame(load.Settings, c.expected, c.name);
    // Problems come in the keys' own order, Band first; compared as sets.
    std::vector<std::string> got = ProblemKeys(load.Problems);
    std::vector<std::string> want = c.problemKeys;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << c.name;
  }
}

TEST(CalibrationSection, ProblemsNameSectionKeyValueAndRange) {
  TempFolder folder;
  WriteBytes(folder.File("zabs.ini"),
             "[Calibration]\nPort=0\nScanSteps=7.5\n[Simulator]\nMastTilt=-1\nPointingAzZero=0.3\n");
  const CalibrationLoad load = LoadCalibrationSettings(folder.File("zabs.ini"));
  EXPECT_EQ(load.Problems, (std::vector<std::string>{
                               "[Calibration] Port=\"0\": a whole number from 1 to 65535",
                               "[Calibration] ScanSteps=\"7.5\": a whole number from 8 to 1001",
                               "[Simulator] MastTilt=\"-1\": degrees, from 0 to 10",
                           }));
  EXPECT_EQ(load.SimulatedPointing.AzZero, 0.3);
  EXPECT_EQ(load.SimulatedPointing.Tilt, 0);
}

TEST(CalibrationSection, SimulatedPointingError) {
  TempFolder folder;
  WriteBytes(folder.File("zabs.ini"),
             "[Simulator]\nAzStuckAt=120\nPointingAzZero=0.3\nPointingElZero=-0.2\nMastTilt=0.3\n"
             "MastTiltAz=120\nSag=0.1\n");
  const CalibrationLoad load = LoadCalibrationSettings(folder.File("zabs.ini"));
  EXPECT_TRUE(load.Problems.empty());
  const PointingError& e = load.SimulatedPointing;
  EXPECT_EQ(e.AzZero, 0.3);
  EXPECT_EQ(e.ElZero, -0.2);
  EXPECT_EQ(e.Tilt, 0.3);
  EXPECT_EQ(e.TiltTowardAz, 120);
  EXPECT_EQ(e.Sag, 0.1);
  EXPECT_EQ(e.Collimation, 0);
}

TEST(CalibrationSection, ThePointingModelInForceIsKeptAndReadBackExactly) {
  TempFolder folder;
  const std::string path = folder.File("zabs.ini");
  WriteBytes(path, "[Zentavor ABS]\nAZ-Offset=1.5\n[Calibration]\nBand=1296\n");
  EXPECT_TRUE(IsNoModel(LoadPointingModel(IniFile::Load(path)).Model));
  PointingError model;
  model.AzZero = -0.123456789;
  model.ElZero = 0.2;
  model.Collimation = 1.5e-05;
  model.NonPerpendicularity = -0.02;
  model.Tilt = 0.3;
  model.TiltTowardAz = 120;
  model.Sag = 0.1;
  SavePointingModel(path, model);
  const PointingModelLoad back = LoadPointingModel(IniFile::Load(path));
  EXPECT_TRUE(back.Problems.empty());
  EXPECT_EQ(back.Model, model);
  // A term of more digits than are kept comes back as the kept model says.
  PointingError fine = model;
  fine.AzZero = 0.31466359234567;
  SavePointingModel(path, fine);
  EXPECT_EQ(LoadPointingModel(IniFile::Load(path)).Model, PointingModelAsKept(fine));
  EXPECT_NEAR(PointingModelAsKept(fine).AzZero, fine.AzZero, 1e-9);
  // Every other line stays.
  const IniFile file = IniFile::Load(path);
  EXPECT_EQ(file.ReadString("Zentavor ABS", "AZ-Offset").value_or(""), "1.5");
  EXPECT_EQ(file.ReadString("Calibration", "Band").value_or(""), "1296");

  // One term out of its range leaves the whole model out, and says so.
  WriteBytes(path, "[Calibration]\nModelAzZero=0.3\nModelTilt=-0.1\nModelSag=0,1\n");
  const PointingModelLoad bad = LoadPointingModel(IniFile::Load(path));
  EXPECT_TRUE(IsNoModel(bad.Model));
  EXPECT_EQ(ProblemKeys(bad.Problems), (std::vector<std::string>{"ModelTilt", "ModelSag"}));
}

TEST(CalibrationSection, HistoryFileLiesBesideTheSettingsAndIsNeverThem) {
  struct Case {
    const char* name;
    const char* line;      // the HistoryFile line, or "" for none
    std::string expected;  // relative to the folder; "" for none kept
    bool problem;
  };
  const Case cases[] = {
      {"missing: the default", "", "zabs-calibration.csv", false},
      {"relative", "HistoryFile=cal/sun.csv\n", "cal/sun.csv", false},
      {"empty: none", "HistoryFile=\n", "", false},
      {"the settings file itself", "HistoryFile=./zabs.ini\n", "zabs-calibration.csv", true},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    WriteBytes(folder.File("zabs.ini"), std::string("[Calibration]\n") + c.line);
    const CalibrationLoad load = LoadCalibrationSettings(folder.File("zabs.ini"));
    EXPECT_EQ(load.Settings.HistoryFile, c.expected.empty() ? "" : folder.File(c.expected)) << c.name;
    EXPECT_EQ(load.Problems.size(), c.problem ? 1u : 0u) << c.name;
  }
  TempFolder folder;
  WriteBytes(folder.File("zabs.ini"), "[Calibration]\nHistoryFile=/var/tmp/zabs-cal.csv\n");
  EXPECT_EQ(LoadCalibrationSettings(folder.File("zabs.ini")).Settings.HistoryFile, "/var/tmp/zabs-cal.csv");
}

TEST(CalibrationSection, SolarFluxTexts) {
  EXPECT_EQ(ParseSolarFlux("", 10368), std::vector<FluxPoint>{});
  EXPECT_EQ(ParseSolarFlux(" 120.5 ", 10368), (std::vector<FluxPoint>{{10368, 120.5}}));
  EXPECT_EQ(ParseSolarFlux("2800:95,15400:480", 10368), (std::vector<FluxPoint>{{2800, 95}, {15400, 480}}));
  for (const char* bad : {"-5", "0", "2800:95;15400:480", "2800:", ":95", "2800:95,", "nan", "2800:inf"})
    EXPECT_FALSE(ParseSolarFlux(bad, 10368)) << bad;
}

}  // namespace
}  // namespace zabs
