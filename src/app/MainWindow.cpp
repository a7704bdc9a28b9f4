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
#include "app/SkyViewWindow.h"
#include "app/TimeText.h"
#include "port/PortFactory.h"
#include "settings/Locator.h"
#include "settings/Settings.h"
#include "stationqt/IdlePoller.h"
#include "stationqt/NetworkControl.h"
#include "stationqt/RotctlServer.h"

namespace zabs {
namespace {

constexpr int kClientWidth = 346;
constexpr int kClientHeight = 186;
const QColor kNavy(0, 0, 128);
const QColor kMaroon(128, 0, 0);

QString Qs(const std::string& s) { return QString::fromStdString(s); }

void SetText(QLabel* label, const std::string& text) {
  const QString q = Qs(text);
  if (label->text() != q) label->setText(q);
}

void SetColor(QLabel* label, const QColor& color) {
  if (label->palette().color(QPalette::WindowText) == color) return;
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, color);
  label->setPalette(pal);
}

void SetBold(QWidget* w, bool bold) {
  QFont f = w->font();
  if (f.bold() == bold) return;
  f.setBold(bold);
  w->setFont(f);
}

// Runs a command's handler; an unexpected failure is shown in the toolkit's error
// box and ends only that command.
template <typename F>
auto Guarded(QWidget* window, F handler) {
  return [window, handler] {
    try {
      handler();
    } catch (const std::exception& e) {
      ui::ErrorBox(window, ui::FailureText(e));
    }
  };
}

}  // namespace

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
    : QMainWindow(parent), core_(core) {
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(QString::fromLatin1(kCaption) + setup.CaptionNote);
  setWindowIcon(ui::WindowIcon());
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFont(ui::WindowFont());

  BuildMenu();
  BuildControls();

  network_ = new NetworkControl(core_, this);
  connect(network_, &NetworkControl::ProblemReported, this,
          [this](const QString& text) { core_.ReportNetworkProblem(text.toStdString()); });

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
  // The network control goes before the core its rotator drives.
  delete network_;
  network_ = nullptr;
}

