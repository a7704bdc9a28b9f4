// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A calibration run as a plain state machine on the caller's clock: no threads, no
// sleeping. Each tick the caller hands it the time, the antenna's present direction
// in the sky's frame (the encoders' reading) and what the power input gave; the run
// answers the sky direction to point at now and whether it waits for the antenna to
// arrive and settle. When it is done it holds its result; Stop() ends it at once.
//
// Procedures:
// - cross scan: a sweep along azimuth, then one along elevation, through the source
//   as it moves (azimuth offsets in true sky degrees: delta az times cos el), each
//   point read once the antenna is there and has settled; the two sweeps fitted
//   (CrossScanFit.h): the offsets with their uncertainties and the beam width.
// - Sun noise: a cross scan to find the peak, then on-peak and cold-sky stays in
//   turn, several readings each; the Y factor's mean and spread over the cycles, the
//   Y a dish of this size should show and the G/T with the source-size correction
//   (RadioSources.h). For the Sun the flux comes from the settings (the entry nearest
//   the band); the Moon and the radio stars have their own.
// - pointing model: ModelScans cross scans, one every ModelIntervalMinutes as the
//   source crosses the sky, fitted with the classic terms (PointingModelFit.h): each
//   term with its uncertainty, and the RMS left with no correction, with an offset-only
//   correction and with the model.
//
// Offsets are as the encoders err: positive when they read too high (the encoders
// met the source at the source's direction plus the offset).
//
// Safety: the run never asks for a direction outside the travel range, below the
// horizon or the horizon mask, beyond the zenith or inside a keep-out zone. A scan
// point there is skipped (and counted); a source there, an azimuth sweep that would
// cross the end stop (and swing the antenna round), or no cold sky to be found,
// stops the run (a model scan is then left out) with the reason in words. A
// direction that cannot be reached in time, a power input that keeps failing and a
// fit that fails stop the run too.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "calibration/CalibrationSettings.h"
#include "calibration/CrossScanFit.h"
#include "calibration/PointingModelFit.h"
#include "calibration/PowerInput.h"
#include "calibration/RadioSources.h"
#include "rotor/Mechanics.h"

namespace zabs::calibration {

enum class Procedure { CrossScan, SunNoise, PointingModel };

// "cross_scan", "sun_noise", "pointing_model".
const char* ProcedureName(Procedure procedure);
std::optional<Procedure> ProcedureFromName(std::string_view name);

// Where a source stands at a UTC instant (days since 1899-12-30 00:00).
using SourceTrack = std::function<Direction(double utc)>;

struct CalibrationTarget {
  CalibrationSource Body = CalibrationSource::Sun;
  SourceTrack Track;
  // Apparent diameter, degrees; below 0: TypicalSourceDiameter(Body).
  double Diameter = -1;
};

struct CalibrationTick {
  std::int64_t Micros = 0;  // the caller's steady clock
  double Utc = 0;           // days since 1899-12-30 00:00
  // The antenna's present direction in the sky's frame; none while it is not known.
  std::optional<Direction> Antenna;
  // What the power input gave at this tick.
  PowerPoll Power;
};

enum class RunState { Running, Done, Stopped };

struct CalibrationStep {
  RunState State = RunState::Running;
  // The sky direction to point at now; none: command nothing (finished, stopped).
  std::optional<Direction> PointAt;
  // The run waits for the antenna to reach PointAt and settle there.
  bool Settling = false;
  // Where the run is, in words: "azimuth sweep, point 12 of 41".
  std::string Status;
};

struct ScanRecord {
  double Utc = 0;    // the scan's middle
  Direction Source;  // where the source stood then
  CrossScanResult Fit;
  // The sweeps' readings as fitted (for a plot of the scan with its fit).
  std::vector<ScanSample> AzSweep;
  std::vector<ScanSample> ElSweep;
};

struct CalibrationResult {
  Procedure Kind = Procedure::CrossScan;
  CalibrationSource Body = CalibrationSource::Sun;
  double Utc = 0;   // when it ended
  Direction Where;  // the source at the (last) scan's middle
  double BandMHz = 0;
  double AzOffset = 0;  // sky degrees; for a model the offset-only fit's
  double AzSigma = 0;
  double ElOffset = 0;
  double ElSigma = 0;
  double Beam = 0;  // half-power width, degrees
  double BeamSigma = 0;
  int SkippedPoints = 0;  // scan points left out as unreachable

  // Sun noise: NaN where not known.
  double YDb = 0;
  double YSpreadDb = 0;  // standard deviation of the cycles' Y
  int Cycles = 0;
  double FluxJansky = 0;
  double FluxFrequencyMHz = 0;  // the Sun's flux entry taken; 0 for the other sources
  double SizeCorrectionDb = 0;  // 1 / R in dB
  double ExpectedYDb = 0;
  double GOverTDb = 0;

  // Pointing model.
  std::vector<ScanRecord> Scans;
  int ScansLeftOut = 0;
  std::vector<PointingTerm> Terms;  // the terms fitted
  PointingModelResult Model;
  PointingModelResult OffsetsOnly;
  double RmsBefore = 0;  // per axis, sky degrees: the scans' offsets with no correction

  // Empty, or why the result could not be added to the history file.
  std::string HistoryError;

  // The result as one line of key=value pairs, beginning "source=Sun procedure=...".
  std::string Line() const;
};

class CalibrationRun {
 public:
  CalibrationRun(Procedure procedure, CalibrationTarget target, const CalibrationSettings& settings,
                 const Mechanics& mechanics);

  CalibrationStep Tick(const CalibrationTick& tick);
  // Ends the run at once; it then points nowhere.
  void Stop(const std::string& reason = "stopped");

