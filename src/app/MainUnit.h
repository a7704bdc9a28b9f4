#pragma once
// TMainForm: the program's main window. It owns the station record, the port
// component and the timers; it shows target and antenna position, carries the menu,
// the tool bar, the direction buttons and the status bar, and wires their events to
// the logic of the rotor, settings and tracking libraries.

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <memory>
#include <string>

#include "common/Clock.h"
#include "link/WinOrbitLink.h"
#include "port/ParallelPort.h"
#include "port/PortFactory.h"
#include "rotor/Decoding.h"
#include "rotor/DriveControl.h"
#include "rotor/StationState.h"
#include "settings/Prompts.h"

namespace zabs {

class TAboutBox;
class TTrackDataForm;
class TFixPointForm;
class MainFormRotator;
class RotctlServer;
class TCfgForm;
class TEncoderForm;

// What the program start hands to the main window: the chosen port backend and the
// clock. Tests pass a simulated or recording bus and a manual clock.
struct MainFormSetup {
  PortBus* Bus = nullptr;
  Clock* Time = nullptr;
  // Text put after the caption while the port is not real hardware
  // (" [simulated rotator]", " [port not connected]"), empty otherwise.
  QString CaptionNote;
  // A problem met while opening the port, shown once after start.
  QString PortProblem;
  // The idle poll reads the status register about once a millisecond; window tests
  // that run on a manual clock switch it off.
  bool IdlePollEnabled = true;
  // Makes the satellite tracker conversation; empty gives the platform's own (DDE on
  // Windows, none elsewhere). Window tests pass a scripted one.
  std::function<std::unique_ptr<TrackerConversation>()> MakeConversation;
};

// The setup for a backend chosen at start: the caption note says when the rotator
// is simulated or the port is not connected, and the backend's problem is shown.
MainFormSetup SetupForBackend(PortBackend& backend, Clock& clock);

class TMainForm : public QMainWindow {
  Q_OBJECT

 public:
  explicit TMainForm(const MainFormSetup& setup, QWidget* parent = nullptr);
  ~TMainForm() override;

  static constexpr const char* kCaption = " Zentavor ABS   Version 1.5";

  // --- shared state and components ---
  StationState Station;
  Indicators Ind;                 // the bold captions of the six drive buttons
  DecodeState Work;               // words and counts kept between poll ticks
  Clock& Time;
  ParallelPort LptComp;
  ManualControl Manual;
  WinOrbitLink Link;              // the satellite tracker link and its conversation

  // --- controls ---
  QToolBar* ToolBar1 = nullptr;
  QToolButton* SpeedButton1 = nullptr;  // "Tracking on"
  QToolButton* SpeedButton2 = nullptr;  // "Tracking off"
  QToolButton* SpeedButton3 = nullptr;  // "Start WinOrbit cient"
  QToolButton* SpeedButton5 = nullptr;  // "Calculate sun tracking data"
  QToolButton* SpeedButton4 = nullptr;  // "Calculate moon tracking data"
  QToolButton* SpeedButton7 = nullptr;  // "Move to park position"
  QGroupBox* GroupBox2 = nullptr;
  QLabel* ObjektLabel = nullptr;
  QLabel* TrackAzLabel = nullptr;
  QLabel* TrackElLabel = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QLabel* AzLabel = nullptr;
  QLabel* ElLabel = nullptr;
  QPushButton* AzLeftButton = nullptr;
  QPushButton* ButtonAzFast = nullptr;
  QPushButton* AzRightButton = nullptr;
  QPushButton* ElUpButton = nullptr;
  QPushButton* ButtonElFast = nullptr;
  QPushButton* ElDownButton = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  QLabel* StatusPanel[3] = {nullptr, nullptr, nullptr};

  // --- menu ---
  QMenu* FileMenu = nullptr;
  QAction* SaveConfig = nullptr;
  QAction* Exit = nullptr;
  QMenu* ConfigMenu = nullptr;
  QAction* LPT1 = nullptr;
  QAction* LPT2 = nullptr;
  QAction* AZP3601 = nullptr;
  QAction* ELP3601 = nullptr;
  QAction* AZPrec = nullptr;
  QAction* ElPrec = nullptr;
  QAction* AntAZOffset = nullptr;
  QAction* AntElOffset = nullptr;
  QAction* Latitude = nullptr;
  QAction* Longitude = nullptr;
  QAction* QTHLocator = nullptr;
  QAction* AzParkPos = nullptr;
  QAction* ELParkpos = nullptr;
  QAction* CfgTable = nullptr;
  QMenu* TrackMenu = nullptr;
  QAction* On144 = nullptr;
  QAction* On432 = nullptr;
  QAction* On1296 = nullptr;
  QAction* On2304 = nullptr;
  QAction* On5760 = nullptr;
  QAction* On10368 = nullptr;
  QAction* Sun = nullptr;
  QAction* Cassiopeia = nullptr;
  QAction* Cygnus = nullptr;
  QAction* Fixpoint = nullptr;
  QAction* WinOrbit = nullptr;
  QAction* ParkAntenna = nullptr;
  QAction* N30Sec = nullptr;
  QAction* N1Min = nullptr;
  QAction* N2Min = nullptr;
  QAction* N5Min = nullptr;
  QAction* StopCalc = nullptr;
  QAction* StartTracking = nullptr;
  QAction* Stoptracking = nullptr;
  QAction* NetworkControl = nullptr;  // "Network control (rotctld)", checkable
  QAction* About1 = nullptr;

