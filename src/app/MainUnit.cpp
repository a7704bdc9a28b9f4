#include "app/MainUnit.h"

#include <QAbstractEventDispatcher>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QKeyEvent>
#include <QLocale>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QShowEvent>
#include <QTimeZone>
#include <algorithm>
#include <cstdio>
#include <exception>

#include "app/Autor.h"
#include "app/CfgTableUnit.h"
#include "app/Dialogs.h"
#include "app/FisPointUnit.h"
#include "app/EncoderUnit.h"
#include "app/Glyphs.h"
#include "app/GroupPlacement.h"
#include "app/MainFormRotator.h"
#include "app/RotctlServer.h"
#include "app/TrackDataUnit.h"
#include "app/TimeText.h"
#include "common/NumberText.h"
#include "port/ReadCycle.h"
#include "settings/Locator.h"
#include "settings/NetworkSettings.h"
#include "settings/Settings.h"

namespace zabs {
namespace {

constexpr int kClientWidth = 346;
constexpr int kClientHeight = 186;
const QColor kNavy(0, 0, 128);
const QColor kMaroon(128, 0, 0);

QString Qs(const std::string& s) { return QString::fromStdString(s); }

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

void SetColor(QLabel* label, const QColor& color) {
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

}  // namespace

MainFormSetup SetupForBackend(PortBackend& backend, Clock& clock) {
  MainFormSetup setup;
  setup.Bus = backend.Bus.get();
  setup.Time = &clock;
  setup.PortProblem = QString::fromStdString(backend.Problem);
  if (backend.Kind == PortBackendKind::Simulator) {
    setup.CaptionNote = QStringLiteral("  [simulated rotator]");
  } else if (backend.Kind == PortBackendKind::Disconnected) {
    setup.CaptionNote = QStringLiteral("  [port not connected]");
  }
  return setup;
}

TMainForm::TMainForm(const MainFormSetup& setup, QWidget* parent)
    : QMainWindow(parent),
      Time(*setup.Time),
      LptComp(*setup.Bus, *setup.Time),
      Manual(Station, Ind, [this] { WriteDrive(); }),
      Link(setup.MakeConversation ? setup.MakeConversation() : MakeTrackerConversation()),
      portProblem_(setup.PortProblem) {
  // The stored values of the port component, in this order: all motor lines and
  // the group select of LPT1 are off before anything else happens.
  LptComp.SelectPort(1);
  LptComp.Pause = false;
  LptComp.WriteData(0);
  LptComp.WriteControl(0);

  setWindowTitle(QString::fromLatin1(kCaption) + setup.CaptionNote);
  setWindowIcon(ui::WindowIcon());
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setFont(ui::WindowFont());

  BuildMenu();
  ConnectConfigMenu();
  BuildControls();

  TimerT = new QTimer(this);
  TimerT->setObjectName(QStringLiteral("TimerT"));
  TimerT->setInterval(200);
  TimerT->setSingleShot(true);  // each tick restarts it, 200 ms after its own end
  connect(TimerT, &QTimer::timeout, this, &TMainForm::TimerTTimer);

  UtcTimer = new QTimer(this);
  UtcTimer->setObjectName(QStringLiteral("UtcTimer"));
  UtcTimer->setInterval(1000);
  connect(UtcTimer, &QTimer::timeout, this, &TMainForm::UtcTimerTimer);

  WinOrbitTimer = new QTimer(this);
  WinOrbitTimer->setObjectName(QStringLiteral("WinOrbitTimer"));
  WinOrbitTimer->setInterval(kWinOrbitPollIntervalMs);
  connect(WinOrbitTimer, &QTimer::timeout, this, &TMainForm::WinOrbitTimerTimer);

  // The idle poll: a status read about once a millisecond while nothing else is to
  // do. The 1 ms wait is the event loop's own, so a message that arrives meanwhile
  // is handled at once and the wait costs a single system call. When the
  // component answers "done" (Pause set) the poll rests until the event loop wakes
  // up for the next message.
  IdleTimer = new QTimer(this);
  IdleTimer->setTimerType(Qt::PreciseTimer);
  IdleTimer->setInterval(1);
  connect(IdleTimer, &QTimer::timeout, this, [this] {
    if (LptComp.IdleRead()) IdleTimer->stop();
  });
  if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
    connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] {
      if (idlePollEnabled_ && !IdleTimer->isActive()) IdleTimer->start();
    });
  }
  idlePollEnabled_ = setup.IdlePollEnabled;

  FormCreate();

  TimerT->start();
  UtcTimer->start();
  if (setup.IdlePollEnabled) IdleTimer->start();

  if (!portProblem_.isEmpty()) {
    QTimer::singleShot(0, this, [this] { ui::WarningBox(this, portProblem_); });
  }
}

TMainForm::~TMainForm() {
  // The server goes before the rotator it serves.
  delete NetServer;
  NetServer = nullptr;
  // Whatever ended the program, no motor line stays on.
  LptComp.WriteData(0);
}

