// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/StationCore.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "astro/AstroMath.h"
#include "astro/Ephemeris.h"
#include "common/NumberText.h"
#include "settings/AstronomySection.h"
#include "settings/MotionSection.h"
#include "settings/IniFile.h"
#include "settings/Settings.h"

namespace zabs {

namespace {

constexpr int kPollIntervalMs = 200;
constexpr int kClockIntervalMs = 1000;

const char* ObjectName(TargetKind kind) {
  switch (kind) {
    case TargetKind::Sun: return "Sun";
    case TargetKind::Cassiopeia: return "Cassiopeia";
    case TargetKind::Cygnus: return "Cygnus";
    default: return nullptr;
  }
}

std::uint16_t ObjectMark(TargetKind kind) {
  switch (kind) {
    case TargetKind::Sun: return Mark::Sun;
    case TargetKind::Cassiopeia: return Mark::Cassiopeia;
    case TargetKind::Cygnus: return Mark::Cygnus;
    default: return 0;
  }
}

TargetCommand ObjectCommand(TargetKind kind) {
  switch (kind) {
    case TargetKind::Cassiopeia: return TargetCommand::Cassiopeia;
    case TargetKind::Cygnus: return TargetCommand::Cygnus;
    default: return TargetCommand::Sun;
  }
}

}  // namespace

StationCore::StationCore(const StationSetup& setup)
    : clock_(*setup.Time),
      timers_(*setup.Timers),
      settingsPath_(setup.SettingsPath),
      writesSettings_(setup.WritesSettings),
      waits_(setup.Waits),
      port_(*setup.Bus, *setup.Time),
      manual_(state_, ind_, [this] { WriteDrive(DriveSource::Manual); }),
      link_(setup.MakeConversation ? setup.MakeConversation() : MakeTrackerConversation()) {
  // The stored values of the port component, in this order: all motor lines and
  // the group select of LPT1 are off before anything else happens.
  port_.SelectPort(1);
  port_.Pause = false;
  port_.WriteData(0);
  port_.WriteControl(0);
  state_.AzPulsesPer360 = 360;
  state_.ElPulsesPer360 = 360;
}

StationCore::~StationCore() { port_.WriteData(0); }

void StationCore::AddListener(StationListener* listener) { listeners_.push_back(listener); }

void StationCore::RemoveListener(StationListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void StationCore::Start() {
  ReadSettings();
  timers_.Start(StationTimer::PollTick, kPollIntervalMs, false);
  timers_.Start(StationTimer::Clock, kClockIntervalMs, true);
  Changed();
}

void StationCore::ReadSettings() {
  if (writesSettings_) {
    // Temporary files of saves that were killed half-way go first.
    const StaleFileCleanup cleanup = RemoveStaleTemporaryFiles(settingsPath_);
    if (!cleanup.Problems.empty()) {
      std::string text;
      for (const std::string& problem : cleanup.Problems) text += (text.empty() ? "" : "\n") + problem;
      Notice(NoticeKind::Warning, text);
    }
  }
  const IniFile file = IniFile::Load(settingsPath_);
  const StationLoadResult loaded = LoadStationSettings(file, state_);
  if (loaded.LptChosen) {
    view_.Port = state_.LptPort;
    port_.SelectPort(state_.LptPort);
  }
  view_.Interval = state_.TrackInterval;
  view_.NetworkControl = LoadNetworkSettings(file).Enabled;
  const AstronomyLoad astronomy = LoadAstronomySettings(file);
  astronomy_ = astronomy.Settings;
  view_.PreciseAstronomy = astronomy_.Model == AstronomyModel::Precise;
  const EmeLoad eme = LoadEmeSettings(file);
  eme_ = eme.Settings;
  const SkyViewLoad sky = LoadSkyViewGeometry(file);
  skyPlace_ = sky.Geometry;
  const MotionLoad motion = LoadMotionSettings(file);
  guard_.Configure(motion.Settings);
  pointing_.SetHysteresis(motion.Settings.HysteresisDegrees);
  if (!loaded.ReadProblem.empty()) Notice(NoticeKind::Warning, loaded.ReadProblem);
  if (!loaded.Problems.empty()) {
    // One message for them all: a file written with decimal commas has eight.
    std::string text;
    for (const std::string& problem : loaded.Problems) text += (text.empty() ? "" : "\n") + problem;
    Notice(NoticeKind::Warning, text);
  }
  for (const std::string& problem : astronomy.Problems) Notice(NoticeKind::Warning, problem);
  for (const std::string& problem : motion.Problems) Notice(NoticeKind::Warning, problem);
  for (const std::string& problem : eme.Problems) Notice(NoticeKind::Warning, problem);
  for (const std::string& problem : sky.Problems) Notice(NoticeKind::Warning, problem);
}

// --- timers ------------------------------------------------------------------

void StationCore::OnTimer(StationTimer timer) {
  if (shutDown_) return;
  switch (timer) {
    case StationTimer::PollTick: BeginPollTick(); break;
    case StationTimer::PollStep: {
      // A timer may come a little early; the encoders' settling time may not.
      const std::int64_t early = stepDueMicros_ - clock_.SteadyMicros();
      if (early > 0) {
        timers_.Start(StationTimer::PollStep, static_cast<int>((early + 999) / 1000), false);
        return;
      }
      ContinuePollTick();
      break;
    }
    case StationTimer::Clock: ClockTick(); break;
    case StationTimer::TrackingTable: TableTimer(); break;
    case StationTimer::TrackerPoll: TrackerPoll(); break;
    case StationTimer::Count: break;
  }
}

bool StationCore::IdleRead() {
  if (shutDown_ || tickRunning_) return true;
  return port_.IdleRead();
}

void StationCore::RunPollTick() {
  const PollWaits waits = waits_;
  waits_ = PollWaits::Clock;
  BeginPollTick();
  waits_ = waits;
}

void StationCore::BeginPollTick() {
  timers_.Stop(StationTimer::PollTick);
  timers_.Stop(StationTimer::PollStep);
  tickRunning_ = true;
  cycle_.Begin();
  ContinuePollTick();
}

void StationCore::ContinuePollTick() {
  try {
    // The word on the port is re-sent as it stands at each step: a key pressed
    // between two steps is not taken back by the cycle.
    while (const std::optional<int> wait = cycle_.Next(port_, guard_.Output())) {
      if (waits_ == PollWaits::Clock) {
        clock_.SleepMs(*wait);
        continue;
      }
      stepDueMicros_ = clock_.SteadyMicros() + static_cast<std::int64_t>(*wait) * 1000;
      timers_.Start(StationTimer::PollStep, *wait, false);
      return;
    }
    FinishPollTick();
  } catch (const std::exception& e) {
    AbandonPollTick(e.what());
  } catch (...) {
    AbandonPollTick("unknown error");
  }
}

void StationCore::FinishPollTick() {
  const DecodeResult shown = DecodeEncoders(state_, cycle_.Lines(), work_);
  if (shown.AzText) view_.AntennaAz = *shown.AzText;
  if (shown.ElText) view_.AntennaEl = *shown.ElText;
  if (state_.TrackingActive) {
    Point();
  } else {
    // The guards judge every tick's readings: a held button on a jammed axis stops.
    WriteDrive(DriveSource::Manual);
  }
  tickRunning_ = false;
  antennaRead_ = true;
  timers_.Start(StationTimer::PollTick, kPollIntervalMs, false);
  Changed();
  // A device failure after start is said once, after the tick has finished.
  const std::string failure = port_.Bus().TakeFailure();
  if (!failure.empty()) Notice(NoticeKind::Warning, failure);
  for (StationListener* l : listeners_) l->PollTickDone();
}

void StationCore::AbandonPollTick(const std::string& what) {
  tickRunning_ = false;
  timers_.Stop(StationTimer::PollStep);
  timers_.Start(StationTimer::PollTick, kPollIntervalMs, false);
  if (tickFailureReported_) return;
  tickFailureReported_ = true;
  Notice(NoticeKind::Error, "The position poll failed: " + what + "\nPolling goes on.");
}

void StationCore::ClockTick() {
  view_.ClockUtc = CurrentUtc();
  view_.Commands = CommandStatesAfterClockTick(view_.Commands, view_.Target.Shown(), state_.TrackingActive);
  Changed();
}

double StationCore::CurrentUtc() const { return clock_.LocalNow() + clock_.UtcOffsetDays(); }

// --- the sky view ------------------------------------------------------------

SkyViewInput StationCore::SkyInput() const {
  SkyViewInput in;
  in.Station = state_;
  in.Astronomy = astronomy_;
  in.Eme = eme_;
  const MotionSettings& m = guard_.Settings();
  const MotionSettings none;
  if (m.AzMin != none.AzMin || m.AzMax != none.AzMax || m.ElMin != none.ElMin || m.ElMax != none.ElMax) {
    in.Limits = AntennaLimits{m.AzMin, m.AzMax, m.ElMin, m.ElMax};
  }
  in.AntennaKnown = antennaRead_;
  in.TargetShown = view_.Target.Shown();
  return in;
}

void StationCore::SaveSkyViewPlace(const SkyViewGeometry& geometry) {
  skyPlace_ = geometry;
  if (writesSettings_) SaveSkyViewGeometry(settingsPath_, geometry);
}

bool StationCore::ApplyDxLocator(std::string_view typed) {
  const DxLocatorOutcome outcome = AcceptDxLocatorEntry(typed);
  if (!outcome.Accepted) return false;
  eme_.DxLocator = outcome.Locator;
  Changed();
  if (writesSettings_) SaveEmeSettings(settingsPath_, eme_);
  return true;
}

// --- the pointing step and the drive word -------------------------------------

void StationCore::Point() {
  const DriveSource source = PointingSource();
  if (!pointing_.Step(state_, ind_, [this, source] { WriteDrive(source); })) {
    view_.Status = kStatusBelowHorizon;
  }
  // The buttons show the lines the port has, which the guards may have held back.
  if (state_.TrackingActive) ind_ = IndicatorsFor(guard_.Output());
  view_.Bold = ind_;
}

DriveSource StationCore::PointingSource() const {
  return state_.TargetKind == TargetKind::ParkPosition ? DriveSource::Park : DriveSource::Tracking;
}

void StationCore::WriteDrive(DriveSource source) {
  // After the shut-down no handler may switch a line on again, whatever calls it.
  if (shutDown_) {
    state_.DriveWord = 0;
    port_.WriteData(0);
    return;
  }
  const GuardResult g = guard_.Apply(state_, source, clock_.SteadyMicros(), CurrentUtc());
  // Written when it differs from what the port has, and whenever the rules write (a
  // tick without tracking only lets the guards judge).
  port_.WriteData(static_cast<std::uint8_t>(g.Word & 0xFF));
  if (g.Action == GuardAction::AtLimit) {
    limitAxis_ = g.Axis;
    const double reading = g.Axis == MotionAxis::Az ? state_.AzActual : state_.ElActual;
    const double high = g.Axis == MotionAxis::Az ? guard_.Settings().AzMax : guard_.Settings().ElMax;
    const double low = g.Axis == MotionAxis::Az ? guard_.Settings().AzMin : guard_.Settings().ElMin;
    limitHigh_ = std::fabs(reading - high) <= std::fabs(reading - low);
  }
  if (g.JustLatched && state_.TrackingActive) {
    // The watchdog ends tracking; the target labels keep the target.
    state_.TrackingActive = false;
    state_.DriveWord = 0;
    ind_ = Indicators{};
    view_.Bold = ind_;
  }
  if (!g.Status.empty()) {
    view_.Status = g.Status;
    guardShown_ = g.Action;
  } else if (guardShown_ != GuardAction::None && !guard_.Latched()) {
    // A hold that has ended (the quiet seconds are over, a limit left behind).
    if (state_.TrackingActive) view_.Status = kStatusTracking;
    guardShown_ = GuardAction::None;
  }
}

// --- target sources ----------------------------------------------------------

void StationCore::TakeOver(TargetCommand command, std::uint16_t ownMark) {
  const TakeOverRule& rule = TakeOverRuleFor(command);
  trackWhenUp_ = false;
  if (rule.StopsTracking) StopTracking();
  view_.Marks = static_cast<std::uint16_t>(view_.Marks & ~rule.ClearsMarks);
  switch (rule.Tracker) {
    case TrackerEffect::Keep: break;
    case TrackerEffect::StopLinkIfRunning:
      if (timers_.IsActive(StationTimer::TrackerPoll)) StopTrackerLink();
      break;
    case TrackerEffect::Halt: timers_.Stop(StationTimer::TrackerPoll); break;
    case TrackerEffect::Start:
      // The first poll comes one period later. While the link runs, choosing it again
      // keeps its rhythm: restarting on every click would postpone the poll.
      if (!timers_.IsActive(StationTimer::TrackerPoll)) {
        timers_.Start(StationTimer::TrackerPoll, kWinOrbitPollIntervalMs, true);
      }
      break;
  }
  view_.Marks = static_cast<std::uint16_t>(view_.Marks | ownMark);
  if (rule.Kind) state_.TargetKind = *rule.Kind;
  switch (rule.Labels) {
    case LabelEffect::Keep: break;
    case LabelEffect::ObjectText: view_.Target.Name = rule.ObjectText; break;
    case LabelEffect::AnglesCleared:
      view_.Target.Name = rule.ObjectText;
      view_.Target.Az = kAzPlaceholder;
      view_.Target.El = kElPlaceholder;
      break;
    case LabelEffect::Placeholders:
      view_.Target.Name = kObjectPlaceholder;
      view_.Target.Az = kAzPlaceholder;
      view_.Target.El = kElPlaceholder;
      break;
  }
  if (rule.Table == TableEffect::Stop) timers_.Stop(StationTimer::TrackingTable);
  if (rule.Window == TableWindowEffect::Close) Request(WindowRequest::CloseTrackingTable);
  if (rule.Table == TableEffect::StartAnew) {
    view_.TableCaption = TableCaption();
    Request(WindowRequest::ShowTrackingTableAnew);
    StartTable();
  }
}

void StationCore::ChooseMoon(std::uint16_t band) {
  state_.MoonBand = band;
  TakeOver(TargetCommand::Moon, MoonBandMark(band));
  Request(WindowRequest::FocusDirectionButtons);
  Changed();
}

void StationCore::ChooseObject(TargetKind kind) {
  if (!ObjectName(kind)) return;
  TakeOver(ObjectCommand(kind), ObjectMark(kind));
  Changed();
}

void StationCore::ChooseFixedPoint() {
  TakeOver(TargetCommand::FixedPoint, Mark::FixedPoint);
  Request(WindowRequest::ShowFixedPointWindow);
  Changed();
}

void StationCore::GoToFixedPoint(const std::string& name) {
  if (!fixedPoint_.CanGo()) return;
  const Horizontal h = FixedPointDirection(fixedPoint_.Longitude(), fixedPoint_.Latitude(),
                                           state_.QthLongitude, state_.QthLatitude);
  view_.Target.AboveHorizon = h.Elevation > 0;
  view_.Target.Name = "Object = " + name;
  view_.Target.Az = TargetLabelText(true, h.Azimuth, 2);
  view_.Target.El = TargetLabelText(false, h.Elevation, 2);
  Request(WindowRequest::HideFixedPointWindow);
  state_.AzTarget = h.Azimuth;
  state_.ElTarget = h.Elevation;
  Changed();
}

void StationCore::ChooseWinOrbit() {
  TakeOver(TargetCommand::WinOrbit, 0);
  Changed();
}

void StationCore::ParkAntenna() {
  TakeOver(TargetCommand::Park, 0);
  // Parking is the user acting: a stopped watchdog is released.
  guard_.Clear();
  pointing_.Reset();
  ParkDrive(state_, ind_, [this] { WriteDrive(DriveSource::Park); });
  view_.Target.Az = TargetAzText(state_.AzTarget);
  view_.Target.El = TargetElText(state_.ElTarget);
  view_.Status = kStatusParking;
  view_.Bold = ind_;
  Changed();
}

void StationCore::StopCalculation() {
  TakeOver(TargetCommand::StopCalc, 0);
  Changed();
}

void StationCore::NetworkTarget(double az, double el) {
  if (!(state_.TargetKind == TargetKind::Network && state_.TrackingActive)) {
    TakeOver(TargetCommand::Network, 0);
  }
  state_.AzTarget = az;
  state_.ElTarget = el;
  view_.Target.Name = std::string("Object = ") + TargetKindName(state_.TargetKind);
  view_.Target.Az = TargetAzText(az);
  view_.Target.El = TargetElText(el);
  view_.Target.AboveHorizon = el > 0;
  if (!state_.TrackingActive) {
    state_.TrackingActive = true;
    view_.Status = kStatusTracking;
  }
  // The motor lines follow in the next poll tick's pointing step, never here: a
  // client sending targets as fast as it can would otherwise switch relays (and
  // reverse motors) thousands of times a second.
  Changed();
}

RotatorPosition StationCore::NetworkPosition() const {
  return {state_.AzActual - state_.AzOffset, state_.ElActual - state_.ElOffset};
}

void StationCore::StartTracking() {
  // Starting is the user acting: a stopped watchdog is released.
  guard_.Clear();
  pointing_.Reset();
  guardShown_ = GuardAction::None;
  state_.TrackingActive = state_.ElTarget >= 0;
  if (!state_.TrackingActive) {
    // A target below the horizon is refused, and the command says so from now on.
    view_.Commands.StartTrackingText = "StartTracking";
    view_.Status = kStatusNotTracking;
    state_.DriveWord = 0;
    WriteDrive(DriveSource::Manual);
    ind_ = Indicators{};
    view_.Bold = ind_;
    Changed();
    return;
  }
  // Without a target shown the pointing step takes over from the next poll tick.
  if (view_.Target.Shown()) {
    view_.Status = kStatusTracking;
    StartTrackingDrive(state_, ind_, [this, source = PointingSource()] { WriteDrive(source); });
    view_.Bold = ind_;
  }
  Changed();
}

void StationCore::StopTracking() {
  trackWhenUp_ = false;
  if (!state_.TrackingActive) return;
  state_.TrackingActive = false;
  view_.Status = kStatusNotTracking;
  state_.DriveWord = 0;
  WriteDrive(DriveSource::Manual);
  ind_ = Indicators{};
  view_.Bold = ind_;
  Changed();
}

void StationCore::TrackWhenUp(TargetKind target, std::uint16_t band) {
  if (target == TargetKind::Moon) {
    ChooseMoon(band);
  } else {
    ChooseObject(target);
  }
  trackWhenUp_ = true;
  if (state_.ElTarget >= 0 && view_.Target.Shown()) {
    StartTracking();
  } else {
    Log("Waiting for the target to rise");
  }
}

void StationCore::ChooseInterval(std::uint16_t seconds) {
  state_.TrackInterval = seconds;
  view_.Interval = seconds;
  Changed();
}

// --- the tracking table ------------------------------------------------------

std::string StationCore::TableCaption() const {
  std::string caption;
  if (state_.TargetKind == TargetKind::Moon) {
    caption = " Moon tracking data:   " + IntegerText(state_.MoonBand) + "MHz";
  } else {
    caption = std::string(" ") + ObjectName(state_.TargetKind) + " tracking data:";
  }
  if (astronomy_.Model == AstronomyModel::Precise) caption += " (precise)";
  return caption;
}

void StationCore::ShowTargetAngles(int decimals) {
  view_.Target.Az = TargetLabelText(true, table_.Last().Azimuth, decimals);
  view_.Target.El = TargetLabelText(false, table_.Last().Elevation, decimals);
}

void StationCore::StartTable() {
  const bool computed = table_.Start(state_, astronomy_, TableTargetOf(view_.Marks), CurrentUtc());
  view_.TableRows = table_.Rows();
  // An interval of 0 (only the settings file can give it) recalculates once a second.
  const int seconds = std::max<int>(1, state_.TrackInterval);
  timers_.Start(StationTimer::TrackingTable, seconds * 1000, true);
  if (!computed) return;  // no target marked: the target stays as it was
  state_.AzTarget = table_.Last().Azimuth;
  state_.ElTarget = table_.Last().Elevation;
  view_.Target.AboveHorizon = table_.Last().Elevation > 0;
  ShowTargetAngles(1);
}

void StationCore::TableTimer() {
  if (!table_.Next(state_, astronomy_, TableTargetOf(view_.Marks), CurrentUtc())) return;
  view_.TableRows = table_.Rows();
  state_.AzTarget = table_.Last().Azimuth;
  state_.ElTarget = table_.Last().Elevation;
  if (table_.Last().Elevation > 0) {
    view_.Target.AboveHorizon = true;
    if (state_.TrackingActive) Point();
  } else {
    // A target below the horizon is shown but not pointed at.
    view_.Target.AboveHorizon = false;
  }
  ShowTargetAngles(1);
  if (trackWhenUp_ && !state_.TrackingActive && state_.ElTarget >= 0) {
    StartTracking();
  }
  Changed();
}

// --- the satellite tracker -----------------------------------------------------

void StationCore::TrackerPoll() {
  const WinOrbitPoll poll = link_.Poll(state_);
  view_.Status = poll.Status;
  if (poll.TargetName) view_.Target.Name = *poll.TargetName;
  if (poll.TargetAz) view_.Target.Az = *poll.TargetAz;
  if (poll.TargetEl) view_.Target.El = *poll.TargetEl;
  if (poll.Colour) view_.Target.AboveHorizon = *poll.Colour == LabelColour::Navy;
  if (poll.PointingDue) Point();
  Changed();
}

void StationCore::StopTrackerLink() {
  timers_.Stop(StationTimer::TrackerPoll);
  link_.Stop();
  view_.Status = kWinOrbitNotConnected;
}

// --- Config menu ---------------------------------------------------------------

void StationCore::ChoosePort(int lpt) {
  const int n = lpt == 2 ? 2 : 1;
  view_.Port = n;
  port_.SelectPort(n);
  state_.LptPort = n;
  if (configTableOpen_) view_.ConfigPort = IntegerText(n);
  Changed();
}

void StationCore::OpenConfigMenu() { cfgSnapshot_ = TakeCfgSnapshot(state_); }

void StationCore::SetConfigTableOpen(bool open) {
  configTableOpen_ = open;
  if (!open) return;
  view_.ConfigPort = CfgPortText(view_.Port == 1, view_.Port == 2, view_.ConfigPort);
  const auto texts = CfgValueTexts(cfgSnapshot_);
  std::copy(texts.begin(), texts.end(), view_.ConfigValues.begin());
  view_.ConfigMotion = MotionTableTexts(Motion());
  Changed();
}

std::string StationCore::PromptDefault(NumericPrompt which) const { return PromptDefaultText(which, state_); }

PromptOutcome StationCore::ApplyPrompt(NumericPrompt which, std::string_view typed) {
  const PromptOutcome outcome = ApplyPromptEntry(which, typed, state_, cfgSnapshot_);
  if (outcome.Accepted && configTableOpen_) {
    view_.ConfigValues[static_cast<std::size_t>(NumericPromptFor(which).TableRow)] = outcome.LabelText;
    Changed();
  }
  return outcome;
}

LocatorOutcome StationCore::ApplyLocator(std::string_view typed) {
  const LocatorOutcome outcome = ApplyLocatorEntry(typed, locatorText_, state_);
  // Only the texts of an open table window; its copies wait for the next opening
  // of the Config menu.
  if (outcome.Accepted && configTableOpen_) {
    view_.ConfigValues[static_cast<std::size_t>(CfgRow::QthLatitude)] = outcome.LatitudeLabelText;
    view_.ConfigValues[static_cast<std::size_t>(CfgRow::QthLongitude)] = outcome.LongitudeLabelText;
    Changed();
  }
  return outcome;
}

EncoderDialogFill StationCore::EncoderFill(EncoderAxis axis) const { return FillEncoderDialog(axis, state_); }

bool StationCore::ApplyEncoder(std::string_view groupCaption, const EncoderDialogValues& values) {
  return ApplyEncoderDialog(groupCaption, values, state_);
}

// --- File menu, network control ------------------------------------------------

void StationCore::SaveSettings() {
  if (!writesSettings_) return;
  // The port as the menu shows it.
  state_.LptPort = view_.Port;
  SaveStationSettings(settingsPath_, state_);
  for (StationListener* l : listeners_) l->SettingsSaved();
}

NetworkSettings StationCore::Network() const { return LoadNetworkSettings(settingsPath_); }

void StationCore::SetNetworkControl(bool on) {
  view_.NetworkControl = on;
  Changed();
  if (writesSettings_) SaveNetworkEnabled(settingsPath_, on);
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
  if (writesSettings_) SaveAstronomyModel(settingsPath_, model);
}

void StationCore::SetMotion(const MotionSettings& settings) {
  guard_.Configure(settings);
  pointing_.SetHysteresis(settings.HysteresisDegrees);
  if (configTableOpen_) view_.ConfigMotion = MotionTableTexts(settings);
  Changed();
  if (writesSettings_) SaveMotionSettings(settingsPath_, settings);
}

MotionEntryOutcome StationCore::ApplyMotion(const MotionTexts& typed) {
  const MotionEntryOutcome outcome = ApplyMotionEntry(Motion(), typed);
  if (outcome.Accepted) SetMotion(outcome.Settings);
  return outcome;
}

std::uint32_t StationCore::NetworkStatus() const {
  std::uint32_t flags = StatusFromDriveWord(guard_.Output());
  if (guard_.Latched()) {
    flags |= guard_.LatchAxis() == MotionAxis::Az ? (RotStatus::LimitLeft | RotStatus::LimitRight)
                                                  : (RotStatus::LimitUp | RotStatus::LimitDown);
  } else if (guardShown_ == GuardAction::AtLimit) {
    if (limitAxis_ == MotionAxis::Az) {
      flags |= limitHigh_ ? RotStatus::LimitRight : RotStatus::LimitLeft;
    } else {
      flags |= limitHigh_ ? RotStatus::LimitUp : RotStatus::LimitDown;
    }
  }
  return flags;
}

bool StationCore::NetworkTargetAllowed(double az, double el) const {
  return TargetWithinLimits(guard_.Settings(), az, el, state_.AzOffset, state_.ElOffset);
}

void StationCore::ReportNetworkProblem(const std::string& text) {
  view_.Status = text;
  Changed();
}

// --- manual control --------------------------------------------------------------

void StationCore::ButtonDown(Direction button) {
  manual_.ButtonDown(button);
  view_.Bold = ind_;
  Changed();
}

void StationCore::ButtonUp(Direction button) {
  manual_.ButtonUp(button);
  view_.Bold = ind_;
  Changed();
}

void StationCore::KeyDown(int key, bool shift, bool ctrl) {
  manual_.KeyDown(key, shift, ctrl);
  view_.Bold = ind_;
  Changed();
}

void StationCore::KeyUp(int key, bool shift, bool ctrl) {
  manual_.KeyUp(key, shift, ctrl);
  view_.Bold = ind_;
  Changed();
}

void StationCore::ReleaseManualLines() {
  if (state_.TrackingActive) return;
  manual_.AzFastKeyHeld = manual_.ElFastKeyHeld = false;
  const bool anyLine = state_.DriveWord != 0 || !(ind_ == Indicators{});
  ind_ = Indicators{};
  view_.Bold = ind_;
  if (anyLine) {
    state_.DriveWord = 0;
    WriteDrive(DriveSource::Manual);
  }
  Changed();
}

// --- the end -----------------------------------------------------------------------

void StationCore::ShutDown() {
  if (shutDown_) return;
  shutDown_ = true;
  // First nothing may switch a motor line on again: every timer that could run a
  // pointing step or a poll (while a report box is open the event loop goes on),
  // every target source and tracking itself stop.
  for (std::size_t i = 0; i < kStationTimerCount; ++i) timers_.Stop(static_cast<StationTimer>(i));
  tickRunning_ = false;
  link_.Stop();
  state_.TrackingActive = false;
  // Then every line off, and the group select.
  state_.DriveWord = 0;
  manual_.AzFastKeyHeld = manual_.ElFastKeyHeld = false;
  ind_ = Indicators{};
  view_.Bold = ind_;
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
  state_.DriveWord = 0;
  port_.WriteData(0);
  port_.WriteControl(0);
  if (!writesSettings_) return {};
  try {
    state_.LptPort = view_.Port;
    SaveStationSettings(settingsPath_, state_);
  } catch (const std::exception& e) {
    try {
      return FailureMessage(e);
    } catch (...) {
      return "the settings could not be saved";
    }
  } catch (...) {
    return "the settings could not be saved";
  }
  return {};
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

// --- the network server's rotator ------------------------------------------------

int NetworkRotator::SetPosition(double az, double el) {
  if (core_.MotionLatched()) return -RotErr::Io;
  if (!core_.NetworkTargetAllowed(az, el)) return -RotErr::Inval;
  core_.NetworkTarget(az, el);
  return RotErr::Ok;
}

int NetworkRotator::Stop() {
  core_.StopTracking();
  return RotErr::Ok;
}

int NetworkRotator::Park() {
  core_.ParkAntenna();
  return RotErr::Ok;
}

std::uint32_t NetworkRotator::Status() { return core_.NetworkStatus(); }

}  // namespace zabs
