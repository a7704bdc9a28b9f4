// SPDX-License-Identifier: GPL-3.0-or-later
// Calibration runs on the simulated radiometer with the injected pointing error: one
// cross scan finds the offsets, a day's scans of the Sun give a model that corrects
// the sky where offsets alone cannot, the Sun noise run finds the G/T; and no run
// ever points outside the travel, below the mask or into a keep-out zone.

#include "calibration/CalibrationRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "CalibrationScenario.h"
#include "CalibrationStation.h"
#include "TempFolder.h"
#include "calibration/BeamModel.h"
#include "common/NumberText.h"

namespace zabs::calibration {
namespace {

using test::CalibrationStation;
using test::InjectedError;
using test::kStartUtc;

constexpr double kRad = 3.14159265358979323846 / 180;
// 18000 ticks over 3600 s is 5 ticks a second, or 200 ms each, the same step the hand-driven loop
// at the end of the stop test uses. Drive takes its budget in these ticks.
constexpr std::int64_t kTicksPerHour = 18000;

// The dish and band give a half-power beam of about 0.675 degrees, and the tolerances in the tests
// below are fractions of that width.
CalibrationSettings Settings() {
  CalibrationSettings s;
  s.DishDiameter = 3;
  s.BandMHz = 10368;
  // Pairs of frequency in MHz and flux in solar flux units. One unit is 10^4 Jy, so the entry at
  // 10700 MHz is the 260e4 Jy that the noise test expects for a band of 10368 MHz.
  s.SolarFlux = {{2800, 95}, {10700, 260}, {15400, 480}};
  return s;
}

// The Sun drifting as it does (a quarter of a degree a minute in all).
SourceTrack SlowSun(Direction at) {
  // The start direction is captured by value, so the track stays valid after this function
  // returns. Azimuth is not wrapped: an hour adds 12 degrees, so a start above 348 would run past
  // 360 within that hour.
  return [at](double utc) {
    const double minutes = (utc - kStartUtc) * 1440;
    return Direction{at.Az + 0.2 * minutes, at.El + 0.1 * minutes};
  };
}

// A path across the sky over `hours`: `azSpan` degrees of azimuth about the south,
// from 15 degrees up to 55 and down again.
SourceTrack DayPath(double azSpan, double hours) {
  return [=](double utc) {
    // The clamp holds the source at its end points outside the time span. With 60 degrees over 3.5
    // hours it goes from azimuth 150 to 210 and peaks at elevation 55 after 1.75 hours, then stays
    // at 210, 15.
    const double f = std::clamp((utc - kStartUtc) * 24 / hours, 0.0, 1.0);
    return Direction{180 + azSpan * (f - 0.5), 15 + 40 * std::sin(3.14159265358979323846 * f)};
  };
}

// Where the encoders meet the source, relative to it, in sky degrees.
Direction ExpectedOffsets(const PointingError& truth, Direction source) {
  // The injected error varies with direction, so the expected offsets must be worked out for the
  // place where the scan was made, not once for the whole sky.
  const Direction encoder = TrueToEncoder(truth, source);
  double dAz = encoder.Az - source.Az;
  // Brings the difference into the range of half a turn either way. A source at 359.9 with the
  // encoder at 0.2 gives -359.7, which becomes 0.3.
  dAz -= 360 * std::round(dAz / 360);
  // A step in azimuth shrinks on the sky by the cosine of the elevation: 0.3 degrees at elevation
  // 55 is only 0.17. Elevation needs no such factor.
  return {dAz * std::cos(source.El * kRad), encoder.El - source.El};
}

TEST(CalibrationRun, OneCrossScanFindsTheOffsetsWithinATenthOfTheBeam) {
  struct Case {
    const char* name;
    CalibrationSource body;
    Direction where;
  };
  // About 0.675 degrees, so the offsets and the fitted width must agree within 0.067 and the
  // azimuth sigma must stay below 0.034.
  const double beam = HalfPowerBeamWidth(3, 10368);
  for (const Case& c : {Case{"Sun low", CalibrationSource::Sun, {120, 20}},
                        Case{"Sun high", CalibrationSource::Sun, {200, 55}},
                        Case{"Moon", CalibrationSource::Moon, {250, 35}}}) {
    zabs::test::TempFolder folder;
    CalibrationSettings settings = Settings();
    settings.HistoryFile = folder.File("history.csv");
    // Station and run get the same track, so the simulated source is where the run believes it is,
    // and what the scan finds comes from the injected pointing error and the noise.
    CalibrationStation station(settings, InjectedError(), SlowSun(c.where), c.body);
    CalibrationRun run(Procedure::CrossScan, {c.body, SlowSun(c.where)}, settings, Mechanics{});
    ASSERT_EQ(station.Drive(run, kTicksPerHour), RunState::Done) << c.name << ": " << run.StopReason();
    const CalibrationResult& r = *run.Result();
    // Uses the direction the result reports rather than the starting one, because the source
    // drifts by 0.2 degrees of azimuth a minute while the scan is under way.
    const Direction want = ExpectedOffsets(InjectedError(), r.Where);
    EXPECT_NEAR(r.AzOffset, want.Az, beam / 10) << c.name;
    EXPECT_NEAR(r.ElOffset, want.El, beam / 10) << c.name;
    EXPECT_NEAR(r.Beam, beam, beam / 10) << c.name;
    EXPECT_GT(r.AzSigma, 0) << c.name;
    EXPECT_LT(r.AzSigma, beam / 20) << c.name;
    EXPECT_EQ(r.SkippedPoints, 0) << c.name;

    const std::string line = r.Line();
    // The space before a key makes it match as a separate field of the line, not as the tail of a
    // longer key.
    for (const char* key : {"az_offset=", " az_sigma=", " el_offset=", " el_sigma=", " beam="})
      EXPECT_NE(line.find(key), std::string::npos) << line;
    // A reverse search from position 0 can match only at the very start, so this checks a prefix.
    // The CSV header below is tested in the same way.
    EXPECT_EQ(line.rfind(std::string("source=") + SourceName(c.body) + " procedure=cross_scan ", 0), 0u)
        << line;
    EXPECT_NE(line.find(" az_offset=" + FormatFixed(r.AzOffset, 4) + " "), std::string::npos) << line;
    EXPECT_EQ(r.HistoryError, "");
    const std::string csv = zabs::test::ReadBytes(settings.HistoryFile);
    EXPECT_EQ(csv.rfind(CalibrationHistoryHeader() + "\n", 0), 0u) << csv;
    EXPECT_NE(csv.find("," + std::string(SourceName(c.body)) + ",cross_scan,10368,"), std::string::npos)
        << csv;
  }
}

TEST(CalibrationRun, ACoarseEncoderArrivesWithinThePointingRulesTolerance) {
  // Encoders of 0.35 degree (ten bits a turn): the antenna stands up to 0.175 from
  // each point, and the samples gather on the encoder's steps.
  const SourceTrack sun = SlowSun({150, 30});
  const double beam = HalfPowerBeamWidth(3, 10368);
  {
    // With the default arrival tolerance the run must give up, which shows that the success
    // further down depends on the wider tolerance and not on luck with the encoder's steps.
    CalibrationStation station(Settings(), InjectedError(), sun);
    station.encoderStep = 0.35;
    CalibrationRun run(Procedure::CrossScan, {CalibrationSource::Sun, sun}, Settings(), Mechanics{});
    EXPECT_EQ(station.Drive(run, kTicksPerHour), RunState::Stopped);
    EXPECT_NE(run.StopReason().find("the antenna did not reach"), std::string::npos) << run.StopReason();
  }
  CalibrationStation station(Settings(), InjectedError(), sun);
  station.encoderStep = 0.35;
  CalibrationRun run(Procedure::CrossScan, {CalibrationSource::Sun, sun}, Settings(), Mechanics{});
  // Half a step is the farthest a reading rounded to the nearest step can lie from the target. The
  // extra 1e-9 keeps floating-point rounding from refusing a point at exactly that distance.
  run.SetArrivalTolerance(0.175 + 1e-9);
  ASSERT_EQ(station.Drive(run, kTicksPerHour), RunState::Done) << run.StopReason();
  const Direction want = ExpectedOffsets(InjectedError(), run.Result()->Where);
  // Twice the tolerance of the fine-encoder test, about 0.135 degrees, because the samples bunch
  // on the encoder's steps.
  EXPECT_NEAR(run.Result()->AzOffset, want.Az, beam / 5);
  EXPECT_NEAR(run.Result()->ElOffset, want.El, beam / 5);
}

TEST(CalibrationRun, HistoryGetsItsHeaderOnceAndRefusesWhatIsNoFile) {
  zabs::test::TempFolder folder;
  // Only three fields are set. The expected row therefore also fixes how the defaults are written:
  // Sun and cross_scan as source and procedure, zeros for the other offsets and sigmas, and empty
  // columns at the end.
  CalibrationResult r;
  r.Utc = kStartUtc;
  r.BandMHz = 10368;
  r.AzOffset = -0.25;
  const std::string path = folder.File("h.csv");
  EXPECT_EQ(AppendCalibrationHistory(path, r), "");
  EXPECT_EQ(AppendCalibrationHistory(path, r), "");
  const std::string row =
      "2026-06-21T10:00:00Z,Sun,cross_scan,10368,0.000,0.000,-0.2500,0.0000,0.0000,0.0000,0.0000,,,,,\n";
  EXPECT_EQ(zabs::test::ReadBytes(path), CalibrationHistoryHeader() + "\n" + row + row);
  // A folder in place of a file, and a file in a folder that does not exist, must each come back
  // as an error text; an empty string means success.
  EXPECT_NE(AppendCalibrationHistory(folder.Path(), r), "");
  EXPECT_NE(AppendCalibrationHistory(folder.File("none/h.csv"), r), "");
}

TEST(CalibrationRun, SunScansThroughTheDayGiveAModelWhereOffsetsAloneCannot) {
  // Eight scans half an hour apart as the Sun crosses 60 and 140 degrees of azimuth.
  for (double span : {60.0, 140.0}) {
    CalibrationSettings settings = Settings();
    settings.ModelScans = 8;
    // Eight scans have seven gaps of 30 minutes, 3.5 hours in all, which is the length given to
    // the path below. The five-hour budget for Drive leaves room for the scans themselves.
    settings.ModelIntervalMinutes = 30;
    const SourceTrack path = DayPath(span, 3.5);
    CalibrationStation station(settings, InjectedError(), path, CalibrationSource::Sun, 11);
    CalibrationRun run(Procedure::PointingModel, {CalibrationSource::Sun, path}, settings, Mechanics{});
    ASSERT_EQ(station.Drive(run, 5 * kTicksPerHour), RunState::Done) << run.StopReason();
    const CalibrationResult& r = *run.Result();
    ASSERT_EQ(r.Scans.size(), 8u);
    EXPECT_EQ(r.Terms.size(), static_cast<std::size_t>(kPointingTermCount));
    // The grid has 36 directions around the full circle at elevation 30, so the model is also
    // judged at azimuths far from the arc the scans covered.
    const double model30 = test::PointingRms(InjectedError(), r.Model.Model, test::SkyGrid({30}));
    const double offsets30 = test::PointingRms(InjectedError(), r.OffsetsOnly.Model, test::SkyGrid({30}));
    std::printf("span %s: pointing RMS at 30 el: model %s, offsets only %s; scans' RMS before %s after %s\n",
                FormatFixed(span, 0).c_str(), FormatFixed(model30, 4).c_str(),
                FormatFixed(offsets30, 4).c_str(), FormatFixed(r.RmsBefore, 4).c_str(),
                FormatFixed(r.Model.ResidualRms, 4).c_str());
    EXPECT_LE(model30, 0.03) << span;
    // Constant offsets cannot follow a leaning mast. At elevation 30 a lean of 0.3 degrees leaves
    // an RMS of about 0.21 in elevation and 0.11 across it, or sqrt((0.045 + 0.011) / 2) = 0.17
    // per axis, just above this bound.
    EXPECT_GE(offsets30, 0.16) << span;
    EXPECT_LT(offsets30, 0.3) << span;
    EXPECT_LT(r.Model.ResidualRms, r.RmsBefore / 5) << span;
    // The span the scans covered.
    EXPECT_GE(r.Scans.back().Source.Az - r.Scans.front().Source.Az, span * 6.5 / 7 - 1) << span;
    const std::string line = r.Line();
    for (const char* key :
         {" rms_before=", " rms_after=", " sag=", " sag_sigma=", " tilt_east=", " az_offset="})
      EXPECT_NE(line.find(key), std::string::npos) << line;
  }
}

TEST(CalibrationRun, SunNoiseFindsTheStationsGOverT) {
  // Two noise seeds, so that agreement with the injected G/T does not hang on one lucky sequence.
  for (std::uint32_t seed : {3u, 4u}) {
    CalibrationSettings settings = Settings();
    const SourceTrack sun = SlowSun({160, 40});
    CalibrationStation station(settings, InjectedError(), sun, CalibrationSource::Sun, seed);
    CalibrationRun run(Procedure::SunNoise, {CalibrationSource::Sun, sun}, settings, Mechanics{});
    ASSERT_EQ(station.Drive(run, kTicksPerHour), RunState::Done) << run.StopReason();
    const CalibrationResult& r = *run.Result();
    const double injected = station.Input().InjectedGOverT();
    std::printf("Y %s dB (spread %s over %d cycles, expected %s); G/T %s dB/K, injected %s\n",
                FormatFixed(r.YDb, 2).c_str(), FormatFixed(r.YSpreadDb, 3).c_str(), r.Cycles,
                FormatFixed(r.ExpectedYDb, 2).c_str(), FormatFixed(r.GOverTDb, 2).c_str(),
                FormatFixed(injected, 2).c_str());
    EXPECT_NEAR(r.GOverTDb, injected, 0.3);
    EXPECT_EQ(r.Cycles, settings.YCycles);
    EXPECT_GT(r.YSpreadDb, 0);
    EXPECT_LT(r.YSpreadDb, 0.2);
    // The simulated station is the dish the expectation assumes.
    EXPECT_NEAR(r.ExpectedYDb, r.YDb, 0.3);
    EXPECT_NEAR(r.FluxJansky, 260e4, 1);  // the 10700 MHz entry
    EXPECT_EQ(r.FluxFrequencyMHz, 10700);
    EXPECT_GT(r.SizeCorrectionDb, 0.5);  // the Sun fills much of a 0.67 degree beam
    EXPECT_NE(r.Line().find(" gt=" + FormatFixed(r.GOverTDb, 2)), std::string::npos);
  }
  // Without a solar flux there is a Y but no G/T.
  CalibrationSettings settings = Settings();
  settings.SolarFlux.clear();
  // A single cycle has nothing to be compared with, so the spread is expected to be exactly 0
  // below.
  settings.YCycles = 1;
  const SourceTrack sun = SlowSun({160, 40});
  CalibrationStation station(settings, InjectedError(), sun);
  CalibrationRun run(Procedure::SunNoise, {CalibrationSource::Sun, sun}, settings, Mechanics{});
  ASSERT_EQ(station.Drive(run, kTicksPerHour), RunState::Done) << run.StopReason();
  EXPECT_GT(run.Result()->YDb, 5);
  EXPECT_TRUE(std::isnan(run.Result()->GOverTDb));
  EXPECT_EQ(run.Result()->YSpreadDb, 0);
}

// Whether the mechanics allow the antenna to point at `d`.
bool Allowed(const Mechanics& m, Direction d) {
  // The test's own statement of the rules, applied to each commanded direction. An empty list from
  // Branches counts as a direction the rotator cannot reach.
  return d.El >= 0 && d.El <= 90 && d.El >= m.MaskElevation(d.Az) && !m.InKeepOut(d.Az, d.El) &&
         !m.Branches(d.Az, d.El).empty();
}

TEST(CalibrationRun, NeverPointsOutsideTheTravelBelowTheMaskOrIntoAKeepOutZone) {
  auto keepOut = [](KeepOutZone z) {
    Mechanics m;
    m.KeepOut = {z};
    return m;
  };
  auto mask = [](double el) {
    Mechanics m;
    m.HorizonMask = {{0, el}};
    return m;
  };
  Mechanics overlap;
  overlap.AzOverlap = 90;
  Mechanics coldBlocked;  // cold sky on both sides in azimuth and above taken away
  // Each zone is azimuth from, to, then elevation from, to. Around the source at 160, 40 the two
  // side zones cover 12 to 14 degrees of azimuth, 9.2 to 10.7 on the sky; the others start 5
  // degrees above and below it.
  coldBlocked.KeepOut = {{172, 174, 0, 90}, {146, 148, 0, 90}, {159, 161, 45, 90}, {159, 161, 25, 35}};
  struct Case {
    const char* name;
    Procedure procedure;
    Mechanics mechanics;
    Direction source;
    RunState end;
    const char* reason;  // part of the stop reason, or "" when it ends Done
    bool skips;
  };
  // Small numbers decide these cases. A zone from 149.5 to 149.98 leaves the source at 150 itself
  // free but removes points beside the peak, so the run starts and the fit fails; a zone over the
  // source names itself in the stop reason.
  const Case cases[] = {
      {"a zone across one end of the azimuth sweep",
       Procedure::CrossScan,
       keepOut({150.9, 153, 0, 60}),
       {150, 30},
       RunState::Done,
       "",
       true},
      {"a zone across the elevation sweep's top",
       Procedure::CrossScan,
       keepOut({149, 151, 31.2, 40}),
       {150, 30},
       RunState::Done,
       "",
       true},
      {"a zone over the source",
       Procedure::CrossScan,
       keepOut({149, 151, 29, 31}),
       {150, 30},
       RunState::Stopped,
       "keep-out zone 149-151:29-31",
       false},
      {"a zone through the middle of the sweep",
       Procedure::CrossScan,
       keepOut({149.5, 149.98, 0, 90}),
       {150, 30},
       RunState::Stopped,
       "did not fit",
       true},
      {"the mask cuts the elevation sweep's foot",
       Procedure::CrossScan,
       mask(28.8),
       {150, 30},
       RunState::Done,
       "",
       true},
      {"the source below the mask",
       Procedure::CrossScan,
       mask(31),
       {150, 30},
       RunState::Stopped,
       "below the horizon mask",
       false},
      {"the source below the horizon",
       Procedure::SunNoise,
       Mechanics{},
       {150, -1.5},
       RunState::Stopped,
       "below the horizon",
       false},
      {"the sweep over the zenith", Procedure::CrossScan, Mechanics{}, {150, 88.8}, RunState::Done, "", true},
      {"cold sky on one side taken",
       Procedure::SunNoise,
       keepOut({172, 174, 0, 90}),
       {160, 40},
       RunState::Done,
       "",
       false},
      {"a sweep across the end stop at north",
       Procedure::CrossScan,
       Mechanics{},
       {359.5, 30},
       RunState::Stopped,
       "would cross the rotator's end stop at azimuth 0.0",
       false},
      {"the same sweep with overlap", Procedure::CrossScan, overlap, {359.5, 30}, RunState::Done, "", false},
      {"no cold sky within reach",
       Procedure::SunNoise,
       coldBlocked,
       {160, 40},
       RunState::Stopped,
       "no cold sky",
       false},
  };
  for (const Case& c : cases) {
    CalibrationSettings settings = Settings();
    settings.YCycles = 2;
    // A source that stays where it is, so that each case crosses what it means to.
    const Direction at = c.source;
    const SourceTrack still = [at](double) { return at; };
    CalibrationStation station(settings, InjectedError(), still);
    CalibrationRun run(c.procedure, {CalibrationSource::Sun, still}, settings, c.mechanics);
    const RunState end = station.Drive(run, kTicksPerHour);
    EXPECT_EQ(end, c.end) << c.name << ": " << run.StopReason();
    if (c.end == RunState::Stopped && *c.reason != '\0') {
      EXPECT_NE(run.StopReason().find(c.reason), std::string::npos) << c.name << ": " << run.StopReason();
    }
    // Checked for stopped runs too, since a run may move the antenna before it gives up. The
    // assertion ends the test at the first forbidden direction instead of reporting each one.
    for (const Direction& d : station.Commanded)
      ASSERT_TRUE(Allowed(c.mechanics, d)) << c.name << ": az " << d.Az << " el " << d.El;
    // A stopped run has no result to read, so the skipped points are compared only after a run
    // that ended Done.
    if (end == RunState::Done) {
      EXPECT_EQ(run.Result()->SkippedPoints > 0, c.skips) << c.name;
    }
  }
}

TEST(CalibrationRun, StopsAtOnceOnStopAStuckRotatorOrAFailingInput) {
  const SourceTrack sun = SlowSun({150, 30});
  {
    CalibrationStation station(Settings(), InjectedError(), sun);
    CalibrationRun run(Procedure::CrossScan, {CalibrationSource::Sun, sun}, Settings(), Mechanics{});
    // A hundred ticks are too few to finish the scan, so the stop arrives in the middle of it.
    EXPECT_EQ(station.Drive(run, 100), RunState::Running);
    run.Stop("stopped by the operator");
    const CalibrationStep step = run.Tick({station.Micros() + 200'000, kStartUtc, Direction{150, 30}, {}});
    EXPECT_EQ(step.State, RunState::Stopped);
    // The tick after a stop must carry no new pointing command, and no partial result may be left
    // behind.
    EXPECT_FALSE(step.PointAt);
    EXPECT_EQ(run.StopReason(), "stopped by the operator");
    EXPECT_FALSE(run.Result());
  }
  {
    CalibrationStation station(Settings(), InjectedError(), sun);
    station.frozen = true;
    CalibrationRun run(Procedure::CrossScan, {CalibrationSource::Sun, sun}, Settings(), Mechanics{});
    EXPECT_EQ(station.Drive(run, kTicksPerHour), RunState::Stopped);
    EXPECT_NE(run.StopReason().find("the antenna did not reach"), std::string::npos) << run.StopReason();
    // Drive was given a whole hour, so ending within 601 s shows that the run itself gave up on
    // the antenna that does not move.
    EXPECT_LE(station.Micros(), 601'000'000);
  }
  {
    // The input fails for ten seconds, after one good reading.
    CalibrationRun run(Procedure::CrossScan, {CalibrationSource::Sun, sun}, Settings(), Mechanics{});
    std::int64_t micros = 0;
    RunState state = RunState::Running;
    // Up to 100 ticks of 0.2 s, 20 s in all, leave room beyond the ten-second limit. The UTC
    // passed to Tick stays fixed, so the limit has to be measured on the microsecond clock.
    for (int i = 0; i < 100 && state == RunState::Running; ++i) {
      micros += 200'000;
      PowerPoll poll;
      if (i == 0)
        poll.Reading = PowerReading{micros, 1.0};
      else
        poll.Error = "rigctld 127.0.0.1:4532: no answer to \\get_level STRENGTH within 2000 ms";
      state = run.Tick({micros, kStartUtc, Direction{150, 30}, poll}).State;
    }
    EXPECT_EQ(state, RunState::Stopped);
    EXPECT_EQ(run.StopReason(),
              "power input: rigctld 127.0.0.1:4532: no answer to \\get_level STRENGTH within 2000 ms");
    // The good reading comes at 0.2 s and the first error at 0.4 s. The window from 10.0 to 10.6 s
    // accepts a count from either, with a tick or so to spare.
    EXPECT_GE(micros, 10'000'000);
    EXPECT_LE(micros, 10'600'000);
  }
}

TEST(CalibrationRun, UtcText) {
  EXPECT_EQ(UtcText(kStartUtc), "2026-06-21T10:00:00Z");
  // Day 25569 counted from 1899-12-30 is the Unix epoch. The next line, one second earlier, checks
  // that times before it round to the right second and day.
  EXPECT_EQ(UtcText(25569.0), "1970-01-01T00:00:00Z");
  EXPECT_EQ(UtcText(25569.0 - 1.0 / 86400), "1969-12-31T23:59:59Z");
  // Day 36526 is 2000-01-01; 59 days later is 29 February, a leap day in a century year, and the
  // half day is noon.
  EXPECT_EQ(UtcText(36585.5), "2000-02-29T12:00:00Z");
}

}  // namespace
}  // namespace zabs::calibration
