// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The station core: the station's run-time state and policy without any window.
// It owns the station record, the parallel port, the poll tick, manual control,
// the pointing rule, the motion guards, the target session (which source is in
// force, the check marks, the enabled commands, the status line), the tracking
// table and the satellite tracker link, and derives everything the windows show
// (View()). The window program and the headless station both drive one of these;
// tests drive it on a manual clock with manual timers.
//
// The drive path: the rules (manual control, park, start tracking, the pointing
// rule) say which lines they want; the motion guards decide what of it may reach
// the port; the core writes that. Lines come on only in the poll tick, after the
// guards, whatever the source; between ticks a command can only switch lines off.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "astro/AstronomySettings.h"
#include "astro/EmeFigures.h"
#include "common/Clock.h"
#include "link/WinOrbitLink.h"
#include "motion/HysteresisPointing.h"
#include "motion/MotionGuard.h"
#include "motion/TravelPointing.h"
#include "calibration/CalibrationRun.h"
#include "net/RotctlProtocol.h"
#include "port/ParallelPort.h"
#include "rotor/Decoding.h"
#include "rotor/DriveControl.h"
#include "rotor/Frames.h"
#include "rotor/StationState.h"
#include "rotor/WrapSide.h"
#include "settings/NetworkSettings.h"
#include "sky/SkyViewModel.h"
#include "station/ConfigCommands.h"
#include "station/FixedPointEntry.h"
#include "wsjtx/WsjtxFollow.h"
#include "station/MechanicsEntry.h"
#include "station/MotionEntry.h"
#include "station/PollTick.h"
#include "station/StationSettingsStore.h"
#include "station/StationView.h"
#include "station/Timers.h"
#include "station/TrackingTable.h"

namespace zabs {

struct StationSetup {
  PortBus* Bus = nullptr;
  Clock* Time = nullptr;
  TimerService* Timers = nullptr;
  // The settings file.
  std::string SettingsPath;
  // False for the headless station: it never rewrites the settings file.
  bool WritesSettings = true;
  PollWaits Waits = PollWaits::Timers;
  // The file the azimuth's wrap side is kept in between runs (rotor/WrapSide.h);
  // empty: none is kept, so that every start in the overlap asks the operator.
  std::string WrapSidePath;
  // Makes the satellite tracker conversation; empty gives the platform's own.
  std::function<std::unique_ptr<TrackerConversation>()> MakeConversation;
};

class StationCore {
 public:
  explicit StationCore(const StationSetup& setup);
  // Whatever ended the program, no motor line stays on.
  ~StationCore();
  StationCore(const StationCore&) = delete;
  StationCore& operator=(const StationCore&) = delete;

  // Reads the settings (start-up warnings go to the listeners) and starts the poll
  // tick and the clock. Call once, after the listeners are added.
  void Start();

  void AddListener(StationListener* listener);
  void RemoveListener(StationListener* listener);

  const StationView& View() const { return view_; }
  const StationState& State() const { return state_; }
  // For what follows the station's settings from outside (the simulated rotator's
  // encoders).
  const StationState* StateForFollowers() const { return &state_; }
  const AstronomySettings& Astronomy() const { return astronomy_; }
  // The word on the data register: the motor lines the guards let through.
  std::uint16_t DriveOutput() const { return guard_.Output(); }

  // --- timers and the idle poll ---
  void OnTimer(StationTimer timer);
  // The idle poll's status read: nothing while a tick is in its steps or after the
  // shut-down. Returns the port's "done" answer (true: rest until woken).
  bool IdleRead();
  // The whole poll tick now, its waits on the clock (tests, benchmarks).
  void RunPollTick();

