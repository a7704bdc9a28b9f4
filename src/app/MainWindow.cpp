// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <exception>

#include "app/Dialogs.h"
#include "app/Glyphs.h"
#include "app/GroupPlacement.h"
#include "app/MainWindowParts.h"
#include "app/SkyViewWindow.h"
#include "app/TimeText.h"
#include "port/PortFactory.h"
#include "settings/Locator.h"
#include "settings/Settings.h"
#include "settings/StationPresence.h"
#include "stationqt/IdlePoller.h"
#include "stationqt/NetworkControl.h"
#include "stationqt/WsjtxListener.h"
#include "stationqt/RotctlServer.h"

namespace zabs {

using namespace mainwindow;

MainWindowSetup SetupForBackend(const PortBackend& backend) {
  MainWindowSetup setup;
  setup.PortProblem = QString::fromStdString(backend.Problem);
  if (backend.Kind == PortBackendKind::Simulator) {
    setup.CaptionNote = QStringLiteral("  [simulated rotator]");
  } else if (backend.Kind == PortBackendKind::Disconnected) {
    setup.CaptionNote = QStringLiteral("  [port not connected]");
  }
  return setup;
}

MainWindow::MainWindow(StationCore& core, const MainWindowSetup& setup, QWidget* parent)
    : QMainWindow(parent), core_(core), captionNote_(setup.CaptionNote), stationSet_(setup.StationSet) {
  setObjectName(QStringLiteral("MainWindow"));
  ShowCaption();
  setWindowIcon(ui::WindowIcon());
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFont(ui::WindowFont());

  BuildMenu();
  BuildControls();

  network_ = new NetworkControl(core_, this);
  connect(network_, &NetworkControl::ProblemReported, this,
          [this](const QString& text) { core_.ReportNetworkProblem(text.toStdString()); });

  wsjtx_ = new WsjtxListener(core_, this);

  idle_ = new IdlePoller(core_, this);
  idle_->SetEnabled(setup.IdlePoll);

  core_.AddListener(this);
  Render();

  if (!setup.PortProblem.isEmpty()) {
    QTimer::singleShot(0, this, [this, text = setup.PortProblem] { ui::WarningBox(this, text); });
  }
}

MainWindow::~MainWindow() {
  core_.RemoveListener(this);
  // The network control and the WSJT-X link go before the core they drive.
  delete wsjtx_;
  wsjtx_ = nullptr;
  delete network_;
  network_ = nullptr;
}

void MainWindow::Render() {
  const StationView& v = core_.View();
  SetText(antennaAzLabel_, v.AntennaAz);
  SetText(antennaElLabel_, v.AntennaEl);
  SetText(targetNameLabel_, v.Target.Name);
  SetText(targetAzLabel_, v.Target.Az);
  SetText(targetElLabel_, v.Target.El);
  for (QLabel* l : {targetNameLabel_, targetAzLabel_, targetElLabel_}) {
    SetColor(l, v.Target.AboveHorizon ? kNavy : kMaroon);
  }
  SetBold(leftButton_, v.Bold.AzLeft);
  SetBold(rightButton_, v.Bold.AzRight);
  SetBold(upButton_, v.Bold.ElUp);
  SetBold(downButton_, v.Bold.ElDown);
  SetBold(azFastButton_, v.Bold.AzFast);
  SetBold(elFastButton_, v.Bold.ElFast);
  // In the overlap of a rotator with mechanics the side follows the status, in
  // short (the tool tip has it in full).
  const std::string& side = v.TravelSide;
  const char* shortSide = side.find("CCW side") != std::string::npos  ? "CCW side"
                          : side.find("CW side") != std::string::npos ? "CW side"
                          : side.rfind("AZ side unknown", 0) == 0     ? "side unknown!"
                                                                      : nullptr;
  SetText(statusPanels_[0], shortSide ? v.Status + "  " + shortSide : v.Status);
  // The panel is narrow: the whole status is its tool tip.
  const QString status = QString::fromStdString(shortSide ? v.Status + "\n" + side : v.Status);
  if (statusPanels_[0]->toolTip() != status) statusPanels_[0]->setToolTip(status);
  if (v.ClockUtc) {
    statusPanels_[1]->setText(ui::UtcDateCellText(*v.ClockUtc));
    statusPanels_[2]->setText(QStringLiteral("UTC = ") + ui::UtcTimeText(*v.ClockUtc));
  }

  for (std::size_t i = 0; i < moonActions_.size(); ++i) {
    moonActions_[i]->setChecked((v.Marks & MoonBandMark(kMoonBands[i])) != 0);
  }
  sunAction_->setChecked((v.Marks & Mark::Sun) != 0);
  cassiopeiaAction_->setChecked((v.Marks & Mark::Cassiopeia) != 0);
  cygnusAction_->setChecked((v.Marks & Mark::Cygnus) != 0);
  fixedPointAction_->setChecked((v.Marks & Mark::FixedPoint) != 0);
  for (std::size_t i = 0; i < portActions_.size(); ++i) {
    portActions_[i]->setChecked(v.Port == static_cast<int>(i) + 1);
  }
  for (std::size_t i = 0; i < intervalActions_.size(); ++i) {
    intervalActions_[i]->setChecked(v.Interval == kIntervalCommandSeconds[i]);
  }
  // Checked while the server listens: a start that failed leaves it clear, and the
  // settings file keeps the choice for the next start.
  networkAction_->setChecked(v.NetworkControl && network_->IsListening());
  // Why it does not listen, whole, where the command is.
  const QString networkTip =
      network_->IsListening() || network_->Problem().isEmpty()
          ? QStringLiteral("Answers rotctld clients (gpredict, Hamlib's rotctl) on the network")
          : network_->Problem();
  if (networkAction_->toolTip() != networkTip) networkAction_->setToolTip(networkTip);
  preciseAction_->setChecked(v.PreciseAstronomy);
  const wsjtx::MoveRule& rule = core_.WsjtxCycle().Rule();
  if (rule.Kind == wsjtx::MoveRuleKind::ReceiveEnd) receiveEndSeconds_ = rule.Seconds;
  for (std::size_t i = 0; i < moveRuleActions_.size(); ++i) {
    const wsjtx::MoveRuleKind kind = wsjtx::kMoveRuleChoices[i];
    moveRuleActions_[i]->setChecked(rule.Kind == kind);
    const QString text = Qs(wsjtx::MoveRuleMenuText(kind, receiveEndSeconds_));
    if (moveRuleActions_[i]->text() != text) moveRuleActions_[i]->setText(text);
  }

  const CommandStates& c = v.Commands;
  startTrackingAction_->setEnabled(c.StartTracking);
  startTrackingAction_->setText(Qs(c.StartTrackingText));
  stopTrackingAction_->setEnabled(c.StopTracking);
  parkAction_->setEnabled(c.ParkAntenna);
  trackingOnButton_->setEnabled(c.TrackingOnButton);
  trackingOffButton_->setEnabled(c.TrackingOffButton);
  winOrbitButton_->setEnabled(c.WinOrbitButton);
  sunButton_->setEnabled(c.SunButton);
  moonButton_->setEnabled(c.MoonButton);
  parkButton_->setEnabled(c.ParkButton);
}

void MainWindow::ShowCaption() {
  setWindowTitle(QString::fromLatin1(kCaption) +
                 Qs(CaptionNoteWithStation(captionNote_.toStdString(), stationSet_)));
}

void MainWindow::ViewChanged() { Render(); }

void MainWindow::SettingsSaved() {
  // Every save of the station writes its place; the default place is none.
  const bool set = !IsDefaultPlace(core_.State().QthLatitude, core_.State().QthLongitude);
  if (stationSet_ == set) return;
  stationSet_ = set;
  ShowCaption();
}

void MainWindow::WindowRequested(WindowRequest request) {
  if (request == WindowRequest::FocusDirectionButtons) leftButton_->setFocus();
}

void MainWindow::Notice(NoticeKind kind, const std::string& text) {
  // Shown after the command or tick that met it, from the event loop.
  QTimer::singleShot(0, this, [this, kind, text = Qs(text)] {
    if (kind == NoticeKind::Error) {
      ui::ErrorBox(this, text);
    } else {
      ui::WarningBox(this, text);
    }
  });
}

void MainWindow::StartNetworkControl() {
  if (core_.View().NetworkControl) network_->Start();
  const wsjtx::LinkSettings link = core_.WsjtxLink();
  if (link.Listen && !wsjtx_->Start(link)) core_.ReportNetworkProblem(wsjtx_->Problem().toStdString());
  wsjtxAction_->setChecked(wsjtx_->IsListening());
  Render();
}

void MainWindow::SetWsjtxLink(bool on) {
  if (on) {
    if (!wsjtx_->Start(core_.WsjtxLink())) {
      wsjtxAction_->setChecked(false);
      core_.ReportNetworkProblem(wsjtx_->Problem().toStdString());
      ui::WarningBox(this, wsjtx_->Problem());
      return;
    }
  } else {
    wsjtx_->Stop();
  }
  wsjtxAction_->setChecked(wsjtx_->IsListening());
  try {
    core_.SaveWsjtxLink(on);
  } catch (const std::exception& e) {
    ui::ErrorBox(this, ui::FailureText(e));
  }
}

void MainWindow::SetMoveRule(wsjtx::MoveRuleKind kind) {
  const int seconds = kind == wsjtx::MoveRuleKind::ReceiveEnd ? receiveEndSeconds_ : 0;
  try {
    core_.SetWsjtxMoveRule({kind, seconds});
  } catch (const std::exception& e) {
    ui::ErrorBox(this, ui::FailureText(e));
  }
  Render();
}

RotctlServer& MainWindow::NetworkServer() { return network_->Server(); }

void MainWindow::SetNetworkControl(bool on) {
  if (on) {
    // The address and port come from the settings file only (loopback unless the
    // file names another address). A server that cannot listen leaves the mark clear
    // and the saved choice as it was; the status line says why.
    if (!network_->Start()) {
      networkAction_->setChecked(false);
      Render();
      // The user asked for it: the whole reason, not only what the status line holds.
      ui::WarningBox(this, network_->Problem());
      return;
    }
  } else {
    network_->Stop();
  }
  try {
    core_.SetNetworkControl(on);
  } catch (const std::exception& e) {
    ui::ErrorBox(this, ui::FailureText(e));
  }
}

void MainWindow::DxLocatorPrompt() {
  const QString typed = ui::InputBox(this, QString::fromLatin1(kDxLocatorCaption),
                                     QString::fromLatin1(kDxLocatorPrompt), Qs(core_.Eme().DxLocator));
  if (!core_.ApplyDxLocator(typed.toStdString())) ui::WarningBox(this, QString::fromLatin1(kInputErrorText));
}

void MainWindow::SettingPrompt(NumericPrompt which) {
  const NumericPromptInfo& spec = NumericPromptFor(which);
  const QString typed = ui::InputBox(this, QString::fromUtf8(spec.Caption), QString::fromUtf8(spec.Prompt),
                                     Qs(core_.PromptDefault(which)));
  if (!core_.ApplyPrompt(which, typed.toStdString()).Accepted) {
    ui::WarningBox(this, QString::fromLatin1(kInputErrorText));
  }
}

void MainWindow::LocatorPrompt() {
  const QString typed = ui::InputBox(this, QString::fromLatin1(kLocatorCaption),
                                     QString::fromLatin1(kLocatorPrompt), Qs(core_.LocatorText()));
  if (!core_.ApplyLocator(typed.toStdString()).Accepted) {
    ui::WarningBox(this, QString::fromLatin1(kInputErrorText));
  }
}

void MainWindow::ShowConfigTable() {
  emit ConfigTableRequested();
  activateWindow();
  FocusLeftButton(Qt::OtherFocusReason);
}

void MainWindow::FocusLeftButton(Qt::FocusReason reason) { leftButton_->setFocus(reason); }

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!core_.IsShutDown()) {
    emit ClosingDown();
    network_->Stop();
    try {
      core_.ShutDown();
    } catch (const std::exception& e) {
      if (endBySignal_) {
        std::fprintf(stderr, "zentavor-abs: %s\n", FailureMessage(e).c_str());
      } else {
        ui::ErrorBox(this, ui::FailureText(e));
      }
    }
  }
  event->accept();
}