  RunState State() const { return state_; }
  const std::string& StopReason() const { return stopReason_; }
  const std::optional<CalibrationResult>& Result() const { return result_; }
  Procedure Kind() const { return procedure_; }
  // The source's direction at `utc` (what the run aims about).
  Direction SourceAt(double utc) const { return target_.Track(utc); }
  double SourceDiameter() const { return diameter_; }
  CalibrationSource Body() const { return target_.Body; }
  // The readings of the scan going on (empty between scans and in a stay).
  const std::vector<ScanSample>& AzSweep() const { return azSamples_; }
  const std::vector<ScanSample>& ElSweep() const { return elSamples_; }
  // The scans a pointing model has finished so far.
  const std::vector<ScanRecord>& ScansSoFar() const { return scans_; }
  // The Y factors of Sun noise's cycles so far, dB.
  const std::vector<double>& YSoFar() const { return yDb_; }

  // How near the antenna must come to a point before it counts as there: half a
  // sweep step unless this is larger (give the pointing rule's tolerance, which is
  // never below half an encoder step, so that a coarse encoder can arrive). Each
  // sample is taken at the direction the antenna reports, wherever within it stands.
  void SetArrivalTolerance(double degrees);

  // Why the run would not point at `sky`, in words; empty when it may.
  std::string WhyNotReachable(Direction sky) const;

 private:
  enum class Phase { Begin, AzSweep, ElSweep, Peak, Cold, Between };
  struct Stay {
    double Dx = 0, Dy = 0;  // offset from the source, sky degrees
    std::int64_t Began = 0;
    std::optional<std::int64_t> Arrived;
    bool Far = true;  // the first stay after a long move: the longer time-out
    std::vector<double> Db;
  };
  enum class StayOutcome { Waiting, Complete, Unreachable };

  CalibrationStep Running(const CalibrationTick& tick);
  void BeginScan(const CalibrationTick& tick);
  void BeginStay(double dx, double dy, std::int64_t now, bool far);
  StayOutcome StayStep(const CalibrationTick& tick, int readings, CalibrationStep& step);
  void SweepStep(const CalibrationTick& tick, CalibrationStep& step);
  void ScanDone(const CalibrationTick& tick);
  void YStep(const CalibrationTick& tick, CalibrationStep& step);
  bool ChooseColdSky(const CalibrationTick& tick);
  void FinishSunNoise(const CalibrationTick& tick);
  void FinishModel(const CalibrationTick& tick);
  void Finish(CalibrationResult result);
  void FillScan(CalibrationResult& r, const ScanRecord& scan) const;
  double SweepOffset(int index) const;
  // Why the azimuth sweep through `source` cannot be made in one piece of the
  // travel (it would cross the end stop); empty when it can.
  std::string SweepCrossesStop(Direction source) const;
  static bool PeakInGap(const std::vector<ScanSample>& samples, const std::vector<double>& skipped,
                        double centre);

  Procedure procedure_;
  CalibrationTarget target_;
  CalibrationSettings settings_;
  Mechanics mechanics_;
  double diameter_;
  double step_;       // between sweep points
  double tolerance_;  // how near the antenna must be to a point

  RunState state_ = RunState::Running;
  std::string stopReason_;
  std::optional<CalibrationResult> result_;
  Phase phase_ = Phase::Begin;
  int point_ = 0;
  Stay stay_;
  std::vector<ScanSample> azSamples_, elSamples_;
  std::vector<double> azSkipped_, elSkipped_;  // the offsets of points out of reach
  double scanStartUtc_ = 0;
  double midUtc_ = 0;
  int skipped_ = 0;
  std::optional<std::int64_t> inputFailingSince_;

  // Sun noise.
  std::optional<ScanRecord> peakScan_;
  double coldDx_ = 0, coldDy_ = 0;
  std::vector<double> yDb_;
  double onDb_ = 0;

  // Pointing model.
  int scansTried_ = 0;
  double firstScanUtc_ = 0;
  std::vector<ScanRecord> scans_;
  std::vector<std::string> leftOut_;
};

// What a window shows of the calibration: the run going on, or how the last ended,
// and the results so far.
struct CalibrationProgress {
  bool Running = false;
  Procedure Kind = Procedure::CrossScan;
  CalibrationSource Body = CalibrationSource::Sun;
  // The run's words now ("azimuth sweep, point 12 of 41"); after it, its result line
  // or why it stopped; empty before the first run.
  std::string Status;
  bool LastDone = false;  // the last run that ended gave a result
  double SourceDiameter = 0;
  std::vector<ScanSample> AzSweep;  // the scan going on
  std::vector<ScanSample> ElSweep;
  std::vector<ScanRecord> Scans;  // a pointing model's finished scans
  std::vector<double> YSoFar;
  std::vector<CalibrationResult> Results;  // the latest last, at most kKeptResults
  static constexpr std::size_t kKeptResults = 50;
};

// Appends `result` as one row to the CSV file at `path` (header first when the file
// is new or empty), in one write, flushed. Empty on success, else why not.
std::string AppendCalibrationHistory(const std::string& path, const CalibrationResult& result);

// A pointing model as one line of key=value pairs, degrees:
// "az_zero=0.3000 el_zero=-0.2000 collimation=... tilt=0.3000 tilt_az=120.0 sag=0.1000".
std::string ModelLine(const PointingError& model);

// The header row of the history file (without its line end).
std::string CalibrationHistoryHeader();

// A UTC instant (days since 1899-12-30) as "2026-12-17T01:02:03Z".
std::string UtcText(double utc);

}  // namespace zabs::calibration
