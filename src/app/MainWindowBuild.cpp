// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's menus, tool bar and controls, built once; each command forwards
// to the station core.
#include "app/MainWindow.h"
#include <QActionGroup>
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
#include "stationqt/IdlePoller.h"
#include "stationqt/NetworkControl.h"
#include "stationqt/RotctlServer.h"

namespace zabs {

using namespace mainwindow;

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
  QAction* mechanics = configMenu_->addAction(QStringLiteral("Mechanics..."));
  mechanics->setObjectName(QStringLiteral("MechanicsAction"));
  mechanics->setToolTip(QStringLiteral("End stop, overlap, flip, horizon mask, keep-out zones, wrap side"));
  connect(mechanics, &QAction::triggered, this, [this] { emit MechanicsRequested(); });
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
  QAction* setup = configMenu_->addAction(QStringLiteral("Set-up..."));
  setup->setObjectName(QStringLiteral("SetupAction"));
  setup->setToolTip(QStringLiteral("A new station's place, port, encoders and pointing on one page"));
  connect(setup, &QAction::triggered, this, [this] { emit SetupRequested(); });
  QAction* portTest = configMenu_->addAction(QStringLiteral("Port test..."));
  portTest->setToolTip(QStringLiteral("The encoder lines of every group, and one motor line at a time"));
  connect(portTest, &QAction::triggered, this, [this] { emit PortTestRequested(); });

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
  wsjtxAction_ = track->addAction(QStringLiteral("WSJT-X link"));
  wsjtxAction_->setCheckable(true);
  wsjtxAction_->setToolTip(
      QStringLiteral("Follow WSJT-X's DX station over its UDP messages ([WSJT-X] in the "
                     "settings file: address, port, multicast group)"));
  connect(wsjtxAction_, &QAction::triggered, this, [this](bool on) { SetWsjtxLink(on); });
  auto* moveRules = new QActionGroup(this);
  for (std::size_t i = 0; i < moveRuleActions_.size(); ++i) {
    const wsjtx::MoveRuleKind kind = wsjtx::kMoveRuleChoices[i];
    QAction* a = track->addAction(Qs(wsjtx::MoveRuleMenuText(kind, receiveEndSeconds_)));
    a->setCheckable(true);
    a->setActionGroup(moveRules);
    connect(a, &QAction::triggered, this, [this, kind] { SetMoveRule(kind); });
    moveRuleActions_[i] = a;
  }
  moveRuleActions_[0]->setToolTip(
      QStringLiteral("Tracking moves whenever it needs to, also while WSJT-X receives"));
  moveRuleActions_[1]->setToolTip(
      QStringLiteral("While WSJT-X is heard, tracking moves only while it transmits"));
  moveRuleActions_[2]->setToolTip(
      QStringLiteral("While WSJT-X is heard, tracking moves only at the end of each receive period "
                     "([WSJT-X] MoveRule=rx-end:N sets N)"));
  QAction* sky = track->addAction(QString::fromLatin1(ui::SkyViewWindow::kTitle));
  sky->setToolTip(QStringLiteral("Polar chart of the antenna, the target and the sky; the Moon's day"));
  connect(sky, &QAction::triggered, this, [this] { emit SkyViewRequested(); });
  QAction* calibration = track->addAction(QStringLiteral("Calibration..."));
  calibration->setToolTip(QStringLiteral("Cross scans, Sun noise and the pointing model"));
  connect(calibration, &QAction::triggered, this, [this] { emit CalibrationRequested(); });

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

}  // namespace zabs