void TMainForm::BuildMenu() {
  QMenuBar* bar = menuBar();
  FileMenu = bar->addMenu(QStringLiteral("File"));
  SaveConfig = FileMenu->addAction(QStringLiteral("Save Config"));
  Exit = FileMenu->addAction(QStringLiteral("Exit"));
  connect(SaveConfig, &QAction::triggered, this, Guarded(this, [this] { CfgSaveClick(); }));
  connect(Exit, &QAction::triggered, this, Guarded(this, [this] { ExitClick(); }));

  ConfigMenu = bar->addMenu(QStringLiteral("Config"));
  ConfigMenu->setToolTipsVisible(true);
  QMenu* lpt = ConfigMenu->addMenu(QStringLiteral("LPT"));
  LPT1 = lpt->addAction(QStringLiteral("LPT1"));
  LPT2 = lpt->addAction(QStringLiteral("LPT2"));
  for (QAction* a : {LPT1, LPT2}) {
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, a] { LPTxClick(a); });
  }
  LPT1->setChecked(true);
  QMenu* encoder = ConfigMenu->addMenu(QStringLiteral("Encoder"));
  encoder->setToolTipsVisible(true);
  AZP3601 = encoder->addAction(QStringLiteral("AZ-Encoder"));
  ELP3601 = encoder->addAction(QStringLiteral("EL-Encoder"));
  for (QAction* a : {AZP3601, ELP3601}) a->setToolTip(QStringLiteral("Pulses per 360\u00B0"));
  QMenu* precision = ConfigMenu->addMenu(QStringLiteral("Precision"));
  AZPrec = precision->addAction(QStringLiteral("AZ-Prec."));
  ElPrec = precision->addAction(QStringLiteral("El-Prec."));
  QMenu* offset = ConfigMenu->addMenu(QStringLiteral("Offset"));
  AntAZOffset = offset->addAction(QStringLiteral("AZ-Offset"));
  AntElOffset = offset->addAction(QStringLiteral("El-Offset"));
  QMenu* qth = ConfigMenu->addMenu(QStringLiteral("QTH"));
  Latitude = qth->addAction(QStringLiteral("Latitude"));
  Longitude = qth->addAction(QStringLiteral("Longitude"));
  QTHLocator = qth->addAction(QStringLiteral("QTH-Locator"));
  QMenu* park = ConfigMenu->addMenu(QStringLiteral("Parkpos."));
  AzParkPos = park->addAction(QStringLiteral("AZ-Parkpos"));
  ELParkpos = park->addAction(QStringLiteral("EL-Parkpos."));
  ConfigMenu->addSeparator();
  CfgTable = ConfigMenu->addAction(QStringLiteral("Cfg-Table"));

  TrackMenu = bar->addMenu(QStringLiteral("Track"));
  TrackMenu->setToolTipsVisible(true);
  QMenu* moon = TrackMenu->addMenu(QStringLiteral("Moon"));
  On144 = moon->addAction(QStringLiteral("On 144"));
  On432 = moon->addAction(QStringLiteral("On 432"));
  On1296 = moon->addAction(QStringLiteral("On 1296"));
  On2304 = moon->addAction(QStringLiteral("On 2304"));
  On5760 = moon->addAction(QStringLiteral("On 5760"));
  On10368 = moon->addAction(QStringLiteral("On 10368"));
  QMenu* object = TrackMenu->addMenu(QStringLiteral("Object"));
  Sun = object->addAction(QStringLiteral("Sun"));
  Cassiopeia = object->addAction(QStringLiteral("Cassiopeia"));
  Cygnus = object->addAction(QStringLiteral("Cygnus"));
  Fixpoint = object->addAction(QStringLiteral("Fixpoint"));
  for (QAction* a : {On144, On432, On1296, On2304, On5760, On10368, Sun, Cassiopeia, Cygnus, Fixpoint}) {
    a->setCheckable(true);
  }
  // A check mark is set and removed only by the handlers, never by the click itself.
  for (QAction* a : {On144, On432, On1296, On2304, On5760, On10368}) {
    connect(a, &QAction::triggered, this, [this, a] { a->setChecked(!a->isChecked()); MoonClick(a); });
  }
  for (QAction* a : {Sun, Cassiopeia, Cygnus, Fixpoint}) {
    connect(a, &QAction::triggered, this, [this, a] { a->setChecked(!a->isChecked()); FP_Click(a); });
  }
  WinOrbit = TrackMenu->addAction(QStringLiteral("WinOrbit"));
  WinOrbit->setToolTip(QStringLiteral("WinOrbitClient"));
  connect(WinOrbit, &QAction::triggered, this, [this] { WinOrbitClick(); });
  ParkAntenna = TrackMenu->addAction(QStringLiteral("Park Antenna"));
  ParkAntenna->setEnabled(false);
  connect(ParkAntenna, &QAction::triggered, this, [this] { ParkAntennaClick(); });
  QMenu* interval = TrackMenu->addMenu(QStringLiteral("Interval"));
  N30Sec = interval->addAction(QStringLiteral("30 Sec."));
  N1Min = interval->addAction(QStringLiteral("1 Min."));
  N2Min = interval->addAction(QStringLiteral("2 Min"));
  N5Min = interval->addAction(QStringLiteral("5 Min"));
  for (QAction* a : {N30Sec, N1Min, N2Min, N5Min}) {
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, a] { intervalClick(a); });
  }
  TrackMenu->addSeparator();
  StopCalc = TrackMenu->addAction(QStringLiteral("Stop Calc."));
  connect(StopCalc, &QAction::triggered, this, [this] { StopCalcClick(); });
  StartTracking = TrackMenu->addAction(QStringLiteral("Start tracking"));
  StartTracking->setEnabled(false);
  connect(StartTracking, &QAction::triggered, this, [this] { StartTrackingClick(); });
  Stoptracking = TrackMenu->addAction(QStringLiteral("Stop tracking"));
  connect(Stoptracking, &QAction::triggered, this, [this] { StopTrackingClick(); });
  TrackMenu->addSeparator();
  NetworkControl = TrackMenu->addAction(QStringLiteral("Network control (rotctld)"));
  NetworkControl->setCheckable(true);
  connect(NetworkControl, &QAction::triggered, this, [this](bool on) { NetworkControlClick(on); });

  About1 = bar->addAction(QStringLiteral("About"));
  connect(About1, &QAction::triggered, this, [this] { About1Click(); });
}