  // --- the target session (Track menu, tool bar, fixed point) ---
  void ChooseMoon(std::uint16_t band);
  void ChooseObject(TargetKind kind);  // Sun, Cassiopeia or Cygnus
  void ChooseFixedPoint();
  void ChooseWinOrbit();
  void ParkAntenna();
  void StopCalculation();
  // The operator's "Start tracking": also releases a watchdog that stopped the
  // motors (tracking had ended with it).
  void StartTracking();
  void StopTracking();
  // For a station without anyone at the window: chooses the celestial target (the
  // Moon on `band`, the Sun or a radio source) and starts tracking as soon as it is
  // above the horizon, at this row or a later one, instead of refusing once. Any
  // other choice of target, or stopping, ends the waiting. A stopped watchdog is
  // never released by it.
  void TrackWhenUp(TargetKind target, std::uint16_t band);
  void ChooseInterval(std::uint16_t seconds);
  FixedPointEntry& FixedPoint() { return fixedPoint_; }
  void GoToFixedPoint(const std::string& name);

  // --- network clients (the rotctld server's rotator), sky's frame ---
  // Where the antenna looks: the encoder reading less the offsets.
  RotatorPosition NetworkPosition() const;
  // The soft limits as a client sees them.
  TravelLimits NetworkLimits() const;
  // A client's target: the first one (or the first after tracking stopped) takes
  // over as the satellite tracker command does; every one is stored and shown, and
  // tracking is on. The motor lines change in the next poll tick only. While the
  // watchdog has stopped the motors the target, the park and a move are refused
  // (-RotErr::Io) until a client has said "S" (then the next command releases it)
  // or "R".
  int NetworkTarget(double az, double el);
  int NetworkPark();
  int NetworkStop();
  // Manual lines from a client ("M"): a direction held (fast or not) until "S", a
  // new command or a limit.
  int NetworkMove(Direction direction, bool fast);
  // The client that asked for the move has gone: its lines go off (unless
  // tracking has taken over since).
  void NetworkEndMove();
  // Hamlib's reset: stops and releases a stopped watchdog.
  int NetworkReset();
  // The rotctld status flags of the motor lines as the port has them, and of an axis
  // the guards hold: a latched axis counts as at both its limits, an axis at a soft
  // limit as at that limit.
  std::uint32_t NetworkStatus() const;
  // The network server's address, port and idle time as the settings file has them.
  NetworkSettings Network() const { return store_.Network(); }
  // The check mark of "Network control (rotctld)", saved at once (may throw
  // IniWriteError; the mark is set anyway).
  void SetNetworkControl(bool on);
  // A problem of the network server (a port in use), for the status line.
  void ReportNetworkProblem(const std::string& text);

  // --- manual control ---
  void ButtonDown(Direction button);
  void ButtonUp(Direction button);
  void KeyDown(int key, bool shift, bool ctrl);
  void KeyUp(int key, bool shift, bool ctrl);
  // Switches off every line manual control holds (a key or button whose release
  // cannot reach the direction buttons any more); nothing while tracking.
  void ReleaseManualLines();

  // --- the emergency stop (Esc, or Space, in any window) ---
  // Stops tracking, parking, a target waited for and manual drive (buttons, keys,
  // a network client's move, a port test line) at once: every line the rules want
  // goes off now through the guard's way down. Nothing comes on again until an
  // operator acts anew. Said in the log when something was stopped.
  void EmergencyStop();

  // --- the port test (one motor line at a time) ---
  // The line `line` (one DriveBit) wanted while its button is held: tracking and
  // parking stop and any other wanted line goes off now; the line itself comes on
  // in the next poll tick if the guards let it (a new press of a direction line
  // releases a stopped watchdog, as a direction button does). Anything but a single
  // motor line is ignored.
  void PortTestLineDown(std::uint16_t line);
  // Its button released: the line goes off now (nothing when it is not the held one).
  void PortTestLineUp(std::uint16_t line);
  // The port test's held line (0: none).
  std::uint16_t PortTestLine() const { return portTestLine_; }
  // The encoder lines the last complete poll tick read (all 0 before the first).
  const EncoderLines& LastLines() const { return lastLines_; }