void MainWindow::BuildMenu() {
  QMenuBar* bar = menuBar();
  QMenu* file = bar->addMenu(QStringLiteral("File"));
  file->setObjectName(QStringLiteral("FileMenu"));
  QAction* save = file->addAction(QStringLiteral("Save Config"));
  QAction* exit = file->addAction(QStringLiteral("Exit"));
  connect(save, &QAction::triggered, this, Guarded(this, [this] { core_.SaveSettings(); }));
  // The same end as the close box: the shut-down runs (once) in closeEvent.
  connect(exit, &QAction::triggered, this, [this] { close(); });

  configMenu_ = bar->addMenu(QStringLiteral("Config"));
  configMenu_->setObjectName(QStringLiteral("ConfigMenu"));
  configMenu_->setToolTipsVisible(true);
  // Opening the Config menu refreshes the table window's copy of the settings.
  connect(configMenu_, &QMenu::aboutToShow, this, [this] { core_.OpenConfigMenu(); });
  QMenu* lpt = configMenu_->addMenu(QStringLiteral("LPT"));
  for (int n = 1; n <= 2; ++n) {
    QAction* a = lpt->addAction(QStringLiteral("LPT%1").arg(QChar(QLatin1Char('0' + n))));
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, n] { core_.ChoosePort(n); });
    portActions_[static_cast<std::size_t>(n - 1)] = a;
  }
  QMenu* encoder = configMenu_->addMenu(QStringLiteral("Encoder"));
  encoder->setToolTipsVisible(true);
  QAction* azEncoder = encoder->addAction(QStringLiteral("AZ-Encoder"));
  QAction* elEncoder = encoder->addAction(QStringLiteral("EL-Encoder"));
  for (QAction* a : {azEncoder, elEncoder}) a->setToolTip(QStringLiteral("Pulses per 360\u00B0"));
  connect(azEncoder, &QAction::triggered, this, [this] { emit EncoderRequested(EncoderAxis::Az); });
  connect(elEncoder, &QAction::triggered, this, [this] { emit EncoderRequested(EncoderAxis::El); });
  struct Prompt {
    QMenu* menu;
    const char* text;
    NumericPrompt which;
  };
  QMenu* precision = configMenu_->addMenu(QStringLiteral("Precision"));
  QMenu* offset = configMenu_->addMenu(QStringLiteral("Offset"));
  QMenu* qth = configMenu_->addMenu(QStringLiteral("QTH"));
  QMenu* park = nullptr;
  const Prompt prompts[] = {
      {precision, "AZ-Prec.", NumericPrompt::AzPrecision},
      {precision, "El-Prec.", NumericPrompt::ElPrecision},
      {offset, "AZ-Offset", NumericPrompt::AzOffset},
      {offset, "El-Offset", NumericPrompt::ElOffset},
      {qth, "Latitude", NumericPrompt::Latitude},
      {qth, "Longitude", NumericPrompt::Longitude},
  };
  for (const Prompt& p : prompts) {
    QAction* a = p.menu->addAction(QString::fromLatin1(p.text));
    connect(a, &QAction::triggered, this, Guarded(this, [this, which = p.which] { SettingPrompt(which); }));
  }
  QAction* locator = qth->addAction(QStringLiteral("QTH-Locator"));
  connect(locator, &QAction::triggered, this, Guarded(this, [this] { LocatorPrompt(); }));
  park = configMenu_->addMenu(QStringLiteral("Parkpos."));
  QAction* azPark = park->addAction(QStringLiteral("AZ-Parkpos"));
  QAction* elPark = park->addAction(QStringLiteral("EL-Parkpos."));
  connect(azPark, &QAction::triggered, this,
          Guarded(this, [this] { SettingPrompt(NumericPrompt::AzParkPosition); }));
  connect(elPark, &QAction::triggered, this,
          Guarded(this, [this] { SettingPrompt(NumericPrompt::ElParkPosition); }));
  configMenu_->addSeparator();
  QAction* table = configMenu_->addAction(QStringLiteral("Cfg-Table"));
  connect(table, &QAction::triggered, this, Guarded(this, [this] { ShowConfigTable(); }));
  configMenu_->addSeparator();
  QAction* motion = configMenu_->addAction(QStringLiteral("Motion..."));
  motion->setToolTip(QStringLiteral("Watchdog, reversal delay, hysteresis, soft limits, quiet seconds"));
  connect(motion, &QAction::triggered, this, [this] { emit MotionRequested(); });
  preciseAction_ = configMenu_->addAction(QStringLiteral("Precise astronomy"));
  preciseAction_->setObjectName(QStringLiteral("PreciseAstronomyAction"));
  preciseAction_->setCheckable(true);
  preciseAction_->setToolTip(
      QStringLiteral("ERFA's Moon, Sun and radio sources ([Astronomy] Model=precise)"));
  connect(preciseAction_, &QAction::triggered, this, [this](bool on) {
    try {
      core_.SetPreciseAstronomy(on);
    } catch (const std::exception& e) {
      ui::ErrorBox(this, ui::FailureText(e));
    }
  });
  QAction* dxLocator = configMenu_->addAction(QString::fromLatin1(kDxLocatorCaption));
  dxLocator->setToolTip(QStringLiteral("The station at the other end of the Moon path, for the sky view"));
  connect(dxLocator, &QAction::triggered, this, Guarded(this, [this] { DxLocatorPrompt(); }));

  QMenu* track = bar->addMenu(QStringLiteral("Track"));
  track->setObjectName(QStringLiteral("TrackMenu"));
  track->setToolTipsVisible(true);
  QMenu* moon = track->addMenu(QStringLiteral("Moon"));
  for (std::size_t i = 0; i < kMoonBands.size(); ++i) {
    const std::uint16_t band = kMoonBands[i];
    QAction* a = moon->addAction(QStringLiteral("On ") + Qs(IntegerText(band)));
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, band] { core_.ChooseMoon(band); });
    moonActions_[i] = a;
  }
  QMenu* object = track->addMenu(QStringLiteral("Object"));
  sunAction_ = object->addAction(QStringLiteral("Sun"));
  cassiopeiaAction_ = object->addAction(QStringLiteral("Cassiopeia"));
  cygnusAction_ = object->addAction(QStringLiteral("Cygnus"));
  fixedPointAction_ = object->addAction(QStringLiteral("Fixpoint"));
  for (QAction* a : {sunAction_, cassiopeiaAction_, cygnusAction_, fixedPointAction_}) a->setCheckable(true);
  connect(sunAction_, &QAction::triggered, this, [this] { core_.ChooseObject(TargetKind::Sun); });
  connect(cassiopeiaAction_, &QAction::triggered, this,
          [this] { core_.ChooseObject(TargetKind::Cassiopeia); });
  connect(cygnusAction_, &QAction::triggered, this, [this] { core_.ChooseObject(TargetKind::Cygnus); });
  connect(fixedPointAction_, &QAction::triggered, this, [this] { core_.ChooseFixedPoint(); });
  QAction* winOrbit = track->addAction(QStringLiteral("WinOrbit"));
  winOrbit->setToolTip(QStringLiteral("WinOrbitClient"));
  connect(winOrbit, &QAction::triggered, this, [this] { core_.ChooseWinOrbit(); });
  parkAction_ = track->addAction(QStringLiteral("Park Antenna"));
  connect(parkAction_, &QAction::triggered, this, [this] { core_.ParkAntenna(); });
  QMenu* interval = track->addMenu(QStringLiteral("Interval"));
  const char* intervalTexts[] = {"30 Sec.", "1 Min.", "2 Min", "5 Min"};
  for (std::size_t i = 0; i < kIntervalCommandSeconds.size(); ++i) {
    QAction* a = interval->addAction(QString::fromLatin1(intervalTexts[i]));
    a->setCheckable(true);
    connect(a, &QAction::triggered, this,
            [this, seconds = kIntervalCommandSeconds[i]] { core_.ChooseInterval(seconds); });
    intervalActions_[i] = a;
  }
  track->addSeparator();
  QAction* stopCalc = track->addAction(QStringLiteral("Stop Calc."));
  connect(stopCalc, &QAction::triggered, this, [this] { core_.StopCalculation(); });
  startTrackingAction_ = track->addAction(QStringLiteral("Start tracking"));
  connect(startTrackingAction_, &QAction::triggered, this, [this] { core_.StartTracking(); });
  stopTrackingAction_ = track->addAction(QStringLiteral("Stop tracking"));
  connect(stopTrackingAction_, &QAction::triggered, this, [this] { core_.StopTracking(); });
  track->addSeparator();
  networkAction_ = track->addAction(QStringLiteral("Network control (rotctld)"));
  networkAction_->setCheckable(true);
  connect(networkAction_, &QAction::triggered, this, [this](bool on) { SetNetworkControl(on); });
  QAction* sky = track->addAction(QString::fromLatin1(ui::SkyViewWindow::kTitle));
  sky->setToolTip(QStringLiteral("Polar chart of the antenna, the target and the sky; the Moon's day"));
  connect(sky, &QAction::triggered, this, [this] { emit SkyViewRequested(); });

  QAction* about = bar->addAction(QStringLiteral("About"));
  connect(about, &QAction::triggered, this, [this] { emit AboutRequested(); });
}

