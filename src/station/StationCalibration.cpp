// SPDX-License-Identifier: GPL-3.0-or-later
// The station core's calibration runs: a procedure of calibration/CalibrationRun.h
// (a cross scan, Sun noise, a pointing model) fed each poll tick with where the
// antenna looks and the receiver's power, its points pointed at as a fixed target
// through the pointing rule and every guard (the travel, the keep-out zones, the
// watchdog). The emergency stop, a watchdog that stops the motors, another target
// or the operator's Stop end it at once, with the lines off.
#include <cmath>
#include <exception>
#include <utility>

#include "astro/TrackRow.h"
#include "calibration/MakePowerInput.h"
#include "common/NumberText.h"
#include "motion/PointingTolerance.h"
#include "settings/CalibrationSection.h"
#include "station/StationCore.h"

namespace zabs {

namespace {

constexpr double kMoonRadiusKm = 1737.4;
// The settings file keeps terms within this (degrees); a model beyond is no pointing
// model but a wrong setting.
constexpr double kLargestModelTerm = 10;

TargetKind KindOf(calibration::CalibrationSource source) {
  switch (source) {
    case calibration::CalibrationSource::Sun: return TargetKind::Sun;
    case calibration::CalibrationSource::Moon: return TargetKind::Moon;
    case calibration::CalibrationSource::CasA: return TargetKind::Cassiopeia;
    case calibration::CalibrationSource::CygA: return TargetKind::Cygnus;
  }
  return TargetKind::Sun;
}

}  // namespace

std::optional<calibration::Direction> StationCore::EncoderSky() const {
  if (!antennaRead_) return std::nullopt;
  if (travelMode_) {
    const StationState travel = TravelStation();
    const TravelPoint sky = mechanics_.SkyOf(travel.AzActual, travel.ElActual - travel.ElOffset);
    return calibration::Direction{sky.Az, sky.El};
  }
  return calibration::Direction{NormalizeSkyAz(state_.AzActual - state_.AzOffset),
                                state_.ElActual - state_.ElOffset};
}

std::optional<calibration::Direction> StationCore::AntennaSky() const {
  const auto held = EncoderSky();
  if (!held) return std::nullopt;
  const AzEl beam = Frames(state_).Beam({held->Az, held->El});
  return calibration::Direction{NormalizeSkyAz(beam.Az), beam.El};
}

std::string StationCore::StartCalibration(calibration::Procedure procedure,
                                          calibration::CalibrationSource source, int modelScans) {
  if (shutDown_) return "the station is shutting down";
  if (guard_.Latched()) return "the watchdog has stopped the motors; an operator must act first";
  CalibrationLoad load = LoadCalibrationSettings(store_.Path());
  for (const std::string& problem : load.Problems) Log(problem);
  if (modelScans > 0) load.Settings.ModelScans = modelScans;
  // The source's direction at any instant, from the model in force.
  StationState station = state_;
  station.TargetKind = KindOf(source);
  if (station.MoonBand == 0) station.MoonBand = 1296;
  const AstronomySettings astronomy = astronomy_;
  TrackResult now;
  if (!ComputeTrackTarget(station, astronomy, CurrentUtc(), 0, 0, now))
    return "the model cannot compute the source";
  calibration::CalibrationTarget target;
  target.Body = source;
  target.Track = [station, astronomy](double utc) {
    TrackResult r;
    if (!ComputeTrackTarget(station, astronomy, utc, 0, 0, r)) return calibration::Direction{0, -90};
    return calibration::Direction{NormalizeSkyAz(r.Azimuth), r.Elevation};
  };
  if (source == calibration::CalibrationSource::Moon && now.MoonCentreDistance > kMoonRadiusKm) {
    target.Diameter = 2 * std::asin(kMoonRadiusKm / now.MoonCentreDistance) * 180 / M_PI;
  }
  // Whatever ran before ends; the run is the target now.
  TakeOver(TargetCommand::FixedPoint, 0);
  Mechanics travel = mechanics_;
  // The straight scale's stop lies where the azimuth reading turns through 0.
  if (!travelMode_) travel.AzStop = NormalizeSkyAz(-state_.AzOffset);
  auto run =
      std::make_unique<calibration::CalibrationRun>(procedure, std::move(target), load.Settings, travel);
  const PointingTolerances tolerance = EffectiveTolerances(state_);
  // The points move with the source, and the antenna follows them within its
  // pointing band: the coarser axis's band counts on both (an azimuth band alone is
  // narrower than the antenna keeps to a moving point).
  run->SetArrivalTolerance(std::max(tolerance.Az.Used, tolerance.El.Used));
  calibration::CalibrationRun* running = run.get();
  auto input =
      calibration::MakePowerInput(load.Settings, load.SimulatedPointing, [this, running](std::int64_t) {
        // The simulated mount errs from where the encoders read, whatever model is
        // applied on top of them.
        const auto antenna = EncoderSky();
        if (!antenna || calibration_.get() != running) return std::optional<calibration::SimulatedLook>();
        const double utc = CurrentUtc();
        return std::optional<calibration::SimulatedLook>(calibration::SimulatedLook{
            *antenna, running->SourceAt(utc), running->Body(), running->SourceDiameter()});
      });
  calibration_ = std::move(run);
  powerInput_ = std::move(input);
  powerInput_->Start(clock_.SteadyMicros());
  calibrationStatus_.clear();
  view_.Target.Name = std::string("Object = Calibration: ") + calibration::SourceName(source);
  Log(std::string("Calibration: ") + calibration::ProcedureName(procedure) + " on " +
      calibration::SourceName(source) + " with " + powerInput_->Describe());
  Changed();
  return {};
}

void StationCore::StopCalibration(const std::string& reason) {
  if (!calibration_) return;
  calibration_->Stop(reason);
  EndCalibration();
}

void StationCore::CalibrationTickStep() {
  if (!calibration_) return;
  const std::int64_t now = clock_.SteadyMicros();
  calibration::CalibrationTick tick;
  tick.Micros = now;
  tick.Utc = CurrentUtc();
  tick.Antenna = AntennaSky();
  tick.Power = powerInput_->Poll(now);
  const calibration::CalibrationStep step = calibration_->Tick(tick);
  if (step.State != calibration::RunState::Running) {
    EndCalibration();
    return;
  }
  if (!step.Status.empty() && step.Status != calibrationStatus_) {
    calibrationStatus_ = step.Status;
    Log("Calibration: " + step.Status);
  }
  if (step.PointAt) {
    state_.AzTarget = step.PointAt->Az;
    state_.ElTarget = step.PointAt->El;
    view_.Target.Az = TargetAzText(state_.AzTarget);
    view_.Target.El = TargetElText(state_.ElTarget);
    view_.Target.AboveHorizon = state_.ElTarget >= 0;
    if (!state_.TrackingActive) {
      state_.TrackingActive = true;
      pointing_.Reset();
      view_.Status = TrackingStatus();
    }
  } else if (state_.TrackingActive) {
    // Between the run's points the antenna holds still.
    const AzEl here = AntennaInSkyFrame(state_);
    state_.AzTarget = here.Az;
    state_.ElTarget = here.El;
    StopTracking();
  }
}

void StationCore::EndCalibration() {
  std::unique_ptr<calibration::CalibrationRun> run = std::move(calibration_);
  powerInput_->Stop();
  powerInput_.reset();
  StopTracking();
  std::string line;
  const bool done = run->State() == calibration::RunState::Done && run->Result();
  if (done) {
    line = run->Result()->Line();
    Log("Calibration result: " + line);
    if (!run->Result()->HistoryError.empty()) Log(run->Result()->HistoryError);
  } else {
    line = run->StopReason();
    Log("Calibration stopped: " + line);
  }
  view_.Target.Name = kObjectPlaceholder;
  calibrationEnded_.Running = false;
  calibrationEnded_.Kind = run->Kind();
  calibrationEnded_.Body = run->Body();
  calibrationEnded_.SourceDiameter = run->SourceDiameter();
  calibrationEnded_.Status = line;
  calibrationEnded_.LastDone = done;
  calibrationEnded_.AzSweep.clear();
  calibrationEnded_.ElSweep.clear();
  calibrationEnded_.Scans = run->ScansSoFar();
  calibrationEnded_.YSoFar = run->YSoFar();
  if (done) {
    std::vector<calibration::CalibrationResult>& kept = calibrationEnded_.Results;
    if (kept.size() >= calibration::CalibrationProgress::kKeptResults) kept.erase(kept.begin());
    kept.push_back(*run->Result());
  }
  Changed();
  for (StationListener* l : listeners_) l->CalibrationEnded(done, line);
}

calibration::CalibrationProgress StationCore::CalibrationNow() const {
  calibration::CalibrationProgress now = calibrationEnded_;
  if (!calibration_) return now;
  now.Running = true;
  now.Kind = calibration_->Kind();
  now.Body = calibration_->Body();
  now.Status = calibrationStatus_;
  now.SourceDiameter = calibration_->SourceDiameter();
  now.AzSweep = calibration_->AzSweep();
  now.ElSweep = calibration_->ElSweep();
  now.Scans = calibration_->ScansSoFar();
  now.YSoFar = calibration_->YSoFar();
  return now;
}

std::string StationCore::ApplyPointingModel(const calibration::PointingError& model) {
  const std::array<double, calibration::kPointingTermCount> terms = calibration::TermVector(model);
  for (double t : terms) {
    if (!std::isfinite(t) || std::fabs(t) > kLargestModelTerm)
      return "a pointing model's terms lie within " + FormatGeneral(kLargestModelTerm, 3) + " degrees";
  }
  if (!std::isfinite(model.TiltTowardAz)) return "the mast's lean has no direction";
  calibration::PointingError lean = model;
  lean.TiltTowardAz = lean.Tilt > 0 ? calibration::NormaliseAzimuth(lean.TiltTowardAz) : 0;
  // In force exactly as the settings file gives it back at the next start.
  const calibration::PointingError kept = PointingModelAsKept(lean);
  try {
    store_.SavePointing(kept);
  } catch (const std::exception& e) {
    return std::string("the pointing model was not saved: ") + e.what();
  }
  state_.Pointing = kept;
  pointing_.Reset();
  Log(calibration::IsNoModel(kept) ? std::string("Pointing model removed")
                                   : "Pointing model applied: " + calibration::ModelLine(kept));
  Changed();
  return {};
}

}  // namespace zabs
