// SPDX-License-Identifier: GPL-3.0-or-later
// Which target source is in force: each command's take-over (check marks, target
// kind, labels, tracking, the tracking table's and the tracker's timers, the
// windows it opens and closes), the commands the clock enables, starting and
// stopping, parking, the fixed point, the satellite tracker and network clients.

#include <gtest/gtest.h>

#include <functional>

#include "CoreFixture.h"
#include "astro/Ephemeris.h"

namespace zabs {
namespace {

using test::CoreFixture;

const std::string kDeg = "\u00B0";

class TargetSessionTest : public CoreFixture {
 protected:
  // The first UTC instant from `start` on, in steps of 10 minutes, at which the Moon
  // stands above (or, with `above` false, at or below) `elevation` for the default
  // station.
  static double FindMoon(double start, double elevation, bool above) {
    TrackResult r;
    for (double t = start; t < start + 40; t += 10.0 / 1440.0) {
      MoonEphemeris(1296, t, 2, -11.625, 46.7292, 0, r);
      if (above ? r.Elevation > elevation : r.Elevation <= elevation) return t;
    }
    return start;
  }
};

struct TakeOverCase {
  const char* name;
  std::function<void(StationCore&)> before;  // the state the command meets
  std::function<void(StationCore&)> command;
  std::uint16_t marks;
  TargetKind kind;
  const char* object;  // the Object label afterwards
  bool anglesShown;    // the angle labels show a value
  bool tracking;
  bool tableRuns;
  bool trackerRuns;
  const char* status;
  std::vector<WindowRequest> requests;
};

TEST_F(TargetSessionTest, EachCommandTakesOverByItsRule) {
  const auto none = [](StationCore&) {};
  const auto moonTracked = [](StationCore& c) {
    c.ChooseMoon(432);
    c.NetworkTarget(100, 20);  // tracking on
    c.ChooseMoon(432);
    c.StartTracking();
  };
  const auto withLink = [](StationCore& c) {
    c.ChooseObject(TargetKind::Sun);
    c.ChooseWinOrbit();
  };
  const TakeOverCase cases[] = {
      {"Moon on 10368",
       none,
       [](StationCore& c) { c.ChooseMoon(10368); },
       Mark::Moon10368,
       TargetKind::Moon,
       "Object = Moon",
       true,
       false,
       true,
       false,
       "Status = ok!",
       {WindowRequest::ShowTrackingTableAnew, WindowRequest::FocusDirectionButtons}},
      {"Moon on 24048",
       none,
       [](StationCore& c) { c.ChooseMoon(24048); },
       Mark::Moon24048,
       TargetKind::Moon,
       "Object = Moon",
       true,
       false,
       true,
       false,
       "Status = ok!",
       {WindowRequest::ShowTrackingTableAnew, WindowRequest::FocusDirectionButtons}},
      {"Cygnus clears the mark of 24048",
       [](StationCore& c) { c.ChooseMoon(24048); },
       [](StationCore& c) { c.ChooseObject(TargetKind::Cygnus); },
       Mark::Cygnus,
       TargetKind::Cygnus,
       "Object = Cygnus",
       true,
       false,
       true,
       false,
       "Status = ok!",
       {WindowRequest::ShowTrackingTableAnew}},
      {"Moon stops a running link",
       withLink,
       [](StationCore& c) { c.ChooseMoon(1296); },
       Mark::Moon1296,
       TargetKind::Moon,
       "Object = Moon",
       true,
       false,
       true,
       false,
       "WinOrbit not connected!",
       {WindowRequest::ShowTrackingTableAnew, WindowRequest::FocusDirectionButtons}},
      {"Sun after the Moon",
       moonTracked,
       [](StationCore& c) { c.ChooseObject(TargetKind::Sun); },
       Mark::Sun,
       TargetKind::Sun,
       "Object = Sun",
       true,
       false,
       true,
       false,
       "Status = not tracking",
       {WindowRequest::ShowTrackingTableAnew}},
      {"Cygnus",
       none,
       [](StationCore& c) { c.ChooseObject(TargetKind::Cygnus); },
       Mark::Cygnus,
       TargetKind::Cygnus,
       "Object = Cygnus",
       true,
       false,
       true,
       false,
       "Status = ok!",
       {WindowRequest::ShowTrackingTableAnew}},
      // The fixed point keeps the last target until its "Go".
      {"Fixpoint after the Moon",
       moonTracked,
       [](StationCore& c) { c.ChooseFixedPoint(); },
       Mark::FixedPoint,
       TargetKind::FixedPoint,
       "Object = Moon",
       true,
       false,
       false,
       false,
       "Status = not tracking",
       {WindowRequest::CloseTrackingTable, WindowRequest::ShowFixedPointWindow}},
      // The satellite tracker keeps the FixedPoint mark; its target comes with a poll.
      {"WinOrbit after the fixed point",
       [](StationCore& c) { c.ChooseFixedPoint(); },
       [](StationCore& c) { c.ChooseWinOrbit(); },
       Mark::FixedPoint,
       TargetKind::WinOrbit,
       "Object = WinOrbit",
       false,
       false,
       false,
       true,
       "Status = ok!",
       {WindowRequest::CloseTrackingTable}},
      // Parking keeps the Sun's mark and halts the link's poll.
      {"Park keeps the Sun's mark",
       [](StationCore& c) { c.ChooseObject(TargetKind::Sun); },
       [](StationCore& c) { c.ParkAntenna(); },
       Mark::Sun,
       TargetKind::ParkPosition,
       "Object = ParkPosition",
       true,
       true,
       false,
       false,
       "Status = Find parking position!",
       {WindowRequest::CloseTrackingTable}},
      {"Park halts the link",
       withLink,
       [](StationCore& c) { c.ParkAntenna(); },
       0,
       TargetKind::ParkPosition,
       "Object = ParkPosition",
       true,
       true,
       false,
       false,
       "Status = Find parking position!",
       {WindowRequest::CloseTrackingTable}},
      // Stopping the calculation holds the antenna on the last target.
      {"Stop Calc. while tracking the Moon",
       moonTracked,
       [](StationCore& c) { c.StopCalculation(); },
       0,
       TargetKind::None,
       "Object = ******",
       false,
       true,
       false,
       false,
       "Status = tracking",
       {}},
      {"Stop Calc. keeps the Sun's mark",
       [](StationCore& c) { c.ChooseObject(TargetKind::Sun); },
       [](StationCore& c) { c.StopCalculation(); },
       Mark::Sun,
       TargetKind::None,
       "Object = ******",
       false,
       false,
       false,
       false,
       "Status = ok!",
       {}},
      {"a network client after the Moon",
       moonTracked,
       [](StationCore& c) { c.NetworkTarget(150, 30); },
       0,
       TargetKind::Network,
       "Object = Network",
       true,
       true,
       false,
       false,
       "Status = tracking",
       {}},
      {"a network client keeps the Fixpoint mark",
       [](StationCore& c) { c.ChooseFixedPoint(); },
       [](StationCore& c) { c.NetworkTarget(150, 30); },
       Mark::FixedPoint,
       TargetKind::Network,
       "Object = Network",
       true,
       true,
       false,
       false,
       "Status = tracking",
       {}},
  };
  const double moonUp = FindMoon(46000.0, 20, true);
  for (const TakeOverCase& c : cases) {
    SCOPED_TRACE(c.name);
    Make();
    SetUtc(moonUp);
    c.before(*core);
    events.requests.clear();
    c.command(*core);
    EXPECT_EQ(View().Marks, c.marks);
    EXPECT_EQ(State().TargetKind, c.kind);
    EXPECT_EQ(View().Target.Name, c.object);
    EXPECT_EQ(View().Target.Shown(), c.anglesShown);
    EXPECT_EQ(State().TrackingActive, c.tracking);
    EXPECT_EQ(timers.IsActive(StationTimer::TrackingTable), c.tableRuns);
    EXPECT_EQ(timers.IsActive(StationTimer::TrackerPoll), c.trackerRuns);
    EXPECT_EQ(View().Status, c.status);
    EXPECT_EQ(events.requests, c.requests);
  }
}

TEST_F(TargetSessionTest, TheClockTickOffersWhatTheSessionAllows) {
  struct Case {
    const char* name;
    std::function<void(StationCore&)> before;
    bool start, stop, trackingOn, trackingOff;
  };
  const Case cases[] = {
      {"at start", [](StationCore&) {}, false, true, false, false},
      {"a target shown", [](StationCore& c) { c.ChooseObject(TargetKind::Cassiopeia); }, true, false, true,
       false},
      {"tracking it", [](StationCore& c) { c.NetworkTarget(10, 10); }, false, true, false, true},
      // The placeholders after Stop Calc.: the last states stay.
      {"stopped calculation",
       [](StationCore& c) {
         c.NetworkTarget(10, 10);
         c.StopCalculation();
       },
       false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make();
    const CommandStates initial = View().Commands;
    EXPECT_FALSE(initial.StartTracking || initial.TrackingOnButton || initial.TrackingOffButton ||
                 initial.ParkAntenna || initial.ParkButton);
    c.before(*core);
    EXPECT_EQ(View().Commands, initial);  // commands follow only the clock's tick
    Fire(StationTimer::Clock);
    const CommandStates& s = View().Commands;
    EXPECT_EQ(s.StartTracking, c.start);
    EXPECT_EQ(s.StopTracking, c.stop);
    EXPECT_EQ(s.TrackingOnButton, c.trackingOn);
    EXPECT_EQ(s.TrackingOffButton, c.trackingOff);
    EXPECT_TRUE(s.ParkAntenna && s.ParkButton && s.WinOrbitButton && s.MoonButton && s.SunButton);
    ASSERT_TRUE(View().ClockUtc.has_value());
    EXPECT_NEAR(*View().ClockUtc, Utc(), 1e-9);
  }
}

TEST_F(TargetSessionTest, StartingTracking) {
  PutAntennaAt(10, 5);
  core->RunPollTick();
  // Without a target shown the pointing step takes over from the next tick.
  core->StartTracking();
  EXPECT_TRUE(State().TrackingActive);
  EXPECT_EQ(View().Status, "Status = ok!");
  EXPECT_EQ(bus.Data(), 0);
  core->StopTracking();
  EXPECT_EQ(View().Status, "Status = not tracking");

  // A target shown: the buttons show a first plain comparison toward it, without
  // offsets or fast lines; the lines come on at the tick's end, by the pointing rule.
  core->NetworkTarget(100, 20);
  core->StopTracking();
  core->StartTracking();
  EXPECT_EQ(View().Status, "Status = tracking");
  EXPECT_EQ(View().Bold, IndicatorsFor(DriveBit::AzRight | DriveBit::ElUp));
  EXPECT_EQ(bus.Data(), 0);
  core->RunPollTick();
  EXPECT_EQ(bus.Data(), DriveBit::AzRight | DriveBit::AzFast | DriveBit::ElUp | DriveBit::ElFast);

  // Right on the target: tracking, with every line off; at 0 degrees still taken.
  core->NetworkTarget(10, 5);
  core->StopTracking();
  core->StartTracking();
  EXPECT_EQ(View().Status, "Status = tracking");
  EXPECT_EQ(bus.Data(), 0);
  core->NetworkTarget(100, 0);
  core->StopTracking();
  core->StartTracking();
  EXPECT_TRUE(State().TrackingActive);

  // A target below the horizon is refused, and the command says so from now on.
  core->NetworkTarget(100, -1);
  core->StopTracking();
  core->StartTracking();
  EXPECT_FALSE(State().TrackingActive);
  EXPECT_EQ(bus.Data(), 0);
  EXPECT_EQ(View().Commands.StartTrackingText, "StartTracking");
}

TEST_F(TargetSessionTest, ParkingDrivesToTheParkPositionAndHolds) {
  PutAntennaAt(200, 10);
  core->RunPollTick();
  core->ParkAntenna();
  EXPECT_EQ(State().AzTarget, 180.0);
  EXPECT_EQ(State().ElTarget, 45.0);
  EXPECT_EQ(View().Target.Az, "AZ = 180.0" + kDeg);
  EXPECT_EQ(View().Target.El, "EL = 45.0" + kDeg);
  EXPECT_EQ(bus.Data(), 0);  // the lines come on at the tick's end
  EXPECT_TRUE(View().Bold.AzLeft && View().Bold.ElUp);
  core->RunPollTick();
  EXPECT_EQ(bus.Data(), DriveBit::AzLeft | DriveBit::AzFast | DriveBit::ElUp | DriveBit::ElFast);
}

TEST_F(TargetSessionTest, TheTrackingTableFollowsTheMoon) {
  const double rise = FindMoon(46000.0, 20, true);
  SetUtc(rise);
  core->ChooseMoon(1296);
  EXPECT_EQ(View().TableCaption, " Moon tracking data:   1296MHz");
  ASSERT_EQ(View().TableRows.size(), 1u);
  EXPECT_EQ(View().TableRows[0].Cells.Shift, "******");  // no previous row yet
  EXPECT_NEAR(View().TableRows[0].Utc, rise, 1e-9);
  EXPECT_EQ(timers.IntervalMs(StationTimer::TrackingTable), 120000);
  EXPECT_TRUE(View().Target.AboveHorizon);
  EXPECT_EQ(View().Target.Az.rfind("AZ = ", 0), 0u);
  EXPECT_EQ(bus.Data(), 0);  // showing the table does not point

  Fire(StationTimer::Clock);
  core->StartTracking();
  EXPECT_EQ(View().Bold, IndicatorsFor(DriveBit::AzRight | DriveBit::ElUp));  // the antenna reads 0/0
  Fire(StationTimer::TrackingTable);  // with tracking on and the Moon up, the next tick points
  EXPECT_EQ(bus.Data(), 0);
  core->RunPollTick();
  EXPECT_EQ(bus.Data(), DriveBit::AzRight | DriveBit::ElUp | DriveBit::AzFast | DriveBit::ElFast);
  ASSERT_EQ(View().TableRows.size(), 2u);
  EXPECT_NE(View().TableRows[0].Cells.Shift, "******");

  // The Moon sets: rows go on, the labels turn maroon, no pointing from the table.
  const std::uint8_t before = bus.Data();
  SetUtc(FindMoon(rise, -5, false));
  core->OnTimer(StationTimer::TrackingTable);
  EXPECT_EQ(View().TableRows.size(), 3u);
  EXPECT_FALSE(View().Target.AboveHorizon);
  EXPECT_EQ(bus.Data(), before);
  core->RunPollTick();  // the pointing step switches everything off
  EXPECT_EQ(bus.Data(), 0);
  EXPECT_EQ(View().Status, "Status = Elevation < 0" + kDeg);
}

// Switching the astronomy model starts a running table anew (no row is compared with
// a row of the other model), marks the command and saves the model at once; with no
// table running nothing starts.
TEST_F(TargetSessionTest, SwitchingTheAstronomyModelStartsTheTableAnew) {
  core->SetPreciseAstronomy(true);
  EXPECT_TRUE(View().PreciseAstronomy);
  EXPECT_FALSE(timers.IsActive(StationTimer::TrackingTable));
  EXPECT_NE(test::ReadBytes(SettingsPath()).find("[Astronomy]\nModel=precise\n"), std::string::npos);
  core->SetPreciseAstronomy(false);

  SetUtc(FindMoon(46000.0, 20, true));
  core->ChooseMoon(1296);
  Fire(StationTimer::TrackingTable);
  ASSERT_EQ(View().TableRows.size(), 2u);
  const double classicAz = State().AzTarget;

  core->SetPreciseAstronomy(true);
  EXPECT_EQ(View().TableCaption, " Moon tracking data:   1296MHz (precise)");
  ASSERT_EQ(View().TableRows.size(), 1u);
  EXPECT_NEAR(State().AzTarget, classicAz, 0.2);  // the same Moon, to the classic model's accuracy
  EXPECT_NE(State().AzTarget, classicAz);
  EXPECT_NE(test::ReadBytes(SettingsPath()).find("Model=precise\n"), std::string::npos);

  core->SetPreciseAstronomy(false);
  EXPECT_FALSE(View().PreciseAstronomy);
  EXPECT_EQ(View().TableCaption, " Moon tracking data:   1296MHz");
  EXPECT_NE(test::ReadBytes(SettingsPath()).find("Model=classic\n"), std::string::npos);
}

TEST_F(TargetSessionTest, TheTableKeepsTwentyRowsNewestFirst) {
  core->ChooseObject(TargetKind::Cygnus);
  for (int i = 0; i < 25; ++i) Fire(StationTimer::TrackingTable);
  ASSERT_EQ(View().TableRows.size(), 20u);
  EXPECT_NEAR(View().TableRows.front().Utc, Utc(), 1e-9);
  EXPECT_GT(View().TableRows.front().Utc, View().TableRows.back().Utc);
  TrackResult r;
  RadioSourcePosition(State().CygnusRa, State().CygnusDec, Utc(), State().QthLongitude, State().QthLatitude,
                      r);
  EXPECT_EQ(State().AzTarget, r.Azimuth);
}

// The Moon's Doppler shift rests on the real time between two rows, not on the
// interval chosen meanwhile.
TEST_F(TargetSessionTest, TheMoonsShiftRestsOnTheRealTimeBetweenRows) {
  SetUtc(FindMoon(46000.0, 10, true));
  core->ChooseInterval(30);
  core->ChooseMoon(10368);
  core->ChooseInterval(300);  // the running table keeps its 30-second period
  EXPECT_EQ(timers.IntervalMs(StationTimer::TrackingTable), 30000);
  TrackResult first;
  MoonEphemeris(10368, Utc(), 0.5, State().QthLongitude, State().QthLatitude, 0, first);
  Fire(StationTimer::TrackingTable);
  TrackResult expected;
  MoonEphemeris(10368, Utc(), 0.5, State().QthLongitude, State().QthLatitude, first.MoonCentreDistance,
                expected);
  EXPECT_EQ(View().TableRows[0].Cells.Shift, TrackRowCellTexts(TargetKind::Moon, expected, true).Shift);
  // A new table takes the interval chosen since.
  core->ChooseMoon(10368);
  EXPECT_EQ(timers.IntervalMs(StationTimer::TrackingTable), 300000);
  // An interval of 0, which only the settings file can give, recalculates once a second.
  core->ChooseInterval(0);
  core->ChooseObject(TargetKind::Sun);
  EXPECT_EQ(timers.IntervalMs(StationTimer::TrackingTable), 1000);
}

// Without a celestial target (no mark) the table computes nothing and the last
// result stays.
TEST(TrackingTable, NoTargetNoRow) {
  StationState station;
  station.QthLatitude = 48;
  TrackingTable table;
  ASSERT_TRUE(table.Start(station, AstronomySettings{}, EmeSettings{}, TargetKind::Sun, 46000.5));
  const TrackResult sun = table.Last();
  EXPECT_FALSE(table.Next(station, AstronomySettings{}, EmeSettings{}, TargetKind::None, 46000.6));
  EXPECT_FALSE(table.Next(station, AstronomySettings{}, EmeSettings{}, TargetKind::FixedPoint, 46000.6));
  EXPECT_EQ(table.Rows().size(), 1u);
  EXPECT_EQ(table.Last().Azimuth, sun.Azimuth);
  EXPECT_FALSE(table.Start(station, AstronomySettings{}, EmeSettings{}, TargetKind::None, 46000.7));
  EXPECT_TRUE(table.Rows().empty());
}

TEST_F(TargetSessionTest, TheFixedPointIsUsedOnlyWhileItsFieldsAreAccepted) {
  core->ChooseFixedPoint();
  FixedPointEntry& entry = core->FixedPoint();
  struct Step {
    const char* lon;
    const char* lat;
    const char* el;
    bool longitudeTaken, latitudeTaken, elevationTaken, canGo;
  };
  const Step steps[] = {
      {"12,5", "47", "", false, true, true, false},   // a decimal comma is no number
      {"-180", "90", "90", true, true, true, true},   // the bounds
      {"360.5", "90", "", false, true, true, false},  // beyond: the place is not used
      {"-11.4", "47.5", "91", true, true, false, false}, {"-11.4", "47.5", "-90", true, true, true, true},
      {"-11.4", "47.5", "", true, true, true, true},  // empty: the horizon
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.lon) + " / " + s.lat + " / " + s.el);
    EXPECT_EQ(entry.TakeLongitude(s.lon), s.longitudeTaken);
    EXPECT_EQ(entry.TakeLatitude(s.lat), s.latitudeTaken);
    EXPECT_EQ(entry.TakeElevation(s.el), s.elevationTaken);
    EXPECT_EQ(entry.CanGo(), s.canGo);
  }
  events.requests.clear();
  core->GoToFixedPoint("Zugspitze");
  const FixedPlace place = FixedPlaceFromStation(-11.4, 47.5, State().QthLongitude, State().QthLatitude);
  EXPECT_EQ(State().AzTarget, place.Azimuth);
  // A place on the Earth is aimed at along the horizon, not at the sky above it
  // (nearly straight up for a place this near).
  EXPECT_EQ(State().ElTarget, 0.0);
  EXPECT_EQ(View().Target.Name, "Object = Zugspitze");
  EXPECT_EQ(View().Target.Az, TargetLabelText(true, place.Azimuth, 2));
  EXPECT_EQ(View().Target.El, TargetLabelText(false, 0.0, 2));
  EXPECT_TRUE(View().Target.AboveHorizon);
  EXPECT_EQ(events.requests, std::vector<WindowRequest>{WindowRequest::HideFixedPointWindow});
  EXPECT_EQ(FixedPointEntry::NameAfterExit(""), "FixPoint");
  EXPECT_EQ(FixedPointEntry::NameAfterEdit("ABCDEFGHIJKL"), "ABCDEFGHIJ");

