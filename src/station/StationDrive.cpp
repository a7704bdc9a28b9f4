// SPDX-License-Identifier: GPL-3.0-or-later
// The station core's poll tick and drive path: the readings decoded, the rules'
// wanted lines (manual control, park, start tracking, the pointing rule), the
// motion guards, the port. Lines come on only in DriveInTick; everything else may
// only switch lines off (DriveNow). And the network clients' commands, with the
// rule that a watchdog holding the motors refuses them until a client acts.
#include <cmath>

#include "station/StationCore.h"

namespace zabs {

// --- the poll tick -------------------------------------------------------------

void StationCore::TickDone(const PollTick::Outcome& outcome) {
  if (!outcome.Failure.empty()) {
    poll_.ScheduleNext();
    if (tickFailureReported_) return;
    tickFailureReported_ = true;
    Notice(NoticeKind::Error, "The position poll failed: " + outcome.Failure + "\nPolling goes on.");
    return;
  }
  if (!outcome.Lines) return;  // waiting for the next step
  lastLines_ = *outcome.Lines;
  const DecodeResult shown = DecodeEncoders(state_, *outcome.Lines, work_);
  if (shown.AzText) view_.AntennaAz = *shown.AzText;
  if (shown.ElText) view_.AntennaEl = *shown.ElText;
  if (const double el = ElevationReading(state_.ElActual, state_.ElOffset); el != state_.ElActual) {
    state_.ElActual = el;
    view_.AntennaEl = PositionText(false, el);
  }
  // An axis whose encoder gives words no encoder could is not driven until it reads
  // again; the guard says so on the status line.
  if (shown.AzFault && !guard_.EncoderFault(MotionAxis::Az)) Log("AZ encoder gives impossible readings");
  if (shown.ElFault && !guard_.EncoderFault(MotionAxis::El)) Log("EL encoder gives impossible readings");
  guard_.SetEncoderFault(MotionAxis::Az, shown.AzFault);
  guard_.SetEncoderFault(MotionAxis::El, shown.ElFault);
  FollowWrap();
  CalibrationTickStep();
  // The guards judge every tick's readings, tracking or not: a held button on a
  // jammed axis stops.
  DriveInTick();
  antennaRead_ = true;
  poll_.ScheduleNext();
  Changed();
  // A device failure after start is said once, after the tick has finished.
  const std::string failure = port_.Bus().TakeFailure();
  if (!failure.empty()) Notice(NoticeKind::Warning, failure);
  for (StationListener* l : listeners_) l->PollTickDone();
}

// --- the drive path ---------------------------------------------------------------

DriveSource StationCore::PointingSource() const {
  return state_.TargetKind == TargetKind::ParkPosition ? DriveSource::Park : DriveSource::Tracking;
}

void StationCore::DriveInTick() {
  if (shutDown_) return;
  DriveSource source = DriveSource::Manual;
  if (state_.TrackingActive) {
    source = PointingSource();
    FollowTargetNow();
    const HysteresisPointing::Decision d = travelMode_ ? TravelDecide() : pointing_.Decide(state_);
    want_ = HysteresisPointing::Want(d);
    if (!d.Pointed || (travelMode_ && !travelTargetUp_)) {
      view_.Status = kStatusBelowHorizon;
    } else if (travelMode_ && view_.Status == kStatusBelowHorizon) {
      view_.Status = TrackingStatus();  // risen: the plan follows it now
    }
  } else if (travelMode_) {
    travelTarget_.reset();
  }
  // While WSJT-X is heard its transmit cycle says when tracking moves.
  guard_.SetMoveWindow(cycle_.Allows(CurrentUtc(), clock_.SteadyMicros()));
  // On a rotator with mechanics the guards judge the travel position.
  const GuardResult g = guard_.Apply(want_.Word, travelMode_ ? TravelStation() : state_, source,
                                     clock_.SteadyMicros(), CurrentUtc());
  port_.WriteData(static_cast<std::uint8_t>(g.Word & 0xFF));
  ShowGuard(g);
  // While tracking the buttons show the lines the port has, which the guards may
  // have held back.
  if (state_.TrackingActive) want_.Bold = IndicatorsFor(guard_.Output());
  view_.Bold = want_.Bold;
}

void StationCore::DriveNow() {
  if (shutDown_) return;
  const std::uint16_t before = guard_.Output();
  const std::uint16_t now = guard_.TakeAway(want_.Word, clock_.SteadyMicros());
  if (now != before) port_.WriteData(static_cast<std::uint8_t>(now & 0xFF));
}

void StationCore::PointNow() {
  if (travelMode_) {
    want_ = HysteresisPointing::Want(TravelDecide());
  } else if (state_.ElTarget > kElevationLimit) {
    want_ = HysteresisPointing::Want(pointing_.Decide(state_));
  } else {
    want_ = {};
  }
  DriveNow();
  view_.Bold = want_.Bold;
}

void StationCore::ShowGuard(const GuardResult& g) {
  if (g.Action == GuardAction::AtLimit) {
    limitAxis_ = g.Axis;
    const double reading = g.Axis == MotionAxis::Az
                               ? (travelMode_ ? TravelStation().AzActual : state_.AzActual)
                               : state_.ElActual;
    const TravelLimits limits = guard_.LimitsInForce();
    const double high = g.Axis == MotionAxis::Az ? limits.AzMax : limits.ElMax;
    const double low = g.Axis == MotionAxis::Az ? limits.AzMin : limits.ElMin;
    limitHigh_ = std::fabs(reading - high) <= std::fabs(reading - low);
  }
  if (g.JustLatched) {
    networkStopSeen_ = false;
    StopCalibration("the watchdog stopped the motors");
    if (state_.TrackingActive) {
      // The watchdog ends tracking; the target labels keep the target.
      state_.TrackingActive = false;
      trackWhenUp_ = false;
      want_ = {};
    }
  }
  if (!g.Status.empty()) {
    view_.Status = g.Status;
    guardShown_ = g.Action;
  } else if (guardShown_ != GuardAction::None && !guard_.Latched()) {
    // A hold that has ended (the quiet seconds are over, a limit left behind).
    if (state_.TrackingActive) view_.Status = TrackingStatus();
    guardShown_ = GuardAction::None;
  }
}

void StationCore::ReleaseLatch(const std::string& by) {
  guard_.Release();
  networkStopSeen_ = false;
  guardShown_ = GuardAction::None;
  Log("Watchdog released by " + by);
}

void StationCore::LinesWereSwitchedOff() {
  guard_.LinesWentOff(clock_.SteadyMicros());
  if (!shutDown_) port_.WriteData(0);
}

// --- manual control --------------------------------------------------------------

void StationCore::ButtonDown(Direction button) {
  // A new press is the operator acting: a watchdog that stopped the motors is released.
  if (manual_.ButtonDown(want_, button, state_.TrackingActive) && guard_.Latched()) {
    ReleaseLatch("a direction button");
  }
  DriveNow();
  view_.Bold = want_.Bold;
  Changed();
}

void StationCore::ButtonUp(Direction button) {
  manual_.ButtonUp(want_, button, state_.TrackingActive);
  DriveNow();
  view_.Bold = want_.Bold;
  Changed();
}

void StationCore::KeyDown(int key, bool shift, bool ctrl) {
  if (manual_.KeyDown(want_, key, shift, ctrl) && guard_.Latched()) ReleaseLatch("a direction key");
  DriveNow();
  view_.Bold = want_.Bold;
  Changed();
}

void StationCore::KeyUp(int key, bool shift, bool ctrl) {
  manual_.KeyUp(want_, key, shift, ctrl);
  DriveNow();
  view_.Bold = want_.Bold;
  Changed();
}

void StationCore::ReleaseManualLines() {
  if (state_.TrackingActive) return;
  manual_.AzFastKeyHeld = manual_.ElFastKeyHeld = false;
  want_ = {};
  DriveNow();
  view_.Bold = want_.Bold;
  Changed();
}

// --- the emergency stop and the port test ------------------------------------------

void StationCore::EmergencyStop() {
  if (shutDown_) return;
  const bool stopped = state_.TrackingActive || trackWhenUp_ || want_.Word != 0 || guard_.Output() != 0;
  StopCalibration("emergency stop");
  StopTracking();
  manual_.AzFastKeyHeld = manual_.ElFastKeyHeld = false;
  portTestLine_ = 0;
  want_ = {};
  DriveNow();
  view_.Bold = want_.Bold;
  if (!stopped) return;
  Log("Emergency stop: every motor line off");
  Changed();
}

void StationCore::PortTestLineDown(std::uint16_t line) {
  const bool oneLine = line != 0 && (line & DriveBit::All) == line && (line & (line - 1)) == 0;
  if (shutDown_ || !oneLine) return;
  StopTracking();
  manual_.AzFastKeyHeld = manual_.ElFastKeyHeld = false;
  constexpr std::uint16_t kDirections =
      DriveBit::AzRight | DriveBit::AzLeft | DriveBit::ElDown | DriveBit::ElUp;
  // A new press of a direction line is the operator acting, as a direction button.
  if (portTestLine_ != line && (line & kDirections) != 0 && guard_.Latched()) ReleaseLatch("the port test");
  portTestLine_ = line;
  want_ = {line, IndicatorsFor(line)};
  DriveNow();  // any other line goes off now; this one comes on in the tick
  view_.Bold = want_.Bold;
  Changed();
}

void StationCore::PortTestLineUp(std::uint16_t line) {
  if (line == 0 || line != portTestLine_) return;
  portTestLine_ = 0;
  if (state_.TrackingActive) return;  // tracking has taken the lines over since
  want_ = {};
  DriveNow();
  view_.Bold = want_.Bold;
  Changed();
}

// --- the motion guards' settings -------------------------------------------------

void StationCore::SetMotion(const MotionSettings& settings) {
  guard_.Configure(settings);
  UpdateTravelGuard();
  pointing_.SetHysteresis(settings.HysteresisDegrees);
  config_.MotionChanged(settings);
  Changed();
  store_.SaveMotion(settings);
}

MotionEntryOutcome StationCore::ApplyMotion(const MotionTexts& typed) {
  const MotionEntryOutcome outcome = ApplyMotionEntry(Motion(), typed);
  if (outcome.Accepted) SetMotion(outcome.Settings);
  return outcome;
}

// --- network clients ---------------------------------------------------------

bool StationCore::NetworkRefusedByLatch(const char* command) {
  if (!guard_.Latched()) return false;
  if (!networkStopSeen_) return true;
  ReleaseLatch(std::string("a network client (S, then ") + command + ")");
  return false;
}

int StationCore::NetworkTarget(double az, double el) {
  if (NetworkRefusedByLatch("P")) return -RotErr::Io;
  // Nothing automatic moves while nobody knows which way the antenna is wound.
  if (travelMode_ && (!wrapStarted_ || wrap_.State() != WrapState::Known)) return -RotErr::Io;
  if (!(state_.TargetKind == TargetKind::Network && state_.TrackingActive)) {
    TakeOver(TargetCommand::Network, 0);
  }
  if (travelMode_) {
    // A client's azimuth in any frame it may use; the branch is the travel's choice
    // unless the client named one (the overlap's own part of its range, or over the
    // top).
    clientTravel_ = ClientTravelTarget(az, el);
    if (clientTravel_) {
      const TravelPoint sky = mechanics_.SkyOf(clientTravel_->Az, clientTravel_->El);
      az = sky.Az;
      el = sky.El;
    } else {
      az = NormalizeSkyAz(az);
    }
  }
  state_.AzTarget = az;
  state_.ElTarget = el;
  view_.Target.Name = std::string("Object = ") + TargetKindName(state_.TargetKind);
  view_.Target.Az = TargetAzText(az);
  view_.Target.El = TargetElText(el);
  view_.Target.AboveHorizon = el > 0;
  if (!state_.TrackingActive) {
    state_.TrackingActive = true;
    view_.Status = TrackingStatus();
  }
  // The motor lines follow in the next poll tick, never here: a client sending
  // targets as fast as it can would otherwise switch relays (and reverse motors)
  // thousands of times a second.
  Changed();
  return RotErr::Ok;
}

int StationCore::NetworkPark() {
  if (NetworkRefusedByLatch("K")) return -RotErr::Io;
  if (travelMode_) {
    if (!wrapStarted_ || wrap_.State() != WrapState::Known) return -RotErr::Io;
    const TravelPoint park = TravelPark();
    if (!guard_.LimitsInForce().Contains(AzEl{park.Az, park.El + state_.ElOffset})) return -RotErr::Inval;
  } else if (!guard_.Settings().Limits().Contains(AzEl{state_.AzParkPosition, state_.ElParkPosition})) {
    return -RotErr::Inval;  // the park position lies beyond the soft limits: nothing would move
  }
  ParkAntenna();
  return RotErr::Ok;
}

int StationCore::NetworkStop() {
  if (guard_.Latched()) networkStopSeen_ = true;
  StopTracking();
  ReleaseManualLines();
  return RotErr::Ok;
}

int StationCore::NetworkMove(Direction direction, bool fast) {
  if (NetworkRefusedByLatch("M")) return -RotErr::Io;
  StopTracking();
  const bool az = direction == Direction::AzLeft || direction == Direction::AzRight;
  std::uint16_t word = 0;
  switch (direction) {
    case Direction::AzLeft: word = DriveBit::AzLeft; break;
    case Direction::AzRight: word = DriveBit::AzRight; break;
    case Direction::ElUp: word = DriveBit::ElUp; break;
    case Direction::ElDown: word = DriveBit::ElDown; break;
  }
  if (fast) word = static_cast<std::uint16_t>(word | (az ? DriveBit::AzFast : DriveBit::ElFast));
  want_ = {word, IndicatorsFor(word)};
  DriveNow();  // lines of another move go off now; the new ones come on in the tick
  view_.Bold = want_.Bold;
  Changed();
  return RotErr::Ok;
}

void StationCore::NetworkEndMove() {
  if (state_.TrackingActive) return;
  Log("A moving client has gone: the move ends");
  ReleaseManualLines();
}

int StationCore::NetworkReset() {
  StopTracking();
  ReleaseManualLines();
  if (guard_.Latched()) ReleaseLatch("a network client (R)");
  return RotErr::Ok;
}

RotatorPosition StationCore::NetworkPosition() const {
  if (travelMode_) {
    // The travel position in the client's frame (Hamlib's rotators answer so: 420 on
    // the overlap side of a 450 degree rotator, up to 180 over the top).
    // Where the beam looks, with a pointing model in force.
    const StationState travel = TravelStation();
    const TravelPoint beam =
        BeamOnTravel(state_, mechanics_, {travel.AzActual, travel.ElActual - travel.ElOffset});
    return {mechanics_.ClientAz(beam.Az), beam.El};
  }
  const AzEl sky = AntennaInSkyFrame(state_);
  return {sky.Az, sky.El};
}

TravelLimits StationCore::NetworkLimits() const {
  if (travelMode_) {
    const AzRange client = mechanics_.ClientRange();
    const TravelLimits travel = guard_.LimitsInForce();
    return {client.Lo, client.Hi, travel.ElMin - state_.ElOffset, travel.ElMax - state_.ElOffset};
  }
  return Frames(state_).ToSky(guard_.Settings().Limits());
}

std::uint32_t StationCore::NetworkStatus() const {
  std::uint32_t flags = StatusFromDriveWord(guard_.Output());
  if (travelMode_ && wrapStarted_) {
    // In the overlap: the side the antenna is on, clockwise (right) or
    // counter-clockwise (left); both while the side is not known.
    if (wrap_.State() == WrapState::Unknown) {
      flags |= RotStatus::OverlapLeft | RotStatus::OverlapRight;
    } else if (mechanics_.Ambiguous(wrap_.Reading())) {
      const bool high = *wrap_.TravelAz() > mechanics_.TravelAzRange().Lo + 360 - 1e-9;
      flags |= high ? RotStatus::OverlapRight : RotStatus::OverlapLeft;
    }
  }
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

}  // namespace zabs
