// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The station core: the station's run-time state and policy without any window.
// It owns the station record, the parallel port, manual control, the target
// session (which source is in force, the check marks, the enabled commands, the
// status line), the tracking table, the satellite tracker link and the poll tick,
// and derives everything the windows show (View()). The window program and the
// headless station both drive one of these; tests drive it on a manual clock with
// manual timers.
//
// The poll tick every 200 ms: the encoder read cycle, decoding, and the pointing
// step while tracking. Its 35 ms of waits are either timer steps (the front ends:
// the event loop stays free, a network client's request is answered between two
// steps) or waits on the clock (tests, benchmarks), through the same sequence of
// port accesses.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "astro/AstronomySettings.h"
#include "common/Clock.h"
#include "link/WinOrbitLink.h"
#include "motion/HysteresisPointing.h"
#include "motion/MotionGuard.h"
#include "net/RotctlProtocol.h"
#include "port/ParallelPort.h"
#include "port/ReadCycle.h"
#include "rotor/Decoding.h"
#include "rotor/DriveControl.h"
#include "rotor/StationState.h"
#include "settings/CfgTable.h"
#include "settings/EncoderRules.h"
#include "settings/Locator.h"
#include "settings/NetworkSettings.h"
#include "settings/Prompts.h"
#include "settings/EmeSection.h"
#include "sky/SkyViewModel.h"
#include "settings/SkyViewSection.h"
#include "station/FixedPointEntry.h"
#include "station/MotionEntry.h"
#include "station/StationView.h"
#include "station/Timers.h"
#include "station/TrackingTable.h"

namespace zabs {

enum class PollWaits {
  Timers,  // each wait of the read cycle is a PollStep timer
  Clock,   // the read cycle waits on the clock (the tick runs to its end at once)
};

struct StationSetup {
  PortBus* Bus = nullptr;
  Clock* Time = nullptr;
  TimerService* Timers = nullptr;
  // The settings file.
  std::string SettingsPath;
  // False for the headless station: it never rewrites the settings file.
  bool WritesSettings = true;
  PollWaits Waits = PollWaits::Timers;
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
  ParallelPort& Port() { return port_; }
  const AstronomySettings& Astronomy() const { return astronomy_; }

  // --- timers and the idle poll ---
  void OnTimer(StationTimer timer);
  // The idle poll's status read: nothing while a tick is in its steps or after the
  // shut-down. Returns the port's "done" answer (true: rest until woken).
  bool IdleRead();
  // The whole poll tick now, its waits on the clock (tests, benchmarks).
  void RunPollTick();

  // --- Track menu and tool bar ---
  void ChooseMoon(std::uint16_t band);
  void ChooseObject(TargetKind kind);  // Sun, Cassiopeia or Cygnus
  void ChooseFixedPoint();
  void ChooseWinOrbit();
  void ParkAntenna();
  void StopCalculation();
  void StartTracking();
  void StopTracking();
  // For a station without anyone at the window: chooses the celestial target (the
  // Moon on `band`, the Sun or a radio source) and starts tracking as soon as it is
  // above the horizon, at this row or a later one, instead of refusing once. Any
  // other choice of target, or stopping, ends the waiting.
  void TrackWhenUp(TargetKind target, std::uint16_t band);
  void ChooseInterval(std::uint16_t seconds);
  // The fixed-point window's fields and its "Go".
  FixedPointEntry& FixedPoint() { return fixedPoint_; }
  void GoToFixedPoint(const std::string& name);

  // --- Config menu ---
  void ChoosePort(int lpt);
  // Opening the Config menu: the table's copy of the settings is taken anew.
  void OpenConfigMenu();
  // The configuration table window opened (its texts are filled then) or closed.
  void SetConfigTableOpen(bool open);
  std::string PromptDefault(NumericPrompt which) const;
  PromptOutcome ApplyPrompt(NumericPrompt which, std::string_view typed);
  const std::string& LocatorText() const { return locatorText_; }
  LocatorOutcome ApplyLocator(std::string_view typed);
  EncoderDialogFill EncoderFill(EncoderAxis axis) const;
  bool ApplyEncoder(std::string_view groupCaption, const EncoderDialogValues& values);

  // --- File menu and network control ---
  // Writes the station's settings; throws IniWriteError when the file cannot be
  // written (nothing happens for a core that does not write settings).
  void SaveSettings();
  // The network server's address, port and idle time as the settings file has them.
  NetworkSettings Network() const;
  // The check mark of "Network control (rotctld)", saved at once (may throw
  // IniWriteError; the mark is set anyway).
  void SetNetworkControl(bool on);
  // A problem of the network server (a port in use), for the status line.
  void ReportNetworkProblem(const std::string& text);

  // --- the astronomy model ---
  // "Precise astronomy" on (the ERFA model) or off (the classic one), saved at once
  // as [Astronomy] Model (may throw IniWriteError; the model is switched anyway). A
  // running tracking table starts anew, so that no row is compared with a row of
  // the other model.
  void SetPreciseAstronomy(bool on);