void MainWindow::EndBySignal() {
  endBySignal_ = true;
  close();
  // Leaves every event loop: the main one and that of any modal box still open
  // (a prompt, or the report of a save that failed before the signal came).
  QCoreApplication::exit(0);
}

void MainWindow::SaveOnAbruptExit() noexcept {
  const std::string failure = core_.AbruptShutDown();
  if (!failure.empty()) std::fprintf(stderr, "zentavor-abs: %s\n", failure.c_str());
}

void MainWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange) {
    if (isActiveWindow()) {
      FocusLeftButton(Qt::ActiveWindowFocusReason);
    } else {
      // The release of a held key or mouse button goes elsewhere now (another
      // window, a message box): the line it holds must not run on unseen.
      core_.ReleaseManualLines();
    }
  } else if (event->type() == QEvent::WindowStateChange && isMinimized()) {
    core_.ReleaseManualLines();
  }
  QMainWindow::changeEvent(event);
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (centred_ || event->spontaneous()) return;
  centred_ = true;
  // Centred on its screen the first time it is shown; afterwards where the user
  // leaves it.
  if (const QScreen* screen = this->screen()) {
    const QRect area = screen->availableGeometry();
    const QSize outer = frameGeometry().size();
    move(area.center() - QPoint(outer.width() / 2, outer.height() / 2));
  }
}