  // --- timers ---
  QTimer* TimerT = nullptr;         // the poll tick, 200 ms after each tick's end
  QTimer* UtcTimer = nullptr;       // the clock, every second
  QTimer* WinOrbitTimer = nullptr;  // the satellite tracker poll
  QTimer* IdleTimer = nullptr;      // the port component's idle poll

  // The other windows, created by the program start after the main window.
  TAboutBox* AboutBox = nullptr;
  TCfgForm* CfgForm = nullptr;
  TTrackDataForm* TrackDataForm = nullptr;
  TFixPointForm* FixPointForm = nullptr;
  TEncoderForm* EncoderForm = nullptr;

  // The last text entered in the QTH locator command (at most 7 characters), the
  // default of its next prompt; empty at start and never saved.
  std::string QthLocatorText;

  // --- handlers and working methods ---
  void FormCreate();
  void FormActivate();
  void FormClose();
  // A termination signal: the shut-down without any modal box (a failed save goes
  // to standard error), then the end of the event loop, a modal box's included.
  void EndBySignal();
  // Within an exit() that skipped the shut-down (the display went away): every line
  // off and the settings saved, failures to standard error; no toolkit calls.
  void SaveOnAbruptExit() noexcept;
  // The shut-down, once: stops every timer, target source and tracking, switches
  // every line off, closes the other windows and saves the settings (which may
  // throw IniWriteError; the lines are off by then).
  void Beenden();
  void IniFileLesen();
  void IniFileSchreiben();
  void TimerTTimer();
  void UtcTimerTimer();
  void TrackingObject();
  void ParkAntennaClick();
  void StopTrackingClick();
  void StartTrackingClick();
  // The Moon band commands and the moon tool button (which acts as "On 1296").
  void MoonClick(QObject* sender);
  // "Sun", "Cassiopeia", "Cygnus", "Fixpoint" and the sun tool button ("Sun").
  void FP_Click(QObject* sender);
  void StopCalcClick();
  void intervalClick(QAction* sender);
  // The satellite tracker link as the Track menu and parking use it: stopping the
  // link switches its poll off, closes the conversation and says so in the status
  // line; halting the poll leaves the status line alone.
  void StopWinOrbitLink();
  void WinOrbitClick();
  // Switches the network control server on or off and saves the choice.
  void NetworkControlClick(bool on);
  // The network control server (rotctld protocol) and the main window as its rotator.
  RotctlServer* NetServer = nullptr;
  void WinOrbitTimerTimer();
  void HaltWinOrbitPoll();
  void ExitClick();
  void CfgSaveClick();
  void LPTxClick(QAction* sender);
  void About1Click();

  // --- Config menu ---
  void Config1Click();
  void CfgTableClick();
  void AZP3601Click();
  void ELP3601Click();
  void AntAZOffsetClick();
  void AntElOffsetClick();
  void LatitudeClick();
  void LongitudeClick();
  void AzParkPosClick();
  void ELParkposClick();
  void AZPrecClick();
  void ElPrecClick();
  void QTHLocatorClick();

  void AzleftButtonMouseDown();
  void AzleftButtonMouseUp();
  void AzRightButtonMouseDown();
  void AzRightButtonMouseUp();
  void ElUpButtonMouseDown();
  void ElUpButtonMouseUp();
  void ElDownButtonMouseDown();
  void ElDownButtonMouseUp();
  void KeyPressed(int key, bool shift, bool ctrl);
  void KeyNotPressed(int key, bool shift, bool ctrl);

  // Status line (panel 0 of the status bar).
  void SetStatus(const QString& text);
  QString Status() const;

  // Colours the three target labels navy for a target above the horizon, maroon
  // otherwise.
  void ColourTargetLabels(bool aboveHorizon);

  // Puts DriveWord's low byte on the data register.
  void WriteDrive();
  // Shows the indicators as bold or regular captions.
  void ShowIndicators();
  // Switches off every line that manual control holds (a key or a mouse button whose
  // release will not reach the direction buttons any more); nothing while tracking.
  void ReleaseManualLines();

 signals:
  // The settings file has been written completely.
  void SettingsSaved();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildControls();
  void BuildMenu();
  void BuildToolBar(QWidget* client);
  void ConnectConfigMenu();
  // The numeric setting prompts: one procedure, the prompt's own parameters.
  void SettingPrompt(NumericPrompt which);
  void ReportTickFailure(const QString& what);
  bool tickFailureReported_ = false;
  bool idlePollEnabled_ = false;
  bool shutDown_ = false;  // the shut-down has run: no line may go on again
  bool endBySignal_ = false;  // the shut-down reports to standard error
  bool centred_ = false;   // placed in the middle of the screen at the first showing
  QString portProblem_;
  std::unique_ptr<MainFormRotator> netRotator_;
  void StartNetworkControl();
};

}  // namespace zabs