  // --- the motion guards ---
  const MotionSettings& Motion() const { return guard_.Settings(); }
  // New guard settings (the Motion dialog): taken at once and saved as the settings
  // file's [Motion] section (may throw IniWriteError; they are taken anyway).
  void SetMotion(const MotionSettings& settings);
  // The Motion dialog's OK: all typed values taken (SetMotion) or, when one is not
  // acceptable, none.
  MotionEntryOutcome ApplyMotion(const MotionTexts& typed);
  // The watchdog has stopped the motors; nothing moves until the user acts.
  bool MotionLatched() const { return guard_.Latched(); }
  // The rotctld status flags of the motor lines as the port has them, and of an axis
  // the guards hold: a latched axis counts as at both its limits, an axis at a soft
  // limit as at that limit.
  std::uint32_t NetworkStatus() const;
  // Whether a network client's target lies within the soft limits.
  bool NetworkTargetAllowed(double az, double el) const;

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
  // The DX locator prompt's entry: taken and saved when AcceptDxLocatorEntry accepts
  // it (the save may throw IniWriteError; it is taken anyway); false when refused.
  bool ApplyDxLocator(std::string_view typed);

  // --- manual control ---
  void ButtonDown(Direction button);
  void ButtonUp(Direction button);
  void KeyDown(int key, bool shift, bool ctrl);
  void KeyUp(int key, bool shift, bool ctrl);
  // Switches off every line manual control holds (a key or button whose release
  // cannot reach the direction buttons any more); nothing while tracking.
  void ReleaseManualLines();

  // --- network control (the rotctld server's rotator) ---
  // The encoder reading minus the offsets.
  RotatorPosition NetworkPosition() const;
  // A client's target: the first one (or the first after tracking stopped) takes
  // over as the satellite tracker command does; every one is stored and shown, and
  // tracking is on. The motor lines change in the next poll tick only.
  void NetworkTarget(double az, double el);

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
  void ReadSettings();
  void TakeOver(TargetCommand command, std::uint16_t ownMark);
  void StartTable();
  void TableTimer();
  void TrackerPoll();
  void StopTrackerLink();
  void ClockTick();
  void BeginPollTick();
  void ContinuePollTick();
  void FinishPollTick();
  void AbandonPollTick(const std::string& what);
  void Point();  // the pointing step, and its status when below the horizon
  // Puts the drive word the rules want through the motion guards onto the port.
  void WriteDrive(DriveSource source);
  DriveSource PointingSource() const;
  void ShowTargetAngles(int decimals);
  std::string TableCaption() const;
  void Changed();
  void Request(WindowRequest request);
  void Notice(NoticeKind kind, const std::string& text);
  void Log(const std::string& text);

  Clock& clock_;
  TimerService& timers_;
  std::string settingsPath_;
  bool writesSettings_;
  PollWaits waits_;

  StationState state_;
  Indicators ind_;
  DecodeState work_;
  ParallelPort port_;
  ManualControl manual_;
  WinOrbitLink link_;
  TrackingTable table_;
  AstronomySettings astronomy_;
  EmeSettings eme_;
  SkyViewGeometry skyPlace_;
  bool antennaRead_ = false;  // a poll tick has decoded the encoders
  FixedPointEntry fixedPoint_;
  CfgSnapshot cfgSnapshot_;
  std::string locatorText_;  // the QTH locator prompt's default, never saved
  bool configTableOpen_ = false;

  MotionGuard guard_;
  HysteresisPointing pointing_;
  GuardAction guardShown_ = GuardAction::None;  // the guard action the status line tells
  MotionAxis limitAxis_ = MotionAxis::Az;       // of an AtLimit action
  bool limitHigh_ = false;                      // ... at its upper limit

  ReadCycle cycle_;
  bool tickRunning_ = false;
  std::int64_t stepDueMicros_ = 0;
  bool tickFailureReported_ = false;
  bool shutDown_ = false;
  bool trackWhenUp_ = false;

  StationView view_;
  std::vector<StationListener*> listeners_;
  // What the log has said last, to say only changes.
  TargetKind loggedKind_ = TargetKind::None;
  bool loggedTracking_ = false;
  std::string loggedStatus_ = kStatusOk;
};

// The main window's rotator for the network control server.
class NetworkRotator : public RotatorControl {
 public:
  explicit NetworkRotator(StationCore& core) : core_(core) {}
  RotatorPosition GetPosition() override { return core_.NetworkPosition(); }
  int SetPosition(double az, double el) override;
  // Refused with RPRT -6 while the watchdog has stopped the motors, and with
  // RPRT -1 for a target beyond the soft limits.
  int Stop() override;
  int Park() override;
  std::uint32_t Status() override;
  std::string Info() override { return std::string("Zentavor ABS ") + ZABS_VERSION; }

 private:
  StationCore& core_;
};

}  // namespace zabs