  // --- the motion guards ---
  const MotionSettings& Motion() const { return guard_.Settings(); }
  // New guard settings (the Motion dialog): taken at once and saved as the settings
  // file's [Motion] section (may throw IniWriteError; they are taken anyway).
  void SetMotion(const MotionSettings& settings);
  // The Motion dialog's OK: all typed values taken (SetMotion) or, when one is not
  // acceptable, none.
  MotionEntryOutcome ApplyMotion(const MotionTexts& typed);
  // The watchdog has stopped the motors; nothing moves until an operator acts.
  bool MotionLatched() const { return guard_.Latched(); }
  // Something outside the core switched every line off (the program was suspended
  // and resumed): the next tick decides afresh from all lines off.
  void LinesWereSwitchedOff();

  // --- the rotator's mechanics (StationTravel.cpp) ---
  // The stop, overlap, flip, horizon mask and keep-out zones ([Mechanics]). Without
  // the section the program points on the straight 0..360 scale of the readings,
  // as it always did; with it on the travel position (TravelMode).
  const Mechanics& Mech() const { return mechanics_; }
  bool TravelMode() const { return travelMode_; }
  // New mechanics: taken at once (the plan is made anew, the wrap side followed on;
  // the program points on the travel from now on) and saved as [Mechanics] (may
  // throw IniWriteError; they are taken anyway).
  void SetMechanics(const Mechanics& mechanics);
  // The Mechanics dialog's OK: all typed values taken (SetMechanics) or, when one is
  // not acceptable, none.
  MechanicsEntryOutcome ApplyMechanics(const MechanicsTexts& typed);
  // The sky azimuth the wrap side was last judged at (the reading less its offset).
  double WrapReading() const { return wrap_.Reading(); }
  // The wrap side: Known, or Unknown after a start in the overlap with the antenna
  // moved while the program was off (no automatic move then).
  WrapState WrapSideState() const { return wrap_.State(); }
  // The antenna's travel azimuth; none on the straight scale or while the side is
  // unknown.
  std::optional<double> TravelAz() const;
  // The travel azimuths the antenna may stand at for the present reading.
  std::vector<double> WrapCandidates() const { return wrap_.Candidates(); }
  // The operator's word on the side: the branch of the present reading nearest
  // `travelAz`. False when the travel has no such branch.
  bool ConfirmWrapSide(double travelAz);
  // The operator's word on the side given before the first reading (the headless
  // station's --wrap-side): taken at the first reading, over the record.
  void PresetWrapSide(double travelAz) { presetWrapSide_ = travelAz; }
  // The whole-track plan of the present target, if it has one.
  const TrackPlan* TravelPlan() const { return branch_.Plan(); }
  PlannerMechanics TravelPlanner() const { return branch_.Planner(); }
  const std::vector<TrackSample>& TravelTrack() const { return branch_.Track(); }
  // The travel position the antenna is sent to now (while tracking or parking).
  const std::optional<TravelPoint>& TravelTarget() const { return travelTarget_; }

  // --- calibration runs (StationCalibration.cpp) ---
  // Starts a procedure on a source with the [Calibration] section's input and dish;
  // its points are pointed at through the pointing rule and every guard. Empty when
  // it runs, otherwise why not. Listeners hear CalibrationEnded when it ends.
  // `modelScans` above 0 takes the place of [Calibration] ModelScans.
  std::string StartCalibration(calibration::Procedure procedure, calibration::CalibrationSource source,
                               int modelScans = 0);
  // Ends a run now, its lines off (nothing without one).
  void StopCalibration(const std::string& reason);
  bool CalibrationRunning() const { return calibration_ != nullptr; }
  // The run going on (its scan so far) or how the last ended, and the results of
  // this session.
  calibration::CalibrationProgress CalibrationNow() const;
  // The pointing model in force (every term 0: none; rotor/Frames.h applies it).
  const calibration::PointingError& PointingModel() const { return state_.Pointing; }
  // Puts `model` in force and keeps it in the settings file (every term 0: none).
  // Empty when done; otherwise why not, and nothing changed.
  std::string ApplyPointingModel(const calibration::PointingError& model);
  // The settings file the next run reads its [Calibration] section from (the dish
  // and the band a window words its findings with).
  const std::string& SettingsFile() const { return store_.Path(); }

