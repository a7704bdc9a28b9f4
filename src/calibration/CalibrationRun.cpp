// SPDX-License-Identifier: GPL-3.0-or-later
#include "calibration/CalibrationRun.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>

#include "calibration/BeamModel.h"
#include "calibration/SocketAddress.h"
#include "common/NumberText.h"

namespace zabs::calibration {
namespace {

constexpr double kRad = 3.14159265358979323846 / 180;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// How long a failing power input is borne before the run stops.
constexpr std::int64_t kInputGraceMicros = 10'000'000;
// How long the antenna may take to reach a point: the next point of a sweep, and a
// point after a long move (a sweep's first, the peak, the cold sky).
constexpr std::int64_t kNearReachMicros = 60'000'000;
constexpr std::int64_t kFarReachMicros = 600'000'000;

double Wrap180(double a) { return a - 360 * std::round(a / 360); }

double CosEl(double el) { return std::max(std::cos(el * kRad), 1e-6); }

Direction Aim(Direction source, double dx, double dy) {
  return {NormalizeSkyAz(source.Az + dx / CosEl(source.El)), source.El + dy};
}

std::string Deg(double v, int decimals = 4) { return FormatFixed(v, decimals); }

std::string Where(Direction d) { return "az " + FormatFixed(d.Az, 2) + " el " + FormatFixed(d.El, 2); }

std::string ZoneText(const KeepOutZone& z) {
  return FormatGeneral(z.AzFrom, 6) + "-" + FormatGeneral(z.AzTo, 6) + ":" + FormatGeneral(z.ElFrom, 6) +
         "-" + FormatGeneral(z.ElTo, 6);
}

double MeanLinearDb(const std::vector<double>& db) {
  double sum = 0;
  for (double v : db) sum += std::pow(10.0, v / 10);
  return 10 * std::log10(sum / static_cast<double>(db.size()));
}

std::string TermKey(PointingTerm t) {
  switch (t) {
    case PointingTerm::AzZero: return "az_zero";
    case PointingTerm::ElZero: return "el_zero";
    case PointingTerm::Collimation: return "collimation";
    case PointingTerm::NonPerpendicularity: return "non_perpendicularity";
    case PointingTerm::TiltNorth: return "tilt_north";
    case PointingTerm::TiltEast: return "tilt_east";
    case PointingTerm::Sag: return "sag";
  }
  return "term";
}

}  // namespace

const char* ProcedureName(Procedure procedure) {
  switch (procedure) {
    case Procedure::CrossScan: return "cross_scan";
    case Procedure::SunNoise: return "sun_noise";
    case Procedure::PointingModel: return "pointing_model";
  }
  return "";
}

std::optional<Procedure> ProcedureFromName(std::string_view name) {
  for (Procedure p : {Procedure::CrossScan, Procedure::SunNoise, Procedure::PointingModel})
    if (name == ProcedureName(p)) return p;
  return std::nullopt;
}

std::string UtcText(double utc) {
  if (!std::isfinite(utc)) return "nan";
  // Whole seconds since 1970, then the civil date of the day count.
  const auto seconds = static_cast<std::int64_t>(std::floor((utc - 25569.0) * 86400 + 0.5));
  std::int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  const std::int64_t secondOfDay = seconds - days * 86400;
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t doe = days - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  return IntegerText(year, 4) + "-" + IntegerText(month, 2) + "-" + IntegerText(day, 2) + "T" +
         IntegerText(secondOfDay / 3600, 2) + ":" + IntegerText(secondOfDay / 60 % 60, 2) + ":" +
         IntegerText(secondOfDay % 60, 2) + "Z";
}

// --- the result's texts ---

std::string CalibrationResult::Line() const {
  std::string line = std::string("source=") + SourceName(Body) + " procedure=" + ProcedureName(Kind) +
                     " time=" + UtcText(Utc) + " az=" + Deg(Where.Az, 3) + " el=" + Deg(Where.El, 3) +
                     " band=" + FormatGeneral(BandMHz, 8) + " az_offset=" + Deg(AzOffset) +
                     " az_sigma=" + Deg(AzSigma) + " el_offset=" + Deg(ElOffset) +
                     " el_sigma=" + Deg(ElSigma) + " beam=" + Deg(Beam) + " beam_sigma=" + Deg(BeamSigma) +
                     " skipped=" + IntegerText(SkippedPoints);
  if (Kind == Procedure::SunNoise) {
    line += " y=" + Deg(YDb, 3) + " y_spread=" + Deg(YSpreadDb, 3) + " cycles=" + IntegerText(Cycles) +
            " flux_jy=" + FormatGeneral(FluxJansky, 6) + " flux_mhz=" + FormatGeneral(FluxFrequencyMHz, 8) +
            " size_correction=" + Deg(SizeCorrectionDb, 3) + " expected_y=" + Deg(ExpectedYDb, 3) +
            " gt=" + Deg(GOverTDb, 2);
  }
  if (Kind == Procedure::PointingModel) {
    line += " scans=" + IntegerText(static_cast<std::int64_t>(Scans.size())) +
            " left_out=" + IntegerText(ScansLeftOut) + " rms_before=" + Deg(RmsBefore) +
            " rms_offsets=" + Deg(OffsetsOnly.ResidualRms) + " rms_after=" + Deg(Model.ResidualRms);
    for (PointingTerm t : Terms) {
      const auto i = static_cast<std::size_t>(t);
      line +=
          " " + TermKey(t) + "=" + Deg(Model.Terms[i]) + " " + TermKey(t) + "_sigma=" + Deg(Model.Sigmas[i]);
    }
  }
  return line;
}

std::string ModelLine(const PointingError& model) {
  return "az_zero=" + Deg(model.AzZero) + " el_zero=" + Deg(model.ElZero) +
         " collimation=" + Deg(model.Collimation) + " nonperpendicularity=" + Deg(model.NonPerpendicularity) +
         " tilt=" + Deg(model.Tilt) + " tilt_az=" + Deg(model.TiltTowardAz, 1) + " sag=" + Deg(model.Sag);
}

std::string CalibrationHistoryHeader() {
  return "time_utc,source,procedure,band_mhz,az,el,az_offset,az_sigma,el_offset,el_sigma,beam,"
         "y_db,y_spread_db,gt_dbk,rms_before,rms_after";
}

std::string AppendCalibrationHistory(const std::string& path, const CalibrationResult& r) {
  const bool noise = r.Kind == Procedure::SunNoise;
  const bool model = r.Kind == Procedure::PointingModel;
  auto cell = [](bool has, double v, int decimals) { return has ? FormatFixed(v, decimals) : std::string(); };
  std::string row = UtcText(r.Utc) + "," + SourceName(r.Body) + "," + ProcedureName(r.Kind) + "," +
                    FormatGeneral(r.BandMHz, 8) + "," + Deg(r.Where.Az, 3) + "," + Deg(r.Where.El, 3) + "," +
                    Deg(r.AzOffset) + "," + Deg(r.AzSigma) + "," + Deg(r.ElOffset) + "," + Deg(r.ElSigma) +
                    "," + Deg(r.Beam) + "," + cell(noise, r.YDb, 3) + "," + cell(noise, r.YSpreadDb, 3) +
                    "," + cell(noise, r.GOverTDb, 2) + "," + cell(model, r.RmsBefore, 4) + "," +
                    cell(model, r.Model.ResidualRms, 4) + "\n";
  // Only a regular file (or none) is written to, never through a link.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return "cannot open " + path + ": " + ErrorText(errno);
  struct stat st {};
  std::string why;
  if (::fstat(fd, &st) != 0) {
    why = "cannot examine " + path + ": " + ErrorText(errno);
  } else if (!S_ISREG(st.st_mode)) {
    why = path + " is not a regular file";
  } else {
    if (st.st_size == 0) row = CalibrationHistoryHeader() + "\n" + row;
    const ssize_t written = ::write(fd, row.data(), row.size());
    if (written != static_cast<ssize_t>(row.size())) {
      why = "cannot write " + path + ": " + (written < 0 ? ErrorText(errno) : std::string("disk full"));
    } else if (::fsync(fd) != 0) {
      why = "cannot write " + path + ": " + ErrorText(errno);
    }
  }
  ::close(fd);
  return why;
}

// --- the run ---

CalibrationRun::CalibrationRun(Procedure procedure, CalibrationTarget target,
                               const CalibrationSettings& settings, const Mechanics& mechanics)
    : procedure_(procedure),
      target_(std::move(target)),
      settings_(settings),
      mechanics_(mechanics),
      diameter_(target_.Diameter >= 0 ? target_.Diameter : TypicalSourceDiameter(target_.Body)) {
  const int steps = std::max(settings_.ScanSteps, 2);
  step_ = settings_.ScanWidth / (steps - 1);
  tolerance_ = std::max(step_ / 2, 0.01);
  if (!target_.Track)
    Stop("no source to calibrate on");
  else if (!(settings_.ScanWidth > 0) || settings_.ScanSteps < kMinScanSamples)
    Stop("a sweep needs a width above 0 and at least " + IntegerText(kMinScanSamples) + " points");
}

void CalibrationRun::Stop(const std::string& reason) {
  if (state_ != RunState::Running) return;
  state_ = RunState::Stopped;
  stopReason_ = reason;
}

std::string CalibrationRun::WhyNotReachable(Direction sky) const {
  if (!std::isfinite(sky.Az) || !std::isfinite(sky.El)) return "not a direction";
  if (sky.El > 90) return Where(sky) + " lies beyond the zenith";
  if (sky.El < 0) return Where(sky) + " lies below the horizon";
  const double mask = mechanics_.MaskElevation(sky.Az);
  if (sky.El < mask) return Where(sky) + " lies below the horizon mask (" + FormatFixed(mask, 1) + ")";
  if (const auto zone = mechanics_.KeepOutZoneAt(sky.Az, sky.El))
    return Where(sky) + " lies in the keep-out zone " + ZoneText(mechanics_.KeepOut[*zone]);
  if (mechanics_.Branches(sky.Az, sky.El).empty()) return Where(sky) + " lies outside the travel range";
  return {};
}

std::string CalibrationRun::SweepCrossesStop(Direction source) const {
  // The azimuth sweep's span in degrees of azimuth, its lowest end first.
  const double span = settings_.ScanWidth / CosEl(source.El);
  if (span >= 360) return {};  // at the zenith a sweep in azimuth is a turn on the spot
  const double from = source.Az - span / 2;
  const std::vector<double> branches = mechanics_.AzBranches(NormalizeSkyAz(from));
  if (branches.empty()) return {};  // an end out of the travel: its points are skipped
  const double highest = mechanics_.TravelAzRange().Hi;
  for (double b : branches)
    if (b + span <= highest) return {};
  return Where(source) + ": the azimuth sweep would cross the rotator's end stop at azimuth " +
         FormatFixed(NormalizeSkyAz(mechanics_.AzStop), 1) + " and swing round the whole travel";
}

double CalibrationRun::SweepOffset(int index) const { return -settings_.ScanWidth / 2 + index * step_; }

CalibrationStep CalibrationRun::Tick(const CalibrationTick& tick) {
  if (state_ == RunState::Running) {
    if (tick.Power.Reading) {
      inputFailingSince_.reset();
    } else if (!tick.Power.Error.empty()) {
      if (!inputFailingSince_) inputFailingSince_ = tick.Micros;
      if (tick.Micros - *inputFailingSince_ >= kInputGraceMicros) Stop("power input: " + tick.Power.Error);
    }
  }
  if (state_ != RunState::Running) {
    CalibrationStep step;
    step.State = state_;
    step.Status = state_ == RunState::Done ? "done" : "stopped: " + stopReason_;
    return step;
  }
  CalibrationStep step = Running(tick);
  step.State = state_;
  if (state_ != RunState::Running) {
    step.PointAt.reset();
    step.Settling = false;
    step.Status = state_ == RunState::Done ? "done" : "stopped: " + stopReason_;
  }
  return step;
}

CalibrationStep CalibrationRun::Running(const CalibrationTick& tick) {
  CalibrationStep step;
  if (phase_ == Phase::Begin) {
    firstScanUtc_ = tick.Utc;
    BeginScan(tick);
    if (state_ != RunState::Running) return step;
  }
  if (phase_ == Phase::Between) {
    const double due = firstScanUtc_ + scansTried_ * settings_.ModelIntervalMinutes / 1440.0;
    if (tick.Utc >= due) {
      BeginScan(tick);
    } else {
      const Direction source = target_.Track(tick.Utc);
      if (WhyNotReachable(source).empty()) step.PointAt = source;
      step.Status = "next scan in " + FormatFixed((due - tick.Utc) * 1440, 1) + " min";
      return step;
    }
  }
  switch (phase_) {
    case Phase::AzSweep:
    case Phase::ElSweep: SweepStep(tick, step); break;
    case Phase::Peak:
    case Phase::Cold: YStep(tick, step); break;
    default: break;
  }
  return step;
}

void CalibrationRun::BeginScan(const CalibrationTick& tick) {
  azSamples_.clear();
  elSamples_.clear();
  azSkipped_.clear();
  elSkipped_.clear();
  const Direction source = target_.Track(tick.Utc);
  std::string why = WhyNotReachable(source);
  if (why.empty()) why = SweepCrossesStop(source);
  if (procedure_ == Procedure::PointingModel) ++scansTried_;
  if (!why.empty()) {
    const std::string reason = std::string("the ") + SourceName(target_.Body) + " at " + why;
    if (procedure_ != Procedure::PointingModel) return Stop(reason);
    leftOut_.push_back(reason);
    phase_ = Phase::Between;
    if (scansTried_ >= settings_.ModelScans) FinishModel(tick);
    return;
  }
  phase_ = Phase::AzSweep;
  point_ = 0;
  scanStartUtc_ = tick.Utc;
  BeginStay(SweepOffset(0), 0, tick.Micros, true);
}

void CalibrationRun::BeginStay(double dx, double dy, std::int64_t now, bool far) {
  stay_ = Stay{};
  stay_.Dx = dx;
  stay_.Dy = dy;
  stay_.Began = now;
  stay_.Far = far;
}

CalibrationRun::StayOutcome CalibrationRun::StayStep(const CalibrationTick& tick, int readings,
                                                     CalibrationStep& step) {
  const Direction source = target_.Track(tick.Utc);
  const Direction aim = Aim(source, stay_.Dx, stay_.Dy);
  if (!WhyNotReachable(aim).empty()) return StayOutcome::Unreachable;
  step.PointAt = aim;
  step.Settling = true;
  const bool near = tick.Antenna &&
                    std::fabs(Wrap180(tick.Antenna->Az - aim.Az)) * CosEl(aim.El) <= tolerance_ &&
                    std::fabs(tick.Antenna->El - aim.El) <= tolerance_;
  if (!near) {
    stay_.Arrived.reset();
    const std::int64_t limit = stay_.Far ? kFarReachMicros : kNearReachMicros;
    if (tick.Micros - stay_.Began > limit) {
      Stop("the antenna did not reach " + Where(aim) + " within " + IntegerText(limit / 1'000'000) + " s");
    }
    return StayOutcome::Waiting;
  }
  if (!stay_.Arrived) stay_.Arrived = tick.Micros;
  const std::int64_t settled = *stay_.Arrived + static_cast<std::int64_t>(settings_.SettleMs) * 1000;
  if (tick.Micros < settled || !tick.Power.Reading || tick.Power.Reading->Micros < settled) {
    return StayOutcome::Waiting;
  }
  step.Settling = false;
  stay_.Db.push_back(tick.Power.Reading->Db);
  if (phase_ == Phase::AzSweep) {
    azSamples_.push_back({Wrap180(tick.Antenna->Az - source.Az) * CosEl(source.El), tick.Power.Reading->Db});
  } else if (phase_ == Phase::ElSweep) {
    elSamples_.push_back({tick.Antenna->El - source.El, tick.Power.Reading->Db});
  }
  return static_cast<int>(stay_.Db.size()) >= readings ? StayOutcome::Complete : StayOutcome::Waiting;
}

void CalibrationRun::SweepStep(const CalibrationTick& tick, CalibrationStep& step) {
  const int points = settings_.ScanSteps;
  // Unreachable points are passed over at once, the sweep's remaining ones at most.
  for (int guard = 0; guard < 2 * points + 2 && state_ == RunState::Running; ++guard) {
    const bool az = phase_ == Phase::AzSweep;
    step.Status = std::string(az ? "azimuth" : "elevation") + " sweep, point " + IntegerText(point_ + 1) +
                  " of " + IntegerText(points);
    const StayOutcome outcome = StayStep(tick, 1, step);
    if (outcome == StayOutcome::Waiting) return;
    if (outcome == StayOutcome::Unreachable) {
      ++skipped_;
      (az ? azSkipped_ : elSkipped_).push_back(SweepOffset(point_));
      step.PointAt.reset();
      step.Settling = false;
    }
    const bool far = outcome == StayOutcome::Unreachable && stay_.Far;
    if (++point_ < points) {
      const double x = SweepOffset(point_);
      BeginStay(az ? x : 0, az ? 0 : x, tick.Micros, far);
      if (outcome == StayOutcome::Complete) return;  // the next point on the next tick
      continue;
    }
    if (az) {
      midUtc_ = tick.Utc;
      phase_ = Phase::ElSweep;
      point_ = 0;
      BeginStay(0, SweepOffset(0), tick.Micros, true);
      if (outcome == StayOutcome::Complete) return;
      continue;
    }
    ScanDone(tick);
    return;
  }
}

bool CalibrationRun::PeakInGap(const std::vector<ScanSample>& samples, const std::vector<double>& skipped,
                               double centre) {
  double below = -1e9, above = 1e9;
  for (const ScanSample& s : samples) {
    if (s.Offset <= centre) below = std::max(below, s.Offset);
    if (s.Offset >= centre) above = std::min(above, s.Offset);
  }
  for (double x : skipped)
    if (x > below && x < above) return true;
  return false;
}

void CalibrationRun::SetArrivalTolerance(double degrees) {
  if (degrees > tolerance_) tolerance_ = degrees;
}

void CalibrationRun::FillScan(CalibrationResult& r, const ScanRecord& scan) const {
  r.Where = scan.Source;
  r.AzOffset = scan.Fit.AzOffset;
  r.AzSigma = scan.Fit.AzOffsetSigma;
  r.ElOffset = scan.Fit.ElOffset;
  r.ElSigma = scan.Fit.ElOffsetSigma;
  r.Beam = scan.Fit.BeamWidth;
  r.BeamSigma = scan.Fit.BeamWidthSigma;
}

void CalibrationRun::ScanDone(const CalibrationTick& tick) {
  ScanRecord scan;
  scan.Utc = midUtc_;
  scan.Source = target_.Track(midUtc_);
  scan.Fit = FitCrossScan(azSamples_, elSamples_, diameter_);
  scan.AzSweep = azSamples_;
  scan.ElSweep = elSamples_;
  std::string why;
  if (!scan.Fit.Ok) {
    why = "the cross scan did not fit: " + scan.Fit.Error;
    if (skipped_ > 0) why += " (" + IntegerText(skipped_) + " points were out of reach)";
  } else if (const char* sweep = PeakInGap(azSamples_, azSkipped_, scan.Fit.AzOffset)   ? "azimuth"
                                 : PeakInGap(elSamples_, elSkipped_, scan.Fit.ElOffset) ? "elevation"
                                                                                        : nullptr) {
    // A peak where points were left out is a guess, not a measurement.
    why = std::string("the cross scan did not fit: the ") + sweep +
          " sweep's peak lies where points were out of reach";
  }
  switch (procedure_) {
    case Procedure::CrossScan: {
      if (!why.empty()) return Stop(why);
      CalibrationResult r;
      FillScan(r, scan);
      r.Utc = tick.Utc;
      r.Scans.push_back(scan);
      return Finish(std::move(r));
    }
    case Procedure::SunNoise: {
      if (!why.empty()) return Stop(why);
      peakScan_ = scan;
      if (!ChooseColdSky(tick)) return;
      phase_ = Phase::Peak;
      BeginStay(scan.Fit.AzOffset, scan.Fit.ElOffset, tick.Micros, true);
      return;
    }
    case Procedure::PointingModel: {
      if (why.empty())
        scans_.push_back(scan);
      else
        leftOut_.push_back(why);
      phase_ = Phase::Between;
      if (scansTried_ >= settings_.ModelScans) FinishModel(tick);
      return;
    }
  }
}

bool CalibrationRun::ChooseColdSky(const CalibrationTick& tick) {
  const double c = settings_.ColdSkyOffset;
  const Direction source = target_.Track(tick.Utc);
  const std::pair<double, double> choices[] = {{c, 0}, {-c, 0}, {0, c}, {0, -c}};
  for (const auto& [dx, dy] : choices) {
    if (WhyNotReachable(Aim(source, dx, dy)).empty()) {
      coldDx_ = dx;
      coldDy_ = dy;
      return true;
    }
  }
  Stop("no cold sky " + FormatGeneral(c, 6) + " degrees from the source is within reach");
  return false;
}

void CalibrationRun::YStep(const CalibrationTick& tick, CalibrationStep& step) {
  const bool on = phase_ == Phase::Peak;
  step.Status = std::string(on ? "on the source" : "on cold sky") + ", cycle " +
                IntegerText(static_cast<std::int64_t>(yDb_.size()) + 1) + " of " +
                IntegerText(settings_.YCycles);
  const StayOutcome outcome = StayStep(tick, std::max(settings_.ReadingsPerPoint, 1), step);
  if (outcome == StayOutcome::Waiting) return;
  if (outcome == StayOutcome::Unreachable) {
    if (on) return Stop(std::string("the ") + SourceName(target_.Body) + " went out of reach");
    if (!ChooseColdSky(tick)) return;
    BeginStay(coldDx_, coldDy_, tick.Micros, true);
    return;
  }
  if (on) {
    onDb_ = MeanLinearDb(stay_.Db);
    phase_ = Phase::Cold;
    BeginStay(coldDx_, coldDy_, tick.Micros, true);
    return;
  }
  yDb_.push_back(onDb_ - MeanLinearDb(stay_.Db));
  if (static_cast<int>(yDb_.size()) >= std::max(settings_.YCycles, 1)) return FinishSunNoise(tick);
  phase_ = Phase::Peak;
  BeginStay(peakScan_->Fit.AzOffset, peakScan_->Fit.ElOffset, tick.Micros, true);
}

void CalibrationRun::FinishSunNoise(const CalibrationTick& tick) {
  CalibrationResult r;
  FillScan(r, *peakScan_);
  r.Kind = Procedure::SunNoise;
  r.Utc = tick.Utc;
  r.Scans.push_back(*peakScan_);
  const double n = static_cast<double>(yDb_.size());
  double mean = 0;
  for (double y : yDb_) mean += y;
  mean /= n;
  double var = 0;
  for (double y : yDb_) var += (y - mean) * (y - mean);
  r.YDb = mean;
  r.YSpreadDb = yDb_.size() > 1 ? std::sqrt(var / (n - 1)) : 0;
  r.Cycles = static_cast<int>(yDb_.size());
  const double factor = SourceSizeFactor(r.Beam, diameter_);
  r.SizeCorrectionDb = -10 * std::log10(factor);
  r.FluxJansky = kNaN;
  if (target_.Body == CalibrationSource::Sun) {
    if (const auto flux = NearestFlux(settings_.SolarFlux, settings_.BandMHz)) {
      r.FluxJansky = SourceFluxJansky(CalibrationSource::Sun, settings_.BandMHz, flux->Sfu, diameter_);
      r.FluxFrequencyMHz = flux->FrequencyMHz;
    }
  } else {
    r.FluxJansky = SourceFluxJansky(target_.Body, settings_.BandMHz, 0, diameter_);
  }
  r.GOverTDb = GOverTFromY(r.YDb, r.FluxJansky, settings_.BandMHz, factor);
  const double dish = DishGOverT(settings_.DishDiameter, settings_.BandMHz, kAssumedApertureEfficiency,
                                 settings_.SystemTemperature);
  r.ExpectedYDb =
      std::isfinite(r.FluxJansky) ? YFromGOverT(dish, r.FluxJansky, settings_.BandMHz, factor) : kNaN;
  Finish(std::move(r));
}

void CalibrationRun::FinishModel(const CalibrationTick& tick) {
  CalibrationResult r;
  r.Kind = Procedure::PointingModel;
  r.Utc = tick.Utc;
  r.Scans = scans_;
  r.ScansLeftOut = static_cast<int>(leftOut_.size());
  std::vector<ScanObservation> observations;
  double sum = 0;
  for (const ScanRecord& s : scans_) {
    observations.push_back(
        {s.Source, s.Fit.AzOffset, s.Fit.ElOffset, s.Fit.AzOffsetSigma, s.Fit.ElOffsetSigma});
    sum += s.Fit.AzOffset * s.Fit.AzOffset + s.Fit.ElOffset * s.Fit.ElOffset;
  }
  if (!scans_.empty()) r.RmsBefore = std::sqrt(sum / (2.0 * static_cast<double>(scans_.size())));
  // Every term when the scans separate them, else the ones a path across part of
  // the sky can still tell apart, else the offsets alone.
  const std::vector<std::vector<PointingTerm>> choices = {
      {kAllPointingTerms.begin(), kAllPointingTerms.end()},
      {PointingTerm::AzZero, PointingTerm::ElZero, PointingTerm::TiltNorth, PointingTerm::TiltEast,
       PointingTerm::Sag},
      {PointingTerm::AzZero, PointingTerm::ElZero}};
  for (const auto& terms : choices) {
    r.Model = FitPointingModel(observations, terms);
    r.Terms = terms;
    if (r.Model.Ok) break;
  }
  r.OffsetsOnly = FitPointingModel(observations, {PointingTerm::AzZero, PointingTerm::ElZero});
  if (!r.Model.Ok) {
    std::string why = "the pointing model did not fit: " + r.Model.Error;
    if (!leftOut_.empty()) why += "; left out: " + leftOut_.front();
    return Stop(why);
  }
  // The offset-only fit's offsets as the encoders err, in sky degrees at the last scan's elevation.
  if (!scans_.empty()) {
    const ScanRecord& last = scans_.back();
    r.Where = last.Source;
    r.AzOffset = -r.OffsetsOnly.Terms[0] * CosEl(last.Source.El);
    r.AzSigma = r.OffsetsOnly.Sigmas[0] * CosEl(last.Source.El);
    r.ElOffset = -r.OffsetsOnly.Terms[1];
    r.ElSigma = r.OffsetsOnly.Sigmas[1];
    double wSum = 0, beam = 0;
    for (const ScanRecord& s : scans_) {
      const double w = s.Fit.BeamWidthSigma > 0 ? 1 / (s.Fit.BeamWidthSigma * s.Fit.BeamWidthSigma) : 1;
      wSum += w;
      beam += w * s.Fit.BeamWidth;
    }
    r.Beam = beam / wSum;
    r.BeamSigma = 1 / std::sqrt(wSum);
  }
  Finish(std::move(r));
}

void CalibrationRun::Finish(CalibrationResult result) {
  result.Body = target_.Body;
  result.BandMHz = settings_.BandMHz;
  result.SkippedPoints = skipped_;
  if (!settings_.HistoryFile.empty())
    result.HistoryError = AppendCalibrationHistory(settings_.HistoryFile, result);
  result_ = std::move(result);
  state_ = RunState::Done;
}

}  // namespace zabs::calibration