void MainWindow::BuildToolBar(QWidget* client) {
  auto* toolBar = new QToolBar(client);
  toolBar->setObjectName(QStringLiteral("ToolBar"));
  toolBar->setGeometry(0, 0, kClientWidth, 29);
  toolBar->setMovable(false);
  toolBar->setFloatable(false);
  toolBar->setIconSize(QSize(16, 16));
  toolBar->setContentsMargins(8, 0, 0, 0);  // indent 8
  auto tool = [toolBar](const char* name, int width, const QString& hint, ui::Glyph glyph) {
    auto* b = new QToolButton(toolBar);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedSize(width, 20);
    b->setToolTip(hint);
    b->setIcon(ui::GlyphIcon(glyph));
    b->setAutoRaise(true);
    toolBar->addWidget(b);
    return b;
  };
  trackingOnButton_ = tool("TrackingOnToolButton", 60, QStringLiteral("Tracking on"), ui::Glyph::TrackOn);
  trackingOffButton_ = tool("TrackingOffToolButton", 60, QStringLiteral("Tracking off"), ui::Glyph::TrackOff);
  toolBar->addSeparator();
  auto* spacer = new QWidget(toolBar);
  spacer->setFixedWidth(3);
  toolBar->addWidget(spacer);
  toolBar->addSeparator();
  winOrbitButton_ =
      tool("WinOrbitToolButton", 45, QStringLiteral("Start WinOrbit cient"), ui::Glyph::Satellite);
  sunButton_ = tool("SunToolButton", 45, QStringLiteral("Calculate sun tracking data"), ui::Glyph::Sun);
  moonButton_ = tool("MoonToolButton", 45, QStringLiteral("Calculate moon tracking data"), ui::Glyph::Moon);
  parkButton_ = tool("ParkToolButton", 45, QStringLiteral("Move to park position"), ui::Glyph::Park);
  connect(trackingOnButton_, &QToolButton::clicked, this, [this] { core_.StartTracking(); });
  connect(trackingOffButton_, &QToolButton::clicked, this, [this] { core_.StopTracking(); });
  connect(winOrbitButton_, &QToolButton::clicked, this, [this] { core_.ChooseWinOrbit(); });
  connect(moonButton_, &QToolButton::clicked, this, [this] { core_.ChooseMoon(kMoonButtonBand); });
  connect(sunButton_, &QToolButton::clicked, this, [this] { core_.ChooseObject(TargetKind::Sun); });
  connect(parkButton_, &QToolButton::clicked, this, [this] { core_.ParkAntenna(); });
}