  // --- the Config menu ---
  void ChoosePort(int lpt) {
    config_.ChoosePort(lpt);
    Changed();
  }
  void OpenConfigMenu() { config_.OpenConfigMenu(); }
  void SetConfigTableOpen(bool open);
  std::string PromptDefault(NumericPrompt which) const { return config_.PromptDefault(which); }
  // A tolerance below half a step of its axis's encoder is taken, and a warning
  // notice says that pointing uses half a step (PromptOutcome::Note).
  PromptOutcome ApplyPrompt(NumericPrompt which, std::string_view typed);
  const std::string& LocatorText() const { return config_.LocatorText(); }
  LocatorOutcome ApplyLocator(std::string_view typed);
  EncoderDialogFill EncoderFill(EncoderAxis axis) const { return config_.EncoderFill(axis); }
  bool ApplyEncoder(std::string_view groupCaption, const EncoderDialogValues& values);
  // Why "apply" refuses these values (they do not fit the axis's encoder word).
  std::string EncoderProblem(std::string_view groupCaption, const EncoderDialogValues& values) const {
    return config_.EncoderProblem(groupCaption, values);
  }
  // "Precise astronomy" on (the ERFA model) or off (the classic one), saved at once
  // as [Astronomy] Model (may throw IniWriteError; the model is switched anyway). A
  // running tracking table starts anew, so that no row is compared with a row of
  // the other model.
  void SetPreciseAstronomy(bool on);
  // Writes the station's settings; throws IniWriteError when the file cannot be
  // written (nothing happens for a core that does not write settings).
  void SaveSettings();

  // --- the sky view ---
  // What the sky view shows now: the station record, the model, the DX station, the
  // soft limits when any is set, whether the encoders have been read and whether a
  // target is shown.
  SkyViewInput SkyInput() const;
  // UTC now, days since 1899-12-30.
  double CurrentUtc() const;
  // The sky view window's place and size as the settings file had them at start or
  // as last saved.
  const SkyViewGeometry& SkyViewPlace() const { return skyPlace_; }
  // Keeps the sky view window's place and size and saves it as [Sky View] (may
  // throw IniWriteError; it is kept anyway).
  void SaveSkyViewPlace(const SkyViewGeometry& geometry);
  // The DX station of the Moon's day ([EME]).
  const EmeSettings& Eme() const { return eme_; }

  // --- the tracking data window ---
  // The EME columns the window shows after its fixed ones, in the order of
  // kEmeColumns, as [Tracking Data] Columns had them at start or as last set.
  const std::vector<EmeColumn>& TrackingColumns() const { return trackingColumns_; }
  // Takes the columns (put in the order of kEmeColumns, each once) and saves them as
  // [Tracking Data] Columns (may throw IniWriteError; they are taken anyway).
  void SetTrackingColumns(const std::vector<EmeColumn>& columns);
  // The DX locator prompt's entry: taken and saved when AcceptDxLocatorEntry accepts
  // it (the save may throw IniWriteError; it is taken anyway); false when refused.
  bool ApplyDxLocator(std::string_view typed);
  // A Status message WSJT-X sent: its DX grid becomes the DX station for this run
  // (not saved: the operator's own choice in the settings stays), and each change
  // of DX station, band and mode is logged; WSJT-X's own grid, when it is not this
  // station's, is told (never taken).
  void HearWsjtx(const wsjtx::Status& status);
  // Any other message of WSJT-X (a Heartbeat): it is still there, so its move rule
  // stays in force.
  void HearWsjtxAlive();
  // The move rule in force while WSJT-X is heard ([WSJT-X] MoveRule).
  const wsjtx::TransmitCycle& WsjtxCycle() const { return cycle_; }
  // The [WSJT-X] section as the settings file has it now (its problems logged).
  wsjtx::LinkSettings WsjtxLink();
  // The window program's "WSJT-X link" choice, saved as [WSJT-X] Listen (may throw
  // IniWriteError).
  void SaveWsjtxLink(bool on);
  // The window program's choice of the move rule: in force at once and saved as
  // [WSJT-X] MoveRule (the save may throw IniWriteError; the rule is taken anyway).
  void SetWsjtxMoveRule(const wsjtx::MoveRule& rule);

