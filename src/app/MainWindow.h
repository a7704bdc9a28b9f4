// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's main window: a view of the station core. It shows the target and
// the antenna's position, carries the menu, the tool bar, the direction buttons and
// the status bar, forwards every command to the core and renders the core's view
// after each change. It decides nothing itself; the network control (the rotctld
// server on the event loop, stationqt/NetworkControl) is the one service it runs.

#include <QAction>
#include <QMainWindow>
#include <QString>
#include <array>
#include <iterator>
#include <memory>

#include "settings/EncoderRules.h"
#include "settings/Prompts.h"
#include "station/NetworkRotator.h"
#include "station/StationCore.h"

class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolBar;
class QToolButton;

namespace zabs {

class IdlePoller;
class NetworkControl;
class RotctlServer;
class WsjtxListener;
struct PortBackend;

// What the program start hands to the main window besides the core.
struct MainWindowSetup {
  // Text put after the caption while the port is not real hardware
  // (" [simulated rotator]", " [port not connected]"), empty otherwise.
  QString CaptionNote;
  // False while the settings file holds no station (StationIsSet): the caption says
  // "station not set" too, until the station is saved.
  bool StationSet = true;
  // A problem met while opening the port, shown once after start.
  QString PortProblem;
  // The idle poll reads the status register about once a millisecond; window tests
  // on a manual clock switch it off.
  bool IdlePoll = true;
};

// The setup for a backend chosen at start: the caption note says when the rotator
// is simulated or the port is not connected, and the backend's problem is shown.
MainWindowSetup SetupForBackend(const PortBackend& backend);

class MainWindow : public QMainWindow, public StationListener {
  Q_OBJECT

 public:
  MainWindow(StationCore& core, const MainWindowSetup& setup, QWidget* parent = nullptr);
  ~MainWindow() override;

  static constexpr const char* kCaption = " Zentavor ABS   Version 1.5";

  // Starts the network control server when the settings say so. After the core's
  // Start, which reads them. The check mark shows whether it listens.
  void StartNetworkControl();
  // The network control and its server (to know its port in tests and at start).
  NetworkControl& Network() { return *network_; }
  RotctlServer& NetworkServer();

  // A termination signal: the shut-down without any modal box (a failed save goes
  // to standard error), then the end of every event loop, a modal box's included.
  void EndBySignal();
  // Within an exit() that skipped the shut-down (the display went away): every line
  // off and the settings saved, failures to standard error; no toolkit calls.
  void SaveOnAbruptExit() noexcept;

  // StationListener
  void ViewChanged() override;
  void WindowRequested(WindowRequest request) override;
  void Notice(NoticeKind kind, const std::string& text) override;
  void SettingsSaved() override;

 signals:
  void ConfigTableRequested();
  void EncoderRequested(EncoderAxis axis);
  void AboutRequested();
  void MotionRequested();
  void MechanicsRequested();
  void PortTestRequested();
  void SetupRequested();
  void SkyViewRequested();
  void CalibrationRequested();
  // The program is ending (the close box, Exit or a signal), before the station
  // shuts down: the other windows keep what they want kept.
  void ClosingDown();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildMenu();
  void BuildToolBar(QWidget* client);
  void BuildControls();
  void Render();
  void ShowCaption();
  void SettingPrompt(NumericPrompt which);
  void LocatorPrompt();
  void ShowConfigTable();
  void SetNetworkControl(bool on);
  void SetWsjtxLink(bool on);
  void SetMoveRule(wsjtx::MoveRuleKind kind);
  void DxLocatorPrompt();
  void FocusLeftButton(Qt::FocusReason reason);
  bool IsDirectionButton(const QObject* object) const;

  StationCore& core_;
  NetworkControl* network_ = nullptr;
  WsjtxListener* wsjtx_ = nullptr;
  IdlePoller* idle_ = nullptr;
  bool endBySignal_ = false;
  bool centred_ = false;
  QString captionNote_;
  bool stationSet_ = true;

  // Menu commands.
  std::array<QAction*, kMoonBands.size()> moonActions_{};  // "On 144" ... "On 24048"
  QAction* sunAction_ = nullptr;
  QAction* cassiopeiaAction_ = nullptr;
  QAction* cygnusAction_ = nullptr;
  QAction* fixedPointAction_ = nullptr;
  QAction* parkAction_ = nullptr;
  QAction* startTrackingAction_ = nullptr;
  QAction* stopTrackingAction_ = nullptr;
  QAction* networkAction_ = nullptr;
  QAction* wsjtxAction_ = nullptr;
  // "Move any time", "Move only while transmitting", "Move in the last N s of
  // receiving" (kMoveRuleChoices), and that N.
  std::array<QAction*, std::size(wsjtx::kMoveRuleChoices)> moveRuleActions_{};
  int receiveEndSeconds_ = wsjtx::kDefaultReceiveEndSeconds;
  QAction* preciseAction_ = nullptr;
  std::array<QAction*, 2> portActions_{};
  std::array<QAction*, 4> intervalActions_{};
  QMenu* configMenu_ = nullptr;

  // Tool bar.
  QToolButton* trackingOnButton_ = nullptr;
  QToolButton* trackingOffButton_ = nullptr;
  QToolButton* winOrbitButton_ = nullptr;
  QToolButton* sunButton_ = nullptr;
  QToolButton* moonButton_ = nullptr;
  QToolButton* parkButton_ = nullptr;

  // Labels and buttons.
  QGroupBox* trackingGroup_ = nullptr;
  QGroupBox* antennaGroup_ = nullptr;
  QLabel* targetNameLabel_ = nullptr;
  QLabel* targetAzLabel_ = nullptr;
  QLabel* targetElLabel_ = nullptr;
  QLabel* antennaAzLabel_ = nullptr;
  QLabel* antennaElLabel_ = nullptr;
  QPushButton* leftButton_ = nullptr;
  QPushButton* azFastButton_ = nullptr;
  QPushButton* rightButton_ = nullptr;
  QPushButton* upButton_ = nullptr;
  QPushButton* elFastButton_ = nullptr;
  QPushButton* downButton_ = nullptr;
  std::array<QLabel*, 3> statusPanels_{};  // status line, date, time
};

}  // namespace zabs