  // A mountain-top beacon: the typed elevation is the target's.
  ASSERT_TRUE(entry.TakeElevation("2.5"));
  core->GoToFixedPoint("Zugspitze");
  EXPECT_EQ(State().ElTarget, 2.5);
  ASSERT_TRUE(entry.TakeElevation("-1"));
  core->GoToFixedPoint("Zugspitze");
  EXPECT_FALSE(View().Target.AboveHorizon);
}

TEST(FixedPointDistanceTest, Texts) {
  struct Case {
    double km;
    const char* text;
  };
  const Case cases[] = {{0, "Dist. = 0.0 km"},
                        {8.44, "Dist. = 8.4 km"},
                        {99.96, "Dist. = 100.0 km"},
                        {523.4, "Dist. = 523 km"},
                        {20015.1, "Dist. = 20015 km"}};
  for (const Case& c : cases) EXPECT_EQ(FixedPointEntry::DistanceText(FixedPlace{0, c.km}), c.text);
  EXPECT_EQ(FixedPointEntry::DistanceText(std::nullopt), "");
}

TEST_F(TargetSessionTest, TheSatelliteTrackerSetsTheTargetAndPoints) {
  core->ChooseWinOrbit();
  tracker->Replies["SatelliteName"] = "ISS (ZARYA)";
  tracker->Replies["AzEl"] = "123.4|45.6";
  // Choosing it again while it runs keeps the poll's rhythm.
  Fire(StationTimer::Clock);
  const std::int64_t due = timers.DueMicros(StationTimer::TrackerPoll);
  core->ChooseWinOrbit();
  EXPECT_EQ(timers.DueMicros(StationTimer::TrackerPoll), due);
  Fire(StationTimer::TrackerPoll);
  EXPECT_EQ(View().Target.Name, "Object = ISS (ZARYA)");
  EXPECT_EQ(View().Status, "WinOrbit connected!");
  core->StartTracking();  // no position yet: tracking from the next tick
  Fire(StationTimer::TrackerPoll);
  EXPECT_EQ(View().Target.Az, "AZ = 123.4" + kDeg);
  EXPECT_EQ(State().AzTarget, 123.4);
  core->RunPollTick();
  EXPECT_EQ(bus.Data(), DriveBit::AzRight | DriveBit::AzFast | DriveBit::ElUp | DriveBit::ElFast);
  tracker->ServerRunning = false;
  Fire(StationTimer::TrackerPoll);
  EXPECT_EQ(View().Status, "WinOrbit not connected!");
  EXPECT_EQ(View().Target.Name, "Object = ******");
}

// A network client's following targets only move the target: the lines stay with
// the pointing step; after a stop the next target takes over again.
TEST_F(TargetSessionTest, ANetworkClientsFollowingTargets) {
  PutAntennaAt(100, 10);
  core->NetworkTarget(150, 30);
  core->RunPollTick();
  ASSERT_TRUE(core->DriveOutput() & DriveBit::AzRight);
  core->ChooseObject(TargetKind::Sun);  // not a take-over of its own: a new source
  core->NetworkTarget(150, 30);
  core->RunPollTick();
  const std::uint16_t word = core->DriveOutput();
  core->NetworkTarget(151, 30);
  EXPECT_EQ(core->DriveOutput(), word);
  EXPECT_EQ(View().Target.Az, "AZ = 151.0" + kDeg);
  NetworkRotator rotator(*core);
  EXPECT_EQ(rotator.Status(), StatusFromDriveWord(word));
  EXPECT_EQ(rotator.Stop(), 0);
  EXPECT_FALSE(State().TrackingActive);
  EXPECT_EQ(rotator.SetPosition(152, 30), 0);
  EXPECT_TRUE(State().TrackingActive);
  EXPECT_EQ(rotator.Park(), 0);
  EXPECT_EQ(State().TargetKind, TargetKind::ParkPosition);
}

TEST_F(TargetSessionTest, TheNetworkPositionIsTheReadingMinusTheOffsets) {
  test::WriteBytes(SettingsPath(), "[Zentavor ABS]\nAZ-Offset=2.50\nEL-Offset=-1.00\n");
  Make();
  PutAntennaAt(100, 20);
  core->RunPollTick();
  const RotatorPosition p = core->NetworkPosition();
  EXPECT_EQ(p.Az, 97.5);
  EXPECT_EQ(p.El, 21.0);
}

// A station without anyone at the window waits for its target to rise.
TEST_F(TargetSessionTest, TrackingWhenUpWaitsForTheTarget) {
  const double set = FindMoon(46000.0, -5, false);
  SetUtc(set);
  core->TrackWhenUp(TargetKind::Moon, 1296);
  EXPECT_FALSE(State().TrackingActive);
  EXPECT_EQ(events.logs.back(), "Waiting for the target to rise");
  SetUtc(FindMoon(set, 1, true));
  core->OnTimer(StationTimer::TrackingTable);
  EXPECT_TRUE(State().TrackingActive);
  EXPECT_EQ(View().Status, "Status = tracking");
  // Stopping ends the waiting for good.
  core->StopTracking();
  core->OnTimer(StationTimer::TrackingTable);
  EXPECT_FALSE(State().TrackingActive);
}

TEST_F(TargetSessionTest, TheLogSaysEveryChangeOnce) {
  events.logs.clear();
  core->ChooseObject(TargetKind::Sun);
  core->ChooseObject(TargetKind::Sun);
  core->NetworkTarget(10, 10);
  core->StopTracking();
  EXPECT_EQ(events.logs,
            (std::vector<std::string>{"Target: Sun", "Target: Network", "Tracking on", "Status = tracking",
                                      "Tracking off", "Status = not tracking"}));
}

}  // namespace
}  // namespace zabs