  // --- the end ---
  // The shut-down, once: stops every timer, target source and tracking, switches
  // every line off, asks the windows to close and saves the settings (which may
  // throw IniWriteError; the lines are off by then).
  void ShutDown();
  bool IsShutDown() const { return shutDown_; }
  // Within an exit() that skipped the shut-down: lines off and settings saved, no
  // listener called. Returns the failure text of the save, or empty.
  std::string AbruptShutDown() noexcept;
  // The selected port's data register as the port reads it back (after the
  // shut-down: 0 when every motor line is off).
  std::uint8_t ReadBackDataRegister();

 private:
  // The session.
  void ReadSettings();
  void TakeOver(TargetCommand command, std::uint16_t ownMark);
  void BeginTracking();
  void StartTable();
  void TableTimer();
  void TrackerPoll();
  void StopTrackerLink();
  void ClockTick();
  // azel.dat, once a second while [WSJT-X] AzElFile names it.
  void WriteAzEl();
  void ShowTargetAngles(int decimals);
  std::string TableCaption() const;
  // Between the rows of a model that follows the target each second, the target's
  // position for the present second (once a second; the labels and rows keep the
  // row's). Nothing in the classic model.
  void FollowTargetNow();
  // "Status = tracking", or the tolerance status when an axis uses half an encoder
  // step (ToleranceStatusText).
  std::string TrackingStatus() const;
  // The status line tells tracking: it follows a changed tolerance or encoder.
  void RefreshTrackingStatus();
  // The watchdog has stopped the motors: a network command is refused unless the
  // client has said "S" since (then it releases the watchdog, logged).
  bool NetworkRefusedByLatch(const char* command);

  // The rotator's mechanics (StationTravel.cpp).
  // `given`: the settings name the mechanics (pointing on the travel even with the
  // defaults); otherwise only mechanics other than the defaults do.
  void ConfigureTravel(const Mechanics& mechanics, bool given);
  // Follows the azimuth reading onto the travel (after each tick's decoding) and
  // keeps the side's record.
  void FollowWrap();
  // The station as the pointing rule and the guards judge it on the travel.
  StationState TravelStation() const;
  // The travel position the present target is driven to; none when it cannot be.
  std::optional<TravelPoint> TravelTargetNow();
  void MakeTravelPlan(double utc, double presentTravelAz);
  // A new target: the plan and the stream are forgotten.
  void ForgetTravelTarget();
  void UpdateTravelGuard();
  std::string TravelSideText() const;
  std::string TravelPlanText() const;
  // The pointing rule's decision on the travel (StationState in the travel view).
  HysteresisPointing::Decision TravelDecide();
  // A client's azimuth and elevation as the travel target they name, when they name
  // one (a value only the overlap has, or over the top); none for a sky direction.
  std::optional<TravelPoint> ClientTravelTarget(double az, double el) const;
  // The park position on the travel.
  TravelPoint TravelPark() const;

  // Calibration (StationCalibration.cpp).
  // Where the encoders say the antenna looks, in the sky's frame (offsets and travel
  // undone), and where its beam looks (a pointing model in force applied as well).
  std::optional<calibration::Direction> EncoderSky() const;
  std::optional<calibration::Direction> AntennaSky() const;
  void CalibrationTickStep();
  void EndCalibration();