void TMainForm::BuildToolBar(QWidget* client) {
  ToolBar1 = new QToolBar(client);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setGeometry(0, 0, kClientWidth, 29);
  ToolBar1->setMovable(false);
  ToolBar1->setFloatable(false);
  ToolBar1->setIconSize(QSize(16, 16));
  ToolBar1->setContentsMargins(8, 0, 0, 0);  // indent 8
  auto tool = [this](int width, const QString& hint, ui::Glyph glyph, bool enabled) {
    auto* b = new QToolButton(ToolBar1);
    b->setFixedSize(width, 20);
    b->setToolTip(hint);
    b->setIcon(ui::GlyphIcon(glyph));
    b->setAutoRaise(true);
    b->setEnabled(enabled);
    ToolBar1->addWidget(b);
    return b;
  };
  SpeedButton1 = tool(60, QStringLiteral("Tracking on"), ui::Glyph::TrackOn, false);
  SpeedButton2 = tool(60, QStringLiteral("Tracking off"), ui::Glyph::TrackOff, false);
  ToolBar1->addSeparator();
  auto* spacer = new QWidget(ToolBar1);
  spacer->setFixedWidth(3);
  ToolBar1->addWidget(spacer);
  ToolBar1->addSeparator();
  SpeedButton3 = tool(45, QStringLiteral("Start WinOrbit cient"), ui::Glyph::Satellite, true);
  SpeedButton5 = tool(45, QStringLiteral("Calculate sun tracking data"), ui::Glyph::Sun, true);
  SpeedButton4 = tool(45, QStringLiteral("Calculate moon tracking data"), ui::Glyph::Moon, true);
  SpeedButton7 = tool(45, QStringLiteral("Move to park position"), ui::Glyph::Park, false);
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { StartTrackingClick(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { StopTrackingClick(); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { WinOrbitClick(); });
  connect(SpeedButton4, &QToolButton::clicked, this, [this] { MoonClick(SpeedButton4); });
  connect(SpeedButton5, &QToolButton::clicked, this, [this] { FP_Click(SpeedButton5); });
  connect(SpeedButton7, &QToolButton::clicked, this, [this] { ParkAntennaClick(); });
}

void TMainForm::BuildControls() {
  auto* client = new QWidget(this);
  client->setFixedSize(kClientWidth, kClientHeight);
  setCentralWidget(client);
  BuildToolBar(client);

  GroupBox2 = new QGroupBox(QStringLiteral("Tracking Data:"), client);
  GroupBox2->setGeometry(8, 28, 329, 38);
  // Each target label reaches to the next one (the last to the inside edge of the
  // group's frame), so that longer texts than the placeholders ("AZ = 262.20°", a
  // satellite's name) are shown whole.
  const int insideRight = GroupBox2->contentsRect().right() + 1;
  auto targetLabel = [this](const char* text, int left, int right) {
    auto* l = new QLabel(QString::fromUtf8(text), GroupBox2);
    SetColor(l, kNavy);
    SetBold(l, true);
    l->adjustSize();
    l->setGeometry(left, 16, right - left, l->height());
    return l;
  };
  ObjektLabel = targetLabel(kObjectPlaceholder, 8, 150);
  TrackAzLabel = targetLabel(kAzPlaceholder, 152, 254);
  TrackElLabel = targetLabel(kElPlaceholder, 256, insideRight);
  ui::CentreRowInGroup(*GroupBox2, {ObjektLabel, TrackAzLabel, TrackElLabel});

  GroupBox1 = new QGroupBox(QStringLiteral("Antenna Data:"), client);
  GroupBox1->setGeometry(8, 72, 329, 55);
  auto positionLabel = [this](const char* text, int left) {
    auto* l = new QLabel(QString::fromUtf8(text), GroupBox1);
    QFont f = l->font();
    f.setBold(true);
    f.setPixelSize(24);
    l->setFont(f);
    l->adjustSize();
    // 150 pixels wide, or up to the inside edge of the frame.
    l->setGeometry(left, 16, std::min(150, GroupBox1->contentsRect().right() + 1 - left), l->height());
    return l;
  };
  AzLabel = positionLabel(kAzPlaceholder, 16);
  ElLabel = positionLabel(kElPlaceholder, 192);
  ui::CentreRowInGroup(*GroupBox1, {AzLabel, ElLabel});

  auto button = [client](const QString& caption, QRect geometry) {
    auto* b = new QPushButton(caption, client);
    b->setGeometry(geometry);
    b->setAutoDefault(false);
    return b;
  };
  AzLeftButton = button(QStringLiteral("&left"), {8, 136, 57, 25});
  AzLeftButton->setIcon(ui::GlyphIcon(ui::Glyph::Left));
  ButtonAzFast = button(QStringLiteral("fast"), {65, 136, 31, 25});
  ButtonAzFast->setToolTip(QStringLiteral("Shift-Key"));
  AzRightButton = button(QStringLiteral("&right"), {96, 136, 57, 25});
  AzRightButton->setIcon(ui::GlyphIcon(ui::Glyph::Right));
  AzRightButton->setLayoutDirection(Qt::RightToLeft);  // glyph right of the caption
  ElUpButton = button(QStringLiteral("&up"), {192, 136, 57, 25});
  ElUpButton->setIcon(ui::GlyphIcon(ui::Glyph::Up));
  ButtonElFast = button(QStringLiteral("fast"), {249, 136, 31, 25});
  ButtonElFast->setToolTip(QStringLiteral("Strg-Key"));
  ElDownButton = button(QStringLiteral("&down"), {280, 136, 57, 25});
  ElDownButton->setIcon(ui::GlyphIcon(ui::Glyph::Down));
  ElDownButton->setLayoutDirection(Qt::RightToLeft);
  for (QPushButton* b : {AzLeftButton, AzRightButton, ElUpButton, ElDownButton}) {
    b->installEventFilter(this);
  }
  // The two "fast" buttons are indicators only; they never take the focus away
  // from the direction buttons.
  ButtonAzFast->setFocusPolicy(Qt::NoFocus);
  ButtonElFast->setFocusPolicy(Qt::NoFocus);

  StatusBar1 = new QStatusBar(client);
  StatusBar1->setGeometry(0, kClientHeight - 19, kClientWidth, 19);
  StatusBar1->setSizeGripEnabled(false);
  // The panels stand side by side with a 2-pixel gap; as in a classic status bar the
  // last one reaches to the right edge, so the UTC time has room beyond its nominal
  // 60 pixels. They are placed by hand: the status bar's own layout adds margins
  // that would leave the time cut off.
  const int widths[3] = {195, 65, 60};
  int x = 0;
  for (int i = 0; i < 3; ++i) {
    StatusPanel[i] = new QLabel(StatusBar1);
    StatusPanel[i]->setFrameShape(QFrame::Panel);
    StatusPanel[i]->setFrameShadow(QFrame::Sunken);
    if (i > 0) StatusPanel[i]->setAlignment(Qt::AlignCenter);
    const int width = i < 2 ? widths[i] : std::max(widths[i], kClientWidth - x);
    StatusPanel[i]->setGeometry(x, 0, width, 19);
    x += width + 2;
  }
  StatusPanel[0]->setText(QStringLiteral("Status = ok!"));

  setFixedSize(sizeHint());
  ShowIndicators();
}

void TMainForm::FormCreate() {
  Station.AzPulsesPer360 = 360;
  Station.ElPulsesPer360 = 360;
  Station.AzExcessValue = 0;
  Station.ElExcessValue = 0;
  // Temporary files of saves that were killed half-way go first.
  const StaleFileCleanup cleanup = RemoveStaleTemporaryFiles(SettingsFilePath(CurrentDirectoryText()));
  if (!cleanup.Problems.empty()) {
    std::string text;
    for (const std::string& problem : cleanup.Problems) text += (text.empty() ? "" : "\n") + problem;
    QTimer::singleShot(0, this, [this, text = Qs(text)] { ui::WarningBox(this, text); });
  }
  IniFileLesen();
  StartNetworkControl();
}

void TMainForm::StartNetworkControl() {
  netRotator_ = std::make_unique<MainFormRotator>(*this);
  netRotator_->HaltOtherSources = [this] {
    if (TrackDataForm) TrackDataForm->Timer1->stop();
  };
  NetServer = new RotctlServer(*netRotator_, this);
  connect(NetServer, &RotctlServer::ProblemReported, this, [this](const QString& text) { SetStatus(text); });
  const NetworkSettings net = LoadNetworkSettings(SettingsFilePath(CurrentDirectoryText()));
  NetServer->SetIdleLimit(std::chrono::seconds(net.IdleSeconds));
  NetworkControl->setChecked(net.Enabled);
  if (net.Enabled) NetServer->Start(Qs(net.Address), net.Port);
}

void TMainForm::NetworkControlClick(bool on) {
  NetworkControl->setChecked(on);
  if (on) {
    // The address and port come from the settings file only (loopback unless the
    // file names another address).
    const NetworkSettings net = LoadNetworkSettings(SettingsFilePath(CurrentDirectoryText()));
    NetServer->SetIdleLimit(std::chrono::seconds(net.IdleSeconds));
    NetServer->Start(Qs(net.Address), net.Port);
  } else {
    NetServer->Stop();
  }
  try {
    SaveNetworkEnabled(SettingsFilePath(CurrentDirectoryText()), on);
  } catch (const std::exception& e) {
    ui::ErrorBox(this, ui::FailureText(e));
  }
}

void TMainForm::FormActivate() {
  AzLeftButton->setFocus(Qt::ActiveWindowFocusReason);
}

void TMainForm::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange) {
    if (isActiveWindow()) {
      FormActivate();
    } else {
      // The release of a held key or mouse button goes elsewhere now (another
      // window, a message box): the line it holds must not run on unseen.
      ReleaseManualLines();
    }
  } else if (event->type() == QEvent::WindowStateChange && isMinimized()) {
    ReleaseManualLines();
  }
  QMainWindow::changeEvent(event);
}

