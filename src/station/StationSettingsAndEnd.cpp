// SPDX-License-Identifier: GPL-3.0-or-later
// The station core's start, settings and end: the listeners, the settings read at
// start and saved by the commands that change them, the Config menu's commands, the
// sky view's input, the shut-down.
#include <algorithm>

#include "station/StationCore.h"
#include "sky/SkyTravel.h"
#include "common/NumberText.h"
#include "station/AzElNow.h"
#include "station/StationReport.h"

#include "motion/PointingTolerance.h"

namespace zabs {

void StationCore::AddListener(StationListener* listener) { listeners_.push_back(listener); }

void StationCore::RemoveListener(StationListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void StationCore::Start() {
  ReadSettings();
  poll_.ScheduleNext();
  timers_.Start(StationTimer::Clock, kClockIntervalMs, true);
  Changed();
}

void StationCore::ReadSettings() {
  const StationSettingsLoad load = store_.Load(state_);
  if (load.LptChosen) {
    view_.Port = state_.LptPort;
    port_.SelectPort(state_.LptPort);
  }
  view_.Interval = state_.TrackInterval;
  view_.NetworkControl = load.NetworkControl;
  astronomy_ = load.Astronomy;
  // The JPL model is the precise one with the Moon and the Sun from a JPL file.
  view_.PreciseAstronomy = astronomy_.Model != AstronomyModel::Classic;
  eme_ = load.Eme;
  skyPlace_ = load.SkyPlace;
  trackingColumns_ = load.TrackingColumns;
  guard_.Configure(load.Motion);
  pointing_.SetHysteresis(load.Motion.HysteresisDegrees);
  ConfigureTravel(load.Mechanics, load.MechanicsGiven);
  // The WSJT-X move rule and azel.dat (the link's own problems are told when it
  // starts).
  const wsjtx::LinkSettings link = wsjtx::LoadLinkSettings(store_.Path()).Settings;
  cycle_.SetRule(link.Move);
  azelPath_ = link.AzElFile;
  for (const std::string& problem : load.Problems) Notice(NoticeKind::Warning, problem);
}

// --- the sky view ------------------------------------------------------------

SkyViewInput StationCore::SkyInput() const {
  SkyViewInput in;
  in.Station = state_;
  in.Astronomy = astronomy_;
  in.Eme = eme_;
  const TravelLimits limits = guard_.Settings().Limits();
  if (limits != MotionSettings{}.Limits()) {
    in.Limits = AntennaLimits{limits.AzMin, limits.AzMax, limits.ElMin, limits.ElMax};
  }
  in.AntennaKnown = antennaRead_;
  if (travelMode_) {
    SkyTravelView travel;
    travel.Mech = mechanics_;
    travel.TravelAz = TravelAz();
    travel.Reading = wrap_.Reading();
    if (!travel.TravelAz) travel.Candidates = wrap_.Candidates();
    travel.SideText = view_.TravelSide;
    travel.PlanText = view_.TravelPlan;
    if (const TrackPlan* plan = branch_.Plan())
      FillPlannedTrack(travel, branch_.Track(), *plan, CurrentUtc());
    in.Travel = std::move(travel);
  }
  in.TargetShown = view_.Target.Shown();
  return in;
}

void StationCore::SaveSkyViewPlace(const SkyViewGeometry& geometry) {
  skyPlace_ = geometry;
  store_.SaveSkyPlace(geometry);
}

bool StationCore::ApplyDxLocator(std::string_view typed) {
  const DxLocatorOutcome outcome = AcceptDxLocatorEntry(typed);
  if (!outcome.Accepted) return false;
  eme_.DxLocator = outcome.Locator;
  Changed();
  store_.SaveEme(eme_);
  return true;
}

void StationCore::HearWsjtx(const wsjtx::Status& status) {
  const wsjtx::FollowStep step =
      wsjtx_.Heard(status, LocatorOfPlace(state_.QthLatitude, state_.QthLongitude));
  const std::int64_t now = clock_.SteadyMicros();
  cycle_.Heard(status, now);
  if (cycle_.InForce(now) && (!cycleToldInForce_ || cycleToldPeriod_ != cycle_.PeriodSeconds())) {
    cycleToldInForce_ = true;
    cycleToldPeriod_ = cycle_.PeriodSeconds();
    Log("WSJT-X: tracking moves by the rule " + wsjtx::MoveRuleText(cycle_.Rule()) + " (" +
        IntegerText(cycle_.PeriodSeconds()) + " s periods); the Moon moves up to " +
        FormatFixed(wsjtx::MoveRuleLagDegrees(cycle_.Rule(), cycle_.PeriodSeconds()), 2) +
        "\u00B0 while tracking waits");
  }
  // Tracking's lines go off the moment WSJT-X stops transmitting, not a tick later.
  if (state_.TrackingActive && cycle_.Allows(CurrentUtc(), now) == std::optional<bool>(false)) {
    want_ = {};
    DriveNow();
    view_.Bold = want_.Bold;
  }
  for (const std::string& line : step.LogLines) Log(line);
  if (step.Notice) Notice(NoticeKind::Warning, *step.Notice);
  if (step.OutsideDialHz) {
    Notice(NoticeKind::Warning, wsjtx::OutsideDialNotice(*step.OutsideDialHz, state_.MoonBand));
  }
  if (step.DxLocator && *step.DxLocator != eme_.DxLocator) {
    eme_.DxLocator = *step.DxLocator;
    Changed();
  }
  // The band WSJT-X's dial lies in becomes the Moon's band for the figures while the
  // Moon is the target (tracking goes on; the next row has the new Doppler).
  if (step.Band && *step.Band != state_.MoonBand && state_.TargetKind == TargetKind::Moon) {
    if (std::find(kMoonBands.begin(), kMoonBands.end(), *step.Band) != kMoonBands.end()) {
      state_.MoonBand = *step.Band;
      if ((view_.Marks & Mark::MoonBands) != 0) {
        view_.Marks = static_cast<std::uint16_t>((view_.Marks & ~Mark::MoonBands) | MoonBandMark(*step.Band));
      }
      view_.TableCaption = TableCaption();
      Log("WSJT-X: the Moon's figures follow to " + IntegerText(*step.Band) + " MHz");
      Changed();
    } else {
      Log("WSJT-X: the Moon's figures have no " + IntegerText(*step.Band) + " MHz band; they keep " +
          IntegerText(state_.MoonBand) + " MHz");
    }
  }
}

wsjtx::LinkSettings StationCore::WsjtxLink() {
  const wsjtx::LinkLoad load = wsjtx::LoadLinkSettings(store_.Path());
  for (const std::string& problem : load.Problems) Log(problem);
  return load.Settings;
}

void StationCore::SaveWsjtxLink(bool on) { store_.SaveWsjtxListen(on); }

void StationCore::SetWsjtxMoveRule(const wsjtx::MoveRule& rule) {
  if (!(rule == cycle_.Rule())) {
    cycle_.SetRule(rule);
    cycleToldInForce_ = false;  // the next Status says how tracking moves now
    Log("WSJT-X: the move rule is now " + wsjtx::MoveRuleText(rule));
    Changed();
  }
  store_.SaveWsjtxMoveRule(rule);
}

void StationCore::HearWsjtxAlive() { cycle_.Alive(clock_.SteadyMicros()); }

void StationCore::WriteAzEl() {
  if (azelPath_.empty()) return;
  const double utc = CurrentUtc();
  const auto values = AzElValuesAt(state_, astronomy_, eme_, utc,
                                   cycle_.InForce(clock_.SteadyMicros()) && cycle_.Transmitting());
  if (!values) return;
  if (const auto failure = wsjtx::WriteAzElFile(azelPath_, *values)) {
    if (!azelFailReported_) Notice(NoticeKind::Warning, *failure + "\nazel.dat is tried again each second.");
    azelFailReported_ = true;
  } else {
    azelFailReported_ = false;
  }
}

// --- network control -------------------------------------------------------

void StationCore::SetNetworkControl(bool on) {
  view_.NetworkControl = on;
  Changed();
  store_.SaveNetworkControl(on);
}

void StationCore::ReportNetworkProblem(const std::string& text) {
  view_.Status = text;
  Changed();
}

// --- Config menu ---------------------------------------------------------------

void StationCore::SetConfigTableOpen(bool open) {
  config_.SetTableOpen(open, Motion());
  if (open) Changed();
}

PromptOutcome StationCore::ApplyPrompt(NumericPrompt which, std::string_view typed) {
  const PromptOutcome outcome = config_.ApplyPrompt(which, typed);
  if (!outcome.Accepted) return outcome;
  // A new offset or station: the plan is made anew from the next tick.
  if (travelMode_) {
    ForgetTravelTarget();
    UpdateTravelGuard();
  }
  const std::string status = view_.Status;
  RefreshTrackingStatus();
  if (config_.TableOpen() || view_.Status != status) Changed();
  if (!outcome.Note.empty()) Notice(NoticeKind::Warning, outcome.Note);
  return outcome;
}

bool StationCore::ApplyEncoder(std::string_view groupCaption, const EncoderDialogValues& values) {
  if (!config_.ApplyEncoder(groupCaption, values)) return false;
  const std::string status = view_.Status;
  RefreshTrackingStatus();
  if (view_.Status != status) Changed();
  return true;
}

std::string StationCore::TrackingStatus() const {
  const std::string tolerance = ToleranceStatusText(EffectiveTolerances(state_));
  return tolerance.empty() ? std::string(kStatusTracking) : tolerance;
}

void StationCore::RefreshTrackingStatus() {
  // Only the tracking text itself: a guard's or the horizon's text stays.
  if (!state_.TrackingActive || guardShown_ != GuardAction::None) return;
  if (view_.Status == kStatusTracking || view_.Status.find(kToleranceStatusMark) != std::string::npos) {
    view_.Status = TrackingStatus();
  }
}

LocatorOutcome StationCore::ApplyLocator(std::string_view typed) {
  const LocatorOutcome outcome = config_.ApplyLocator(typed);
  if (outcome.Accepted && travelMode_) ForgetTravelTarget();  // the plan is made anew
  if (outcome.Accepted && config_.TableOpen()) Changed();
  return outcome;
}

void StationCore::SaveSettings() {
  if (!store_.Writes()) return;
  // The port as the menu shows it.
  state_.LptPort = view_.Port;
  store_.SaveStation(state_);
  for (StationListener* l : listeners_) l->SettingsSaved();
}

void StationCore::SetPreciseAstronomy(bool on) {
  const AstronomyModel model = on ? AstronomyModel::Precise : AstronomyModel::Classic;
  const bool switched = astronomy_.Model != model;
  astronomy_.Model = model;
  view_.PreciseAstronomy = on;
  if (switched && timers_.IsActive(StationTimer::TrackingTable)) {
    view_.TableCaption = TableCaption();
    StartTable();
  }
  Changed();
  store_.SaveAstronomyModel(model);
}

// --- the end -----------------------------------------------------------------------

void StationCore::ShutDown() {
  if (shutDown_) return;
  shutDown_ = true;
  // First nothing may switch a motor line on again: every timer that could run a
  // poll tick (while a report box is open the event loop goes on), every target
  // source and tracking itself stop.
  for (std::size_t i = 0; i < kStationTimerCount; ++i) timers_.Stop(static_cast<StationTimer>(i));
  poll_.Halt();
  link_.Stop();
  state_.TrackingActive = false;
  // Then every line off, and the group select.
  want_ = {};
  manual_.AzFastKeyHeld = manual_.ElFastKeyHeld = false;
  view_.Bold = want_.Bold;
  guard_.LinesWentOff(clock_.SteadyMicros());
  port_.WriteData(0);
  port_.WriteControl(0);
  Request(WindowRequest::CloseTrackingTable);
  Request(WindowRequest::CloseConfigTable);
  Changed();
  // Last the settings; a failure is the caller's to report.
  SaveSettings();
}

std::string StationCore::AbruptShutDown() noexcept {
  if (shutDown_) return {};
  shutDown_ = true;
  state_.TrackingActive = false;
  port_.WriteData(0);
  port_.WriteControl(0);
  state_.LptPort = view_.Port;
  return store_.SaveStationNoThrow(state_);
}

std::uint8_t StationCore::ReadBackDataRegister() { return port_.Bus().PortIn(port_.PortBase()); }

// --- telling the listeners -----------------------------------------------------------

void StationCore::Changed() {
  if (state_.TargetKind != loggedKind_) {
    loggedKind_ = state_.TargetKind;
    Log(std::string("Target: ") + (loggedKind_ == TargetKind::None ? "none" : TargetKindName(loggedKind_)));
  }
  if (state_.TrackingActive != loggedTracking_) {
    loggedTracking_ = state_.TrackingActive;
    Log(loggedTracking_ ? "Tracking on" : "Tracking off");
  }
  if (view_.Status != loggedStatus_) {
    loggedStatus_ = view_.Status;
    Log(loggedStatus_);
  }
  for (StationListener* l : listeners_) l->ViewChanged();
}

void StationCore::Request(WindowRequest request) {
  for (StationListener* l : listeners_) l->WindowRequested(request);
}

void StationCore::Notice(NoticeKind kind, const std::string& text) {
  Log(text);
  for (StationListener* l : listeners_) l->Notice(kind, text);
}

void StationCore::Log(const std::string& text) {
  for (StationListener* l : listeners_) l->Log(text);
}

}  // namespace zabs