void MainWindow::BuildControls() {
  auto* client = new QWidget(this);
  client->setFixedSize(kClientWidth, kClientHeight);
  setCentralWidget(client);
  BuildToolBar(client);

  trackingGroup_ = new QGroupBox(QStringLiteral("Tracking Data:"), client);
  trackingGroup_->setObjectName(QStringLiteral("TrackingDataGroup"));
  trackingGroup_->setGeometry(8, 28, 329, 38);
  // Each target label reaches to the next one (the last to the inside edge of the
  // group's frame), so that longer texts than the placeholders ("AZ = 262.20°", a
  // satellite's name) are shown whole.
  const int insideRight = trackingGroup_->contentsRect().right() + 1;
  auto targetLabel = [this](const char* name, const char* text, int left, int right) {
    auto* l = new QLabel(QString::fromUtf8(text), trackingGroup_);
    l->setObjectName(QString::fromLatin1(name));
    SetColor(l, kNavy);
    SetBold(l, true);
    l->adjustSize();
    l->setGeometry(left, 16, right - left, l->height());
    return l;
  };
  targetNameLabel_ = targetLabel("TargetNameLabel", kObjectPlaceholder, 8, 150);
  targetAzLabel_ = targetLabel("TargetAzLabel", kAzPlaceholder, 152, 254);
  targetElLabel_ = targetLabel("TargetElLabel", kElPlaceholder, 256, insideRight);
  ui::CentreRowInGroup(*trackingGroup_, {targetNameLabel_, targetAzLabel_, targetElLabel_});

  antennaGroup_ = new QGroupBox(QStringLiteral("Antenna Data:"), client);
  antennaGroup_->setObjectName(QStringLiteral("AntennaDataGroup"));
  antennaGroup_->setGeometry(8, 72, 329, 55);
  auto positionLabel = [this](const char* name, const char* text, int left) {
    auto* l = new QLabel(QString::fromUtf8(text), antennaGroup_);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = l->font();
    f.setBold(true);
    f.setPixelSize(24);
    l->setFont(f);
    l->adjustSize();
    // 150 pixels wide, or up to the inside edge of the frame.
    l->setGeometry(left, 16, std::min(150, antennaGroup_->contentsRect().right() + 1 - left), l->height());
    return l;
  };
  antennaAzLabel_ = positionLabel("AntennaAzLabel", kAzPlaceholder, 16);
  antennaElLabel_ = positionLabel("AntennaElLabel", kElPlaceholder, 192);
  ui::CentreRowInGroup(*antennaGroup_, {antennaAzLabel_, antennaElLabel_});

  auto button = [client](const char* name, const QString& caption, QRect geometry) {
    auto* b = new QPushButton(caption, client);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(geometry);
    b->setAutoDefault(false);
    return b;
  };
  leftButton_ = button("LeftButton", QStringLiteral("&left"), {8, 136, 57, 25});
  leftButton_->setIcon(ui::GlyphIcon(ui::Glyph::Left));
  azFastButton_ = button("AzFastButton", QStringLiteral("fast"), {65, 136, 31, 25});
  azFastButton_->setToolTip(QStringLiteral("Shift-Key"));
  rightButton_ = button("RightButton", QStringLiteral("&right"), {96, 136, 57, 25});
  rightButton_->setIcon(ui::GlyphIcon(ui::Glyph::Right));
  rightButton_->setLayoutDirection(Qt::RightToLeft);  // glyph right of the caption
  upButton_ = button("UpButton", QStringLiteral("&up"), {192, 136, 57, 25});
  upButton_->setIcon(ui::GlyphIcon(ui::Glyph::Up));
  elFastButton_ = button("ElFastButton", QStringLiteral("fast"), {249, 136, 31, 25});
  elFastButton_->setToolTip(QStringLiteral("Strg-Key"));
  downButton_ = button("DownButton", QStringLiteral("&down"), {280, 136, 57, 25});
  downButton_->setIcon(ui::GlyphIcon(ui::Glyph::Down));
  downButton_->setLayoutDirection(Qt::RightToLeft);
  for (QPushButton* b : {leftButton_, rightButton_, upButton_, downButton_}) b->installEventFilter(this);
  // The two "fast" buttons are indicators only; they never take the focus away
  // from the direction buttons.
  azFastButton_->setFocusPolicy(Qt::NoFocus);
  elFastButton_->setFocusPolicy(Qt::NoFocus);

  auto* statusBar = new QStatusBar(client);
  statusBar->setGeometry(0, kClientHeight - 19, kClientWidth, 19);
  statusBar->setSizeGripEnabled(false);
  // The panels stand side by side with a 2-pixel gap; as in a classic status bar the
  // last one reaches to the right edge, so the UTC time has room beyond its nominal
  // 60 pixels. They are placed by hand: the status bar's own layout adds margins
  // that would leave the time cut off.
  const int widths[3] = {195, 65, 60};
  const char* names[3] = {"StatusPanel", "DatePanel", "TimePanel"};
  int x = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    auto* panel = new QLabel(statusBar);
    panel->setObjectName(QString::fromLatin1(names[i]));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    if (i > 0) panel->setAlignment(Qt::AlignCenter);
    const int width = i < 2 ? widths[i] : std::max(widths[i], kClientWidth - x);
    panel->setGeometry(x, 0, width, 19);
    x += width + 2;
    statusPanels_[i] = panel;
  }

  setFixedSize(sizeHint());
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
  SetText(statusPanels_[0], v.Status);
  if (v.ClockUtc) {
    statusPanels_[1]->setText(ui::UtcDateText(*v.ClockUtc));
    statusPanels_[2]->setText(QStringLiteral("UTC = ") + ui::UtcTimeText(*v.ClockUtc));
  }

  for (std::size_t i = 0; i < moonActions_.size(); ++i) {
    moonActions_[i]->setChecked((v.Marks & (1u << i)) != 0);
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
  preciseAction_->setChecked(v.PreciseAstronomy);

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

void MainWindow::ViewChanged() { Render(); }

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