void TMainForm::showEvent(QShowEvent* event) {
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

void TMainForm::IniFileLesen() {
  const StationLoadResult loaded =
      LoadStationSettings(SettingsFilePath(CurrentDirectoryText()), Station);
  if (loaded.LptChosen) {
    LPT1->setChecked(Station.LptPort == 1);
    LPT2->setChecked(Station.LptPort == 2);
    LptComp.SelectPort(Station.LptPort);
  }
  QAction* const intervals[] = {N30Sec, N1Min, N2Min, N5Min};
  for (std::size_t i = 0; i < kIntervalCommandSeconds.size(); ++i) {
    intervals[i]->setChecked(Station.TrackInterval == kIntervalCommandSeconds[i]);
  }
  if (!loaded.ReadProblem.empty()) {
    QTimer::singleShot(0, this, [this, text = Qs(loaded.ReadProblem)] { ui::WarningBox(this, text); });
  }
}

void TMainForm::IniFileSchreiben() {
  // The LPT choice as the menu shows it; LptPort always agrees with the marks.
  Station.LptPort = LPT2->isChecked() ? 2 : 1;
  SaveStationSettings(SettingsFilePath(CurrentDirectoryText()), Station);
  emit SettingsSaved();
}

void TMainForm::WriteDrive() {
  // After the shut-down no handler may switch a line on again, whatever calls it.
  if (shutDown_) Station.DriveWord = 0;
  LptComp.WriteData(static_cast<std::uint8_t>(Station.DriveWord & 0xFF));
}

void TMainForm::ReleaseManualLines() {
  // With tracking on the lines are the pointing step's, and its next step sets them.
  if (Station.TrackingActive) return;
  Manual.AzFastKeyHeld = Manual.ElFastKeyHeld = false;
  const bool anyLine = Station.DriveWord != 0 || !(Ind == Indicators{});
  Ind = Indicators{};
  if (anyLine) {
    Station.DriveWord = 0;
    WriteDrive();
  }
  ShowIndicators();
}

void TMainForm::ShowIndicators() {
  SetBold(AzLeftButton, Ind.AzLeft);
  SetBold(AzRightButton, Ind.AzRight);
  SetBold(ElUpButton, Ind.ElUp);
  SetBold(ElDownButton, Ind.ElDown);
  SetBold(ButtonAzFast, Ind.AzFast);
  SetBold(ButtonElFast, Ind.ElFast);
}

void TMainForm::SetStatus(const QString& text) { StatusPanel[0]->setText(text); }
QString TMainForm::Status() const { return StatusPanel[0]->text(); }

void TMainForm::ReportTickFailure(const QString& what) {
  if (tickFailureReported_) return;
  tickFailureReported_ = true;
  ui::ErrorBox(this, QStringLiteral("The position poll failed: %1\nPolling goes on.").arg(what));
}

void TMainForm::TimerTTimer() {
  TimerT->stop();
  try {
    const EncoderLines lines = RunReadCycle(LptComp, Time, Station.DriveWord);
    const DecodeResult shown = DecodeEncoders(Station, lines, Work);
    if (shown.AzText) AzLabel->setText(Qs(*shown.AzText));
    if (shown.ElText) ElLabel->setText(Qs(*shown.ElText));
    if (Station.TrackingActive) TrackingObject();
    // A device failure after start is shown once, after the tick has finished.
    const std::string failure = LptComp.Bus().TakeFailure();
    if (!failure.empty()) {
      QTimer::singleShot(0, this, [this, text = Qs(failure)] { ui::WarningBox(this, text); });
    }
  } catch (const std::exception& e) {
    ReportTickFailure(QString::fromLocal8Bit(e.what()));
  } catch (...) {
    ReportTickFailure(QStringLiteral("unknown error"));
  }
  TimerT->start();
}

void TMainForm::TrackingObject() {
  if (!zabs::PointingStep(Station, Ind, [this] { WriteDrive(); })) {
    SetStatus(QStringLiteral("Status = Elevation < 0\u00B0"));
  }
  ShowIndicators();
}

void TMainForm::StopTrackingClick() {
  if (!Station.TrackingActive) return;
  Station.TrackingActive = false;
  SetStatus(QStringLiteral("Status = not tracking"));
  Station.DriveWord = 0;
  WriteDrive();
  Ind = Indicators{};
  ShowIndicators();
}

void TMainForm::ColourTargetLabels(bool aboveHorizon) {
  const QColor colour = aboveHorizon ? kNavy : kMaroon;
  for (QLabel* l : {ObjektLabel, TrackAzLabel, TrackElLabel}) SetColor(l, colour);
}

void TMainForm::StartTrackingClick() {
  Station.TrackingActive = Station.ElTarget >= 0;
  if (!Station.TrackingActive) {
    // A target below the horizon is refused, and the command says so from now on.
    StartTracking->setText(QStringLiteral("StartTracking"));
    SetStatus(QStringLiteral("Status = not tracking"));
    Station.DriveWord = 0;
    WriteDrive();
    Ind = Indicators{};
    ShowIndicators();
    return;
  }
  // Without a target shown the pointing step takes over from the next poll tick.
  if (TrackAzLabel->text() == QString::fromUtf8(kAzPlaceholder)) return;
  SetStatus(QStringLiteral("Status = tracking"));
  StartTrackingDrive(Station, Ind, [this] { WriteDrive(); });
  ShowIndicators();
}

void TMainForm::StopWinOrbitLink() {
  WinOrbitTimer->stop();
  Link.Stop();
  SetStatus(QString::fromLatin1(kWinOrbitNotConnected));
}

void TMainForm::WinOrbitClick() {
  StopTrackingClick();
  if (TrackDataForm) {
    TrackDataForm->Timer1->stop();
    if (TrackDataForm->isVisible()) TrackDataForm->close();
  }
  TrackAzLabel->setText(QString::fromUtf8(kAzPlaceholder));
  TrackElLabel->setText(QString::fromUtf8(kElPlaceholder));
  for (QAction* a : {On144, On432, On1296, On2304, On5760, On10368, Cygnus, Cassiopeia, Sun}) {
    a->setChecked(false);
  }
  Station.TargetKind = TargetKind::WinOrbit;
  ObjektLabel->setText(QString::fromLatin1(kWinOrbitObjectText));
  // The first poll comes one period later; the target stays until a position comes.
  // While the link runs, choosing it again keeps its rhythm: restarting the timer on
  // every click would postpone the poll for as long as the user keeps clicking.
  if (!WinOrbitTimer->isActive()) WinOrbitTimer->start(kWinOrbitPollIntervalMs);
}

void TMainForm::WinOrbitTimerTimer() {
  const WinOrbitPoll poll = Link.Poll(Station);
  SetStatus(Qs(poll.Status));
  if (poll.ObjektText) ObjektLabel->setText(Qs(*poll.ObjektText));
  if (poll.TrackAzText) TrackAzLabel->setText(Qs(*poll.TrackAzText));
  if (poll.TrackElText) TrackElLabel->setText(Qs(*poll.TrackElText));
  if (poll.Colour) ColourTargetLabels(*poll.Colour == LabelColour::Navy);
  if (poll.PointingDue) TrackingObject();
}

void TMainForm::HaltWinOrbitPoll() { WinOrbitTimer->stop(); }

void TMainForm::MoonClick(QObject* sender) {
  StopTrackingClick();
  ObjektLabel->setText(QStringLiteral("Object = Moon"));
  for (QAction* a : {Sun, Cassiopeia, Cygnus}) a->setChecked(false);
  if (WinOrbitTimer->isActive()) StopWinOrbitLink();
  struct Band {
    QAction* command;
    std::uint16_t mhz;
  };
  const Band bands[] = {{On144, 144},   {On432, 432},   {On1296, 1296},
                        {On2304, 2304}, {On5760, 5760}, {On10368, 10368}};
  for (const Band& b : bands) {
    const bool chosen = sender == b.command || (sender == SpeedButton4 && b.mhz == 1296);
    if (chosen) Station.MoonBand = b.mhz;
    b.command->setChecked(chosen);
  }
  Station.TargetKind = TargetKind::Moon;
  if (TrackDataForm) {
    TrackDataForm->setWindowTitle(QStringLiteral(" Moon tracking data:   ") + Qs(IntegerText(Station.MoonBand)) +
                                   QStringLiteral("MHz"));
    TrackDataForm->ShowAnew();
  }
  AzLeftButton->setFocus();
}

void TMainForm::FP_Click(QObject* sender) {
  StopTrackingClick();
  for (QAction* a : {On144, On432, On1296, On2304, On5760, On10368}) a->setChecked(false);
  if (WinOrbitTimer->isActive()) StopWinOrbitLink();
  QAction* chosen = sender == SpeedButton5 ? Sun : qobject_cast<QAction*>(sender);
  for (QAction* a : {Sun, Cassiopeia, Cygnus, Fixpoint}) a->setChecked(a == chosen);
  struct Object {
    QAction* command;
    TargetKind kind;
    const char* name;
  };
  const Object objects[] = {{Sun, TargetKind::Sun, "Sun"},
                            {Cassiopeia, TargetKind::Cassiopeia, "Cassiopeia"},
                            {Cygnus, TargetKind::Cygnus, "Cygnus"},
                            {Fixpoint, TargetKind::Fixpoint, nullptr}};
  const Object* object = nullptr;
  for (const Object& o : objects) {
    if (o.command == chosen) object = &o;
  }
  if (!object) return;
  Station.TargetKind = object->kind;
  if (object->name) {
    ObjektLabel->setText(QStringLiteral("Object = ") + QString::fromLatin1(object->name));
    if (TrackDataForm) {
      TrackDataForm->setWindowTitle(QStringLiteral(" %1 tracking data:").arg(QString::fromLatin1(object->name)));
    }
  }
  if (TrackDataForm && TrackDataForm->isVisible()) TrackDataForm->close();
  if (object->name) {
    if (TrackDataForm) TrackDataForm->ShowAnew();
  } else {
    // The fixed point is computed in its own window; until "Go" the last target stays.
    if (TrackDataForm) TrackDataForm->Timer1->stop();
    if (FixPointForm) FixPointForm->ShowAtDesignedPlace();
  }
}

void TMainForm::StopCalcClick() {
  if (TrackDataForm) TrackDataForm->Timer1->stop();
  HaltWinOrbitPoll();
  for (QAction* a : {On144, On432, On1296, On2304, On5760, On10368, Cygnus, Cassiopeia}) {
    a->setChecked(false);
  }
  Station.TargetKind = TargetKind::None;
  TrackAzLabel->setText(QString::fromUtf8(kAzPlaceholder));
  TrackElLabel->setText(QString::fromUtf8(kElPlaceholder));
  ObjektLabel->setText(QString::fromUtf8(kObjectPlaceholder));
}

void TMainForm::intervalClick(QAction* sender) {
  QAction* const commands[] = {N30Sec, N1Min, N2Min, N5Min};
  for (std::size_t i = 0; i < kIntervalCommandSeconds.size(); ++i) {
    commands[i]->setChecked(commands[i] == sender);
    if (commands[i] == sender) Station.TrackInterval = kIntervalCommandSeconds[i];
  }
}

void TMainForm::ParkAntennaClick() {
  StopTrackingClick();
  if (TrackDataForm) TrackDataForm->Timer1->stop();
  WinOrbitTimer->stop();
  if (TrackDataForm && TrackDataForm->isVisible()) TrackDataForm->close();
  for (QAction* a : {On144, On432, On1296, On2304, On5760, On10368, Cygnus, Cassiopeia}) {
    a->setChecked(false);
  }
  ObjektLabel->setText(QStringLiteral("Object = ParkPosition"));
  ParkDrive(Station, Ind, [this] { WriteDrive(); });
  TrackAzLabel->setText(Qs(TargetAzText(Station.AzTarget)));
  TrackElLabel->setText(Qs(TargetElText(Station.ElTarget)));
  SetStatus(QStringLiteral("Status = Find parking position!"));
  ShowIndicators();
}

void TMainForm::UtcTimerTimer() {
  const double utc = Time.LocalNow() + Time.UtcOffsetDays();
  StatusPanel[1]->setText(ui::UtcDateText(utc));
  StatusPanel[2]->setText(QStringLiteral("UTC = ") + ui::UtcTimeText(utc));
  if (TrackAzLabel->text() != QString::fromUtf8(kAzPlaceholder)) {
    const bool canStart = !Station.TrackingActive;
    StartTracking->setEnabled(canStart);
    SpeedButton1->setEnabled(canStart);
    Stoptracking->setEnabled(!StartTracking->isEnabled());
    SpeedButton2->setEnabled(!SpeedButton1->isEnabled());
  }
  ParkAntenna->setEnabled(true);
  SpeedButton3->setEnabled(true);
  SpeedButton4->setEnabled(true);
  SpeedButton7->setEnabled(true);
}

void TMainForm::LPTxClick(QAction* sender) {
  const int n = sender == LPT2 ? 2 : 1;
  LPT1->setChecked(n == 1);
  LPT2->setChecked(n == 2);
  LptComp.SelectPort(n);
  Station.LptPort = n;
  if (CfgForm && CfgForm->isVisible()) CfgForm->Label102->setText(Qs(IntegerText(n)));
}

void TMainForm::CfgSaveClick() { IniFileSchreiben(); }

void TMainForm::About1Click() {
  if (!AboutBox) return;
  AboutBox->move(332, 302);  // the designed position, not centred
  AboutBox->exec();
}

void TMainForm::ConnectConfigMenu() {
  // Opening the Config menu refreshes the table window's copy of the settings.
  connect(ConfigMenu, &QMenu::aboutToShow, this, [this] { Config1Click(); });
  connect(CfgTable, &QAction::triggered, this, Guarded(this, [this] { CfgTableClick(); }));
  connect(AZP3601, &QAction::triggered, this, Guarded(this, [this] { AZP3601Click(); }));
  connect(ELP3601, &QAction::triggered, this, Guarded(this, [this] { ELP3601Click(); }));
  connect(AntAZOffset, &QAction::triggered, this, Guarded(this, [this] { AntAZOffsetClick(); }));
  connect(AntElOffset, &QAction::triggered, this, Guarded(this, [this] { AntElOffsetClick(); }));
  connect(Latitude, &QAction::triggered, this, Guarded(this, [this] { LatitudeClick(); }));
  connect(Longitude, &QAction::triggered, this, Guarded(this, [this] { LongitudeClick(); }));
  connect(AzParkPos, &QAction::triggered, this, Guarded(this, [this] { AzParkPosClick(); }));
  connect(ELParkpos, &QAction::triggered, this, Guarded(this, [this] { ELParkposClick(); }));
  connect(AZPrec, &QAction::triggered, this, Guarded(this, [this] { AZPrecClick(); }));
  connect(ElPrec, &QAction::triggered, this, Guarded(this, [this] { ElPrecClick(); }));
  connect(QTHLocator, &QAction::triggered, this, Guarded(this, [this] { QTHLocatorClick(); }));
}

void TMainForm::Config1Click() {
  if (CfgForm) CfgForm->Snapshot = TakeCfgSnapshot(Station);
}

void TMainForm::CfgTableClick() {
  if (CfgForm) CfgForm->ShowAtDesignedPlace();  // an open window is not filled again
  activateWindow();
  AzLeftButton->setFocus(Qt::OtherFocusReason);
}

void TMainForm::AZP3601Click() {
  if (EncoderForm) EncoderForm->OpenFor(EncoderAxis::Az);
}

void TMainForm::ELP3601Click() {
  if (EncoderForm) EncoderForm->OpenFor(EncoderAxis::El);
}

void TMainForm::SettingPrompt(NumericPrompt which) {
  const NumericPromptSpec& spec = NumericPromptFor(which);
  const QString typed = ui::InputBox(this, QString::fromUtf8(spec.Caption),
                                     QString::fromUtf8(spec.Prompt),
                                     Qs(PromptDefaultText(which, Station)));
  CfgSnapshot unused;
  CfgSnapshot& snapshot = CfgForm ? CfgForm->Snapshot : unused;
  const PromptOutcome outcome = ApplyPromptEntry(which, typed.toStdString(), Station, snapshot);
  if (!outcome.Accepted) {
    ui::WarningBox(this, QString::fromLatin1(kInputErrorText));
    return;
  }
  if (CfgForm && CfgForm->isVisible()) {
    CfgForm->ValueLabel(spec.TableRow)->setText(Qs(outcome.LabelText));
  }
}

void TMainForm::AntAZOffsetClick() { SettingPrompt(NumericPrompt::AzOffset); }
void TMainForm::AntElOffsetClick() { SettingPrompt(NumericPrompt::ElOffset); }
void TMainForm::LatitudeClick() { SettingPrompt(NumericPrompt::Latitude); }
void TMainForm::LongitudeClick() { SettingPrompt(NumericPrompt::Longitude); }
void TMainForm::AzParkPosClick() { SettingPrompt(NumericPrompt::AzParkPosition); }
void TMainForm::ELParkposClick() { SettingPrompt(NumericPrompt::ElParkPosition); }
void TMainForm::AZPrecClick() { SettingPrompt(NumericPrompt::AzPrecision); }
void TMainForm::ElPrecClick() { SettingPrompt(NumericPrompt::ElPrecision); }

void TMainForm::QTHLocatorClick() {
  const QString typed = ui::InputBox(this, QString::fromLatin1(kLocatorCaption),
                                     QString::fromLatin1(kLocatorPrompt), Qs(QthLocatorText));
  const LocatorOutcome outcome = ApplyLocatorEntry(typed.toStdString(), QthLocatorText, Station);
  if (!outcome.Accepted) {
    ui::WarningBox(this, QString::fromLatin1(kInputErrorText));
    return;
  }
  // Only the labels of an open table window; its copies wait for the next opening
  // of the Config menu.
  if (CfgForm && CfgForm->isVisible()) {
    CfgForm->ValueLabel(CfgRow::QthLatitude)->setText(Qs(outcome.LatitudeLabelText));
    CfgForm->ValueLabel(CfgRow::QthLongitude)->setText(Qs(outcome.LongitudeLabelText));
  }
}

void TMainForm::Beenden() {
  if (shutDown_) return;
  shutDown_ = true;
  // First nothing may switch a motor line on again: every timer that could run a
  // pointing step or a poll (while the report box below is open, the event loop
  // goes on), every target source and tracking itself stop.
  TimerT->stop();
  UtcTimer->stop();
  idlePollEnabled_ = false;
  IdleTimer->stop();
  if (TrackDataForm) TrackDataForm->Timer1->stop();
  HaltWinOrbitPoll();
  Link.Stop();
  if (NetServer) NetServer->Stop();
  Station.TrackingActive = false;
  // Then every line off, and the group select.
  Station.DriveWord = 0;
  Manual.AzFastKeyHeld = Manual.ElFastKeyHeld = false;
  Ind = Indicators{};
  LptComp.WriteData(0);
  LptComp.WriteControl(0);
  if (TrackDataForm && TrackDataForm->isVisible()) TrackDataForm->close();
  if (CfgForm && CfgForm->isVisible()) CfgForm->close();
  // Last the settings; a failure is the caller's to report.
  IniFileSchreiben();
}

void TMainForm::FormClose() { Beenden(); }

void TMainForm::ExitClick() {
  // The same end as the close box: the shut-down runs (once) in closeEvent, which
  // reports a settings file that cannot be written and ends the program anyway.
  close();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (!shutDown_) {
    try {
      FormClose();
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

void TMainForm::EndBySignal() {
  endBySignal_ = true;
  close();
  // Leaves every event loop: the main one and that of any modal box still open
  // (a prompt, or the report of a save that failed before the signal came).
  QCoreApplication::exit(0);
}

void TMainForm::SaveOnAbruptExit() noexcept {
  if (shutDown_) return;
  shutDown_ = true;
  Station.TrackingActive = false;
  Station.DriveWord = 0;
  LptComp.WriteData(0);
  LptComp.WriteControl(0);
  try {
    SaveStationSettings(SettingsFilePath(CurrentDirectoryText()), Station);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zentavor-abs: %s\n", FailureMessage(e).c_str());
  } catch (...) {
    std::fputs("zentavor-abs: the settings could not be saved\n", stderr);
  }
}

void TMainForm::AzleftButtonMouseDown() { Manual.MouseDown(Direction::AzLeft); ShowIndicators(); }
void TMainForm::AzleftButtonMouseUp() { Manual.MouseUp(Direction::AzLeft); ShowIndicators(); }
void TMainForm::AzRightButtonMouseDown() { Manual.MouseDown(Direction::AzRight); ShowIndicators(); }
void TMainForm::AzRightButtonMouseUp() { Manual.MouseUp(Direction::AzRight); ShowIndicators(); }
void TMainForm::ElUpButtonMouseDown() { Manual.MouseDown(Direction::ElUp); ShowIndicators(); }
void TMainForm::ElUpButtonMouseUp() { Manual.MouseUp(Direction::ElUp); ShowIndicators(); }
void TMainForm::ElDownButtonMouseDown() { Manual.MouseDown(Direction::ElDown); ShowIndicators(); }
void TMainForm::ElDownButtonMouseUp() { Manual.MouseUp(Direction::ElDown); ShowIndicators(); }

void TMainForm::KeyPressed(int key, bool shift, bool ctrl) {
  Manual.KeyPressed(key, shift, ctrl);
  ShowIndicators();
}

void TMainForm::KeyNotPressed(int key, bool shift, bool ctrl) {
  Manual.KeyNotPressed(key, shift, ctrl);
  ShowIndicators();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  const bool left = watched == AzLeftButton, right = watched == AzRightButton;
  const bool up = watched == ElUpButton, down = watched == ElDownButton;
  if (!(left || right || up || down)) return QMainWindow::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      if (left) AzleftButtonMouseDown();
      if (right) AzRightButtonMouseDown();
      if (up) ElUpButtonMouseDown();
      if (down) ElDownButtonMouseDown();
      break;
    case QEvent::MouseButtonRelease:
      if (left) AzleftButtonMouseUp();
      if (right) AzRightButtonMouseUp();
      if (up) ElUpButtonMouseUp();
      if (down) ElDownButtonMouseUp();
      break;
    case QEvent::FocusOut: {
      // The key's release goes to the widget that has the focus now: unless that is
      // another direction button (whose handler takes the release alike), the held
      // line is switched off here.
      const QWidget* next = QApplication::focusWidget();
      const bool toDirectionButton = next == AzLeftButton || next == AzRightButton ||
                                     next == ElUpButton || next == ElDownButton;
      if (!toDirectionButton) ReleaseManualLines();
      break;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* ke = static_cast<QKeyEvent*>(event);
      // Virtual key codes: letters are their upper-case ASCII code, 0x10 Shift,
      // 0x11 Ctrl. The modifier state of a modifier key's own event is taken
      // from the key itself, as platforms differ in what they report.
      int key = ke->key();
      if (key == Qt::Key_Shift) key = 0x10;
      else if (key == Qt::Key_Control) key = 0x11;
      const bool press = event->type() == QEvent::KeyPress;
      bool shift = ke->modifiers().testFlag(Qt::ShiftModifier);
      bool ctrl = ke->modifiers().testFlag(Qt::ControlModifier);
      if (key == 0x10) shift = press;
      if (key == 0x11) ctrl = press;
      if (press) {
        KeyPressed(key, shift, ctrl);
      } else if (!ke->isAutoRepeat()) {
        // Held keys repeat key-down events only; the window system's repeated
        // releases are not real releases.
        KeyNotPressed(key, shift, ctrl);
      }
      break;
    }
    default:
      break;
  }
  return false;
}

}  // namespace zabs