bool MainWindow::IsDirectionButton(const QObject* object) const {
  return object == leftButton_ || object == rightButton_ || object == upButton_ || object == downButton_;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (!IsDirectionButton(watched)) return QMainWindow::eventFilter(watched, event);
  const Direction direction = watched == leftButton_    ? Direction::AzLeft
                              : watched == rightButton_ ? Direction::AzRight
                              : watched == upButton_    ? Direction::ElUp
                                                        : Direction::ElDown;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: core_.ButtonDown(direction); break;
    case QEvent::MouseButtonRelease: core_.ButtonUp(direction); break;
    case QEvent::FocusOut:
      // The key's release goes to the widget that has the focus now: unless that is
      // another direction button (whose handler takes the release alike), the held
      // line is switched off here.
      if (!IsDirectionButton(QApplication::focusWidget())) core_.ReleaseManualLines();
      break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* ke = static_cast<QKeyEvent*>(event);
      // Virtual key codes: letters are their upper-case ASCII code, 0x10 Shift,
      // 0x11 Ctrl. The modifier state of a modifier key's own event is taken
      // from the key itself, as platforms differ in what they report.
      int key = ke->key();
      if (key == Qt::Key_Shift)
        key = 0x10;
      else if (key == Qt::Key_Control)
        key = 0x11;
      const bool press = event->type() == QEvent::KeyPress;
      bool shift = ke->modifiers().testFlag(Qt::ShiftModifier);
      bool ctrl = ke->modifiers().testFlag(Qt::ControlModifier);
      if (key == 0x10) shift = press;
      if (key == 0x11) ctrl = press;
      // A held key's auto-repeat (the window system's repeated presses, and the
      // releases between them) is neither a new press nor a release: a repeated
      // press must not switch on again a line the station has taken away (its
      // watchdog, a lost focus) while the key stays down.
      if (ke->isAutoRepeat()) break;
      if (press) {
        core_.KeyDown(key, shift, ctrl);
      } else {
        core_.KeyUp(key, shift, ctrl);
      }
      break;
    }
    default: break;
  }
  return false;
}

}  // namespace zabs