  // The poll tick and the drive path (StationDrive.cpp).
  void TickDone(const PollTick::Outcome& outcome);
  void DriveInTick();
  void DriveNow();
  // Between ticks, after a new target: the pointing rule's lines that the target no
  // longer wants go off now; the others wait for the tick.
  void PointNow();
  void ShowGuard(const GuardResult& g);
  DriveSource PointingSource() const;
  void ReleaseLatch(const std::string& by);

  // Telling the listeners.
  void Changed();
  void Request(WindowRequest request);
  void Notice(NoticeKind kind, const std::string& text);
  void Log(const std::string& text);

  Clock& clock_;
  TimerService& timers_;
  StationSettingsStore store_;

  StationState state_;
  StationView view_;
  ParallelPort port_;
  PollTick poll_;
  ConfigCommands config_;
  DecodeState work_;
  bool antennaRead_ = false;  // a poll tick has decoded the encoders
  bool tickFailureReported_ = false;

  // Session.
  WinOrbitLink link_;
  TrackingTable table_;
  TargetKind tableTarget_ = TargetKind::None;  // what the tracking table computes
  std::int64_t followedSecond_ = -1;           // the UTC second FollowTargetNow last computed
  AstronomySettings astronomy_;
  EmeSettings eme_;
  wsjtx::Follower wsjtx_;
  wsjtx::TransmitCycle cycle_;
  bool cycleToldInForce_ = false;
  int cycleToldPeriod_ = 0;
  std::string azelPath_;  // azel.dat written once a second; empty: not written
  bool azelFailReported_ = false;
  SkyViewGeometry skyPlace_;
  std::vector<EmeColumn> trackingColumns_;  // the tracking data window's EME columns
  FixedPointEntry fixedPoint_;
  bool trackWhenUp_ = false;
  bool networkStopSeen_ = false;  // a client said "S" while the watchdog held the motors

  // Manual control, pointing, guards.
  DriveWant want_;  // what the rules want now
  ManualControl manual_;
  std::uint16_t portTestLine_ = 0;  // the port test's held line
  EncoderLines lastLines_;          // the last complete tick's reading
  HysteresisPointing pointing_;
  MotionGuard guard_;
  GuardAction guardShown_ = GuardAction::None;  // the guard action the status line tells
  MotionAxis limitAxis_ = MotionAxis::Az;       // of an AtLimit action
  bool limitHigh_ = false;                      // ... at its upper limit

  // The rotator's mechanics.
  std::string wrapPath_;
  Mechanics mechanics_;
  bool travelMode_ = false;
  WrapTracker wrap_{Mechanics{}};
  bool wrapStarted_ = false;
  std::int64_t wrapWriteRetryAt_ = 0;  // steady micros; after a failed write
  bool wrapWriteFailReported_ = false;
  BranchChooser branch_;
  TargetKind plannedKind_ = TargetKind::None;
  std::optional<TravelPoint> travelTarget_;
  std::optional<double> presetWrapSide_;
  std::optional<TravelPoint> clientTravel_;  // a client's target named on the travel
  bool travelTargetUp_ = true;               // the planned target is above the mask

  // A calibration run and its power input.
  std::unique_ptr<calibration::CalibrationRun> calibration_;
  calibration::CalibrationProgress calibrationEnded_;  // what CalibrationNow() tells between runs
  std::unique_ptr<calibration::PowerInput> powerInput_;
  std::string calibrationStatus_;

  // The end and the listeners.
  bool shutDown_ = false;
  std::vector<StationListener*> listeners_;
  // What the log has said last, to say only changes.
  TargetKind loggedKind_ = TargetKind::None;
  bool loggedTracking_ = false;
  std::string loggedStatus_ = kStatusOk;
};

}  // namespace zabs
