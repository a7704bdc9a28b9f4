// SPDX-License-Identifier: GPL-3.0-or-later
// The station core on a rotator whose mechanics the settings give ([Mechanics]: the
// stop, overlap, flip, a horizon mask, keep-out zones): the wrap side
// followed tick by tick and kept between runs, the travel target of each source
// (a whole-track plan for the celestial targets, continuity for streamed and fixed
// ones), and the station in the travel view for the pointing rule and the guards.
// Without the section none of it runs: the straight scale of the readings is what
// the program always used.
#include <cmath>

#include "astro/TrackRow.h"
#include "common/NumberText.h"
#include "settings/WrapSideFile.h"
#include "station/StationCore.h"

namespace zabs {

namespace {

// The plan's step and reach: a sample every two minutes for a day.
constexpr double kPlanStepDays = 2.0 / 1440.0;
constexpr int kPlanSamples = 24 * 30 + 1;
// A plan is made anew while the target is below the mask once it reaches less than
// this far ahead (a target that never sets keeps its plan to the end).
constexpr double kPlanRenewDays = 1.0 / 24.0;
// After a failed write of the side's record, the next try.
constexpr std::int64_t kWrapWriteRetryMicros = 10'000'000;

bool Planned(TargetKind kind) {
  return kind == TargetKind::Moon || kind == TargetKind::Sun || kind == TargetKind::Cassiopeia ||
         kind == TargetKind::Cygnus;
}

std::string Degrees(double value) { return FormatFixed(value, 1) + "\u00B0"; }

std::string UtcClock(double utc) {
  const double day = utc - std::floor(utc);
  auto minutes = static_cast<long long>(std::floor(day * 1440.0 + 0.5));
  if (minutes >= 1440) minutes -= 1440;
  return IntegerText(minutes / 60, 2) + ":" + IntegerText(minutes % 60, 2);
}

}  // namespace

// --- the mechanics -------------------------------------------------------------

void StationCore::ConfigureTravel(const Mechanics& mechanics, bool given) {
  // The side found so far carries over to the new travel when it still lies on it.
  std::optional<WrapRecord> carried;
  if (wrapStarted_ && wrap_.TravelAz()) carried = WrapRecord{*wrap_.TravelAz(), wrap_.Reading()};
  mechanics_ = mechanics;
  travelMode_ = given || !(mechanics == Mechanics{});
  wrap_ = WrapTracker(mechanics);
  if (wrapStarted_) {
    wrap_.Start(wrap_.Reading(), carried);
    if (!carried) wrap_.Start(SkyAzOfReading(state_), std::nullopt);
  }
  branch_.SetMechanics(mechanics);
  ForgetTravelTarget();
  UpdateTravelGuard();
  view_.TravelSide = TravelSideText();
  view_.TravelPlan = TravelPlanText();
}

void StationCore::SetMechanics(const Mechanics& mechanics) {
  ConfigureTravel(mechanics, true);
  Log("Mechanics: travel " + Degrees(mechanics.TravelAzRange().Lo) + " to " +
      Degrees(mechanics.TravelAzRange().Hi) + (mechanics.Flip ? ", over the top" : ""));
  Changed();
  store_.SaveMechanics(mechanics);
}

MechanicsEntryOutcome StationCore::ApplyMechanics(const MechanicsTexts& typed) {
  const MechanicsEntryOutcome outcome = ApplyMechanicsEntry(Mech(), typed);
  if (outcome.Accepted) SetMechanics(outcome.Settings);
  return outcome;
}

std::optional<double> StationCore::TravelAz() const {
  if (!travelMode_ || !wrapStarted_) return std::nullopt;
  return wrap_.TravelAz();
}

bool StationCore::ConfirmWrapSide(double travelAz) {
  if (!travelMode_ || !wrapStarted_) return false;
  if (!wrap_.Confirm(travelAz)) return false;
  Log("Wrap side confirmed by the operator: AZ travel " + Degrees(*wrap_.TravelAz()));
  ForgetTravelTarget();
  UpdateTravelGuard();
  view_.TravelSide = TravelSideText();
  Changed();
  return true;
}

void StationCore::FollowWrap() {
  if (!travelMode_) return;
  // A reading the encoder cannot give says nothing of the side.
  if (guard_.EncoderFault(MotionAxis::Az)) return;
  const double reading = SkyAzOfReading(state_);
  if (!wrapStarted_) {
    WrapSideRead saved;
    if (!wrapPath_.empty()) saved = ReadWrapSide(wrapPath_);
    if (!saved.Problem.empty()) Log(saved.Problem);
    wrap_.Start(reading, saved.Record);
    wrapStarted_ = true;
    const bool given = presetWrapSide_ && wrap_.Confirm(*presetWrapSide_);
    if (given) {
      Log("Wrap side given by the operator: AZ travel " + Degrees(*wrap_.TravelAz()));
    } else if (presetWrapSide_) {
      Log("The wrap side given (" + Degrees(*presetWrapSide_) + ") is not on the travel; it is not taken");
    }
    presetWrapSide_.reset();
    if (given) {
      // Said above.
    } else if (wrap_.State() == WrapState::Known) {
      Log("Wrap side: AZ travel " + Degrees(*wrap_.TravelAz()) +
          (saved.Record && wrap_.RecordDue() == std::nullopt ? " (as recorded)" : ""));
    } else {
      Log("Wrap side unknown: the antenna reads " + Degrees(reading) +
          " in the overlap and moved while the program was off. No automatic move until "
          "an operator confirms the side (Config > Mechanics) or moves it out of the overlap.");
    }
  } else {
    const WrapState before = wrap_.State();
    wrap_.Update(reading);
    if (before == WrapState::Unknown && wrap_.State() == WrapState::Known) {
      Log("Wrap side known again: AZ travel " + Degrees(*wrap_.TravelAz()));
    }
  }
  if (const auto due = wrap_.RecordDue(); due && !wrapPath_.empty()) {
    const std::int64_t now = clock_.SteadyMicros();
    if (now >= wrapWriteRetryAt_) {
      try {
        WriteWrapSide(wrapPath_, *due,
                      static_cast<std::int64_t>(std::floor((CurrentUtc() - 25569.0) * 86400.0)));
        wrap_.Recorded(*due);
        wrapWriteFailReported_ = false;
      } catch (const std::exception& e) {
        wrapWriteRetryAt_ = now + kWrapWriteRetryMicros;
        if (!wrapWriteFailReported_) {
          wrapWriteFailReported_ = true;
          Notice(NoticeKind::Warning, std::string("The wrap side cannot be kept: ") + e.what() +
                                          "\nA restart in the overlap will ask for the side.");
        }
      }
    }
  }
  UpdateTravelGuard();
  view_.TravelSide = TravelSideText();
  // An unwind that is past gives way to the next one (or to none).
  view_.TravelPlan = TravelPlanText();
}

void StationCore::UpdateTravelGuard() {
  if (!travelMode_) {
    guard_.SetTravel(std::nullopt);
    return;
  }
  TravelGuard travel;
  travel.Mech = mechanics_;
  travel.Limits = TravelViewLimits(guard_.Settings().Limits(), mechanics_, state_.ElOffset);
  // Before the first reading nothing is known; nothing automatic moves then anyway.
  travel.SideKnown = wrapStarted_ && wrap_.State() == WrapState::Known;
  guard_.SetTravel(std::move(travel));
}

std::string StationCore::TravelSideText() const {
  if (!travelMode_ || !wrapStarted_) return {};
  if (wrap_.State() == WrapState::Unknown) {
    std::string text = "AZ side unknown:";
    const std::vector<double> c = wrap_.Candidates();
    for (std::size_t i = 0; i < c.size(); ++i) text += (i == 0 ? " " : " or ") + Degrees(c[i]);
    return text;
  }
  const double az = *wrap_.TravelAz();
  const AzRange range = mechanics_.TravelAzRange();
  if (!mechanics_.Ambiguous(wrap_.Reading())) return "AZ travel " + Degrees(az);
  const bool high = az > range.Lo + 360 - 1e-9;
  return "AZ travel " + Degrees(az) + (high ? " (overlap, CW side)" : " (overlap, CCW side)");
}

std::string StationCore::TravelPlanText() const {
  const TrackPlan* plan = branch_.Plan();
  if (!travelMode_ || !plan) return {};
  if (const auto unwind = branch_.NextUnwind(CurrentUtc()))
    return "Unwind at " + UtcClock(unwind->Utc) + " UTC";
  return "No unwind planned";
}

// --- the travel target -----------------------------------------------------------

void StationCore::ForgetTravelTarget() {
  branch_.Forget();
  plannedKind_ = TargetKind::None;
  travelTarget_.reset();
  clientTravel_.reset();
  travelTargetUp_ = true;
  view_.TravelPlan.clear();
}

void StationCore::MakeTravelPlan(double utc, double presentTravelAz) {
  std::vector<TrackSample> track;
  track.reserve(kPlanSamples);
  StationState station = state_;
  station.TargetKind = state_.TargetKind;
  for (int i = 0; i < kPlanSamples; ++i) {
    const double t = utc + i * kPlanStepDays;
    TrackResult r;
    // The figures beyond the direction are not wanted here.
    if (!ComputeTrackTarget(station, astronomy_, t, kPlanStepDays * 86400.0, 0, r)) {
      track.push_back({t, 0, -90});  // a direction the model cannot give counts as down
      continue;
    }
    track.push_back({t, r.Azimuth, r.Elevation});
  }
  const double presentEl = std::clamp(state_.ElActual - state_.ElOffset, 0.0, mechanics_.ElTravelMax());
  TrackPlan plan = PlanTrack(track, {presentTravelAz, presentEl}, branch_.Planner());
  const int unwinds = plan.Unwinds;
  branch_.SetPlan(std::move(track), std::move(plan));
  plannedKind_ = state_.TargetKind;
  const auto next = branch_.NextUnwind(utc);
  Log(std::string("Plan for ") + TargetKindName(state_.TargetKind) + ": " +
      (unwinds == 0
           ? std::string("no unwind in the next 24 hours")
           : IntegerText(unwinds) + " unwind(s), the first at " + UtcClock(next ? next->Utc : utc) + " UTC"));
  view_.TravelPlan = TravelPlanText();
}

TravelPoint StationCore::TravelPark() const {
  const AzRange range = mechanics_.TravelAzRange();
  const double el = state_.ElParkPosition - state_.ElOffset;
  // A park azimuth on the travel is that travel position; another is a sky azimuth,
  // taken on its branch nearest the antenna.
  if (state_.AzParkPosition >= range.Lo && state_.AzParkPosition <= range.Hi)
    return {state_.AzParkPosition, el};
  const std::vector<double> branches = mechanics_.AzBranches(state_.AzParkPosition);
  if (branches.empty()) return {state_.AzParkPosition, el};
  const double present = wrap_.TravelAz().value_or(branches.front());
  double best = branches.front();
  for (double b : branches) {
    if (std::fabs(b - present) < std::fabs(best - present)) best = b;
  }
  return {best, el};
}

std::optional<TravelPoint> StationCore::ClientTravelTarget(double az, double el) const {
  const AzRange client = mechanics_.ClientRange();
  // Over the top the client speaks the travel frame; in the overlap's own part of
  // its range it names the branch.
  if (mechanics_.Flip && el > 90) {
    if (const auto travel = mechanics_.TravelOfClientAz(az)) return TravelPoint{*travel, el};
    return std::nullopt;
  }
  if (az > client.Lo + 360 && az <= client.Hi) {
    if (const auto travel = mechanics_.TravelOfClientAz(az)) return TravelPoint{*travel, el};
  }
  return std::nullopt;
}

std::optional<TravelPoint> StationCore::TravelTargetNow() {
  travelTargetUp_ = true;
  if (!wrapStarted_ || wrap_.State() != WrapState::Known) return std::nullopt;
  const double present = *wrap_.TravelAz();
  const double utc = CurrentUtc();
  const TargetKind kind = state_.TargetKind;
  if (kind == TargetKind::ParkPosition) return TravelPark();
  if (kind == TargetKind::Network && clientTravel_) return clientTravel_;
  // Where to hold the antenna for its beam to look at the target (a pointing model
  // in force moves it by a few tenths).
  const AzEl aim = Frames(state_).Aim({state_.AzTarget, state_.ElTarget});
  const double skyAz = NormalizeSkyAz(aim.Az);
  const double skyEl = aim.El;
  if (Planned(kind)) {
    const bool covered = branch_.PlanCovers(utc);
    const bool renew = covered && !branch_.PlanCovers(utc + kPlanRenewDays) &&
                       !(branch_.Planned(skyAz, skyEl, utc).value_or(PlannedPoint{}).Up);
    if (plannedKind_ != kind || !covered || renew) MakeTravelPlan(utc, present);
    if (const auto planned = branch_.Planned(skyAz, skyEl, utc)) {
      travelTargetUp_ = planned->Up;
      return planned->Travel;
    }
  }
  return branch_.Streamed(skyAz, skyEl, utc, present);
}

StationState StationCore::TravelStation() const {
  double az = SkyAzOfReading(state_);
  if (wrapStarted_) {
    if (const auto known = wrap_.TravelAz()) {
      az = *known;
    } else if (const std::vector<double> c = wrap_.Candidates(); !c.empty()) {
      az = c.front();  // for the keep-out zones, which need only the sky's direction
    }
  }
  const TravelPoint target = travelTarget_.value_or(TravelPoint{az, state_.ElActual - state_.ElOffset});
  return TravelView(state_, az, target);
}

HysteresisPointing::Decision StationCore::TravelDecide() {
  travelTarget_ = TravelTargetNow();
  if (!travelTarget_) {
    pointing_.Reset();
    return {true, 0};  // the guard says why (the side unknown)
  }
  return pointing_.Decide(TravelStation());
}

}  // namespace zabs
