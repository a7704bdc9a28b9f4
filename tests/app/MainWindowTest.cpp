// SPDX-License-Identifier: GPL-3.0-or-later
// Window tests of the main window on the offscreen platform, with a recording port,
// a manual clock and manual timers: what it shows, what the mouse and the keys do,
// the settings file through the program, and the end of the program.

#include <QDialog>
#include <QGroupBox>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QtTest>
#include <vector>

#include "TestSupport.h"
#include "common/NumberText.h"

using namespace zabs;

namespace {

using test::Find;
using test::IsBold;
using test::TestBus;

// One key event as the window system delivers it, without the extra modifier
// presses and releases that QTest::keyPress/keyRelease add around it.
void SendKey(QWidget* w, QEvent::Type type, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent event(type, key, mods);
  QApplication::sendEvent(w, &event);
}
void Press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  SendKey(w, QEvent::KeyPress, key, mods);
}
void Release(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  SendKey(w, QEvent::KeyRelease, key, mods);
}

QStringList Texts(const QMenu* m) {
  QStringList t;
  for (QAction* a : m->actions()) t << (a->isSeparator() ? QStringLiteral("-") : a->text());
  return t;
}

// Gray code of a whole number of encoder pulses.
std::uint16_t Gray(int count) { return static_cast<std::uint16_t>(count ^ (count >> 1)); }

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TempWorkingDir> workDir;
  std::unique_ptr<TestBus> bus;
  std::unique_ptr<ManualClock> clock;
  std::unique_ptr<test::StationFixture> station;
  MainWindow* main = nullptr;

  // The program anew on a fresh port (after the test has written its settings file).
  void Create(test::StationOptions options = {}) {
    station.reset();  // the old core zeroes its port while it still exists
    bus = std::make_unique<TestBus>();
    clock = std::make_unique<ManualClock>();
    station = std::make_unique<test::StationFixture>(*bus, *clock, std::move(options));
    main = station->main.get();
  }
  StationCore& core() { return station->core; }
  template <typename T = QPushButton>
  T* Button(const char* name) {
    return Find<T>(main, name);
  }
  QAction* Action(const QStringList& path) { return test::Action(*main, path); }
  void ShowActive() {
    main->show();
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
  }

 private:
  // What the port has once the next poll tick has run: lines come on only there.
  std::uint8_t Ticked() {
    core().RunPollTick();
    return bus->Data();
  }

 private slots:
  void init() {
    workDir = std::make_unique<test::TempWorkingDir>();
    Create();
  }
  void cleanup() {
    station.reset();
    workDir.reset();
    ui::SetMessageBoxHook({});
    ui::SetInputBoxHook({});
  }

  void startUpSwitchesLpt1OffFirst() {
    QVERIFY(bus->log.size() >= 2);
    QVERIFY(bus->log[0].out && bus->log[0].address == 0x378 && bus->log[0].value == 0);
    QVERIFY(bus->log[1].out && bus->log[1].address == 0x37A && bus->log[1].value == 0);
  }

  void layoutAndTexts() {
    QCOMPARE(main->windowTitle(), QStringLiteral(" Zentavor ABS   Version 1.5"));
    QCOMPARE(main->centralWidget()->size(), QSize(346, 186));
    QCOMPARE(test::Text(main, "TargetNameLabel"), QStringLiteral("Object = ******"));
    QCOMPARE(test::Text(main, "TargetAzLabel"), test::Utf8("AZ = ***.*\u00B0"));
    QCOMPARE(test::Text(main, "TargetElLabel"), test::Utf8("EL = ***.*\u00B0"));
    QCOMPARE(test::Text(main, "AntennaAzLabel"), test::Utf8("AZ = ***.*\u00B0"));
    QCOMPARE(test::Text(main, "AntennaElLabel"), test::Utf8("EL = ***.*\u00B0"));
    auto* tracking = Find<QGroupBox>(main, "TrackingDataGroup");
    auto* antenna = Find<QGroupBox>(main, "AntennaDataGroup");
    QCOMPARE(tracking->title(), QStringLiteral("Tracking Data:"));
    QCOMPARE(antenna->title(), QStringLiteral("Antenna Data:"));
    QCOMPARE(tracking->geometry(), QRect(8, 28, 329, 38));
    QCOMPARE(antenna->geometry(), QRect(8, 72, 329, 55));
    QCOMPARE(Button("LeftButton")->geometry(), QRect(8, 136, 57, 25));
    QCOMPARE(Button("DownButton")->geometry(), QRect(280, 136, 57, 25));
    QCOMPARE(Button("AzFastButton")->toolTip(), QStringLiteral("Shift-Key"));
    QCOMPARE(Button("ElFastButton")->toolTip(), QStringLiteral("Strg-Key"));
    QCOMPARE(test::Status(main), QStringLiteral("Status = ok!"));
    QCOMPARE(Find<QLabel>(main, "StatusPanel")->width(), 195);
    QCOMPARE(test::TextColour(Find<QLabel>(main, "TargetNameLabel")), test::kNavy);
    auto* antennaAz = Find<QLabel>(main, "AntennaAzLabel");
    QVERIFY(antennaAz->font().bold());
    QCOMPARE(antennaAz->font().pixelSize(), 24);
    for (const char* name :
         {"LeftButton", "RightButton", "UpButton", "DownButton", "AzFastButton", "ElFastButton"}) {
      QVERIFY2(!IsBold(Button(name)), name);
    }
  }

  void toolBarHintsAndStates() {
    struct Row {
      const char* name;
      const char* hint;
      int width;
      bool enabled;
    };
    const Row rows[] = {
        {"TrackingOnToolButton", "Tracking on", 60, false},
        {"TrackingOffToolButton", "Tracking off", 60, false},
        {"WinOrbitToolButton", "Start WinOrbit cient", 45, true},
        {"SunToolButton", "Calculate sun tracking data", 45, true},
        {"MoonToolButton", "Calculate moon tracking data", 45, true},
        {"ParkToolButton", "Move to park position", 45, false},
    };
    for (const Row& r : rows) {
      auto* button = Button<QToolButton>(r.name);
      QCOMPARE(button->toolTip(), QString::fromLatin1(r.hint));
      QCOMPARE(button->width(), r.width);
      QCOMPARE(button->height(), 20);
      QVERIFY2(button->isEnabled() == r.enabled, r.name);
    }
  }

  void menuCaptionsAndMarks() {
    QStringList top;
    for (QAction* a : main->menuBar()->actions()) top << a->text();
    QCOMPARE(top, (QStringList{"File", "Config", "Track", "About"}));
    QCOMPARE(Texts(test::Menu(*main, {"File"})), (QStringList{"Save Config", "Exit"}));
    QCOMPARE(Texts(test::Menu(*main, {"Config"})),
             (QStringList{"LPT", "Encoder", "Precision", "Offset", "QTH", "Parkpos.", "-", "Cfg-Table", "-",
                          "Motion...", "Mechanics...", "Precise astronomy", "DX Locator", "Set-up...",
                          "Port test..."}));
    QCOMPARE(Texts(test::Menu(*main, {"Track"})),
             (QStringList{"Moon", "Object", "WinOrbit", "Park Antenna", "Interval", "-", "Stop Calc.",
                          "Start tracking", "Stop tracking", "-", "Network control (rotctld)", "WSJT-X link",
                          "Move any time", "Move only while transmitting",
                          "Move in the last 5 s of receiving", "Sky view", "Calibration..."}));
    QCOMPARE(Texts(test::Menu(*main, {"Track", "Moon"})),
             (QStringList{"On 144", "On 432", "On 1296", "On 2304", "On 5760", "On 10368", "On 24048"}));
    QCOMPARE(Texts(test::Menu(*main, {"Track", "Object"})),
             (QStringList{"Sun", "Cassiopeia", "Cygnus", "Fixpoint"}));
    QCOMPARE(Texts(test::Menu(*main, {"Track", "Interval"})),
             (QStringList{"30 Sec.", "1 Min.", "2 Min", "5 Min"}));
    QCOMPARE(Texts(test::Menu(*main, {"Config", "Parkpos."})), (QStringList{"AZ-Parkpos", "EL-Parkpos."}));
    QCOMPARE(Texts(test::Menu(*main, {"Config", "LPT"})), (QStringList{"LPT1", "LPT2"}));
    QCOMPARE(Texts(test::Menu(*main, {"Config", "Encoder"})), (QStringList{"AZ-Encoder", "EL-Encoder"}));
    QCOMPARE(Action({"Config", "Encoder", "AZ-Encoder"})->toolTip(), test::Utf8("Pulses per 360\u00B0"));
    QCOMPARE(Action({"Track", "WinOrbit"})->toolTip(), QStringLiteral("WinOrbitClient"));
    QVERIFY(Action({"Config", "LPT", "LPT1"})->isChecked());
    QVERIFY(!Action({"Config", "LPT", "LPT2"})->isChecked());
    QVERIFY(Action({"Track", "Interval", "2 Min"})->isChecked());  // the settings' default, 120 s
    QVERIFY(!Action({"Track", "Start tracking"})->isEnabled());
    QVERIFY(Action({"Track", "Stop tracking"})->isEnabled());
    QVERIFY(!Action({"Track", "Park Antenna"})->isEnabled());

    // The astronomy model: a check mark that follows the core and is saved.
    QAction* precise = Action({"Config", "Precise astronomy"});
    QVERIFY(precise->isCheckable() && !precise->isChecked());
    precise->trigger();
    QVERIFY(precise->isChecked());
    QVERIFY(core().Astronomy().Model == AstronomyModel::Precise);
    precise->trigger();
    QVERIFY(!precise->isChecked());
    QVERIFY(core().Astronomy().Model == AstronomyModel::Classic);
  }

  void directionButtonsFollowTheMouse() {
    QTest::mousePress(Button("UpButton"), Qt::LeftButton);
    QCOMPARE(Ticked(), std::uint8_t{8});
    QVERIFY(IsBold(Button("UpButton")));
    QTest::mouseRelease(Button("UpButton"), Qt::LeftButton);
    QCOMPARE(Ticked(), std::uint8_t{0});
    QVERIFY(!IsBold(Button("UpButton")));

    // Any mouse button; the opposite direction is refused while one runs.
    QTest::mousePress(Button("RightButton"), Qt::RightButton);
    QTest::mousePress(Button("LeftButton"), Qt::LeftButton);
    QCOMPARE(Ticked(), std::uint8_t{1});
    QVERIFY(IsBold(Button("RightButton")));
    QVERIFY(!IsBold(Button("LeftButton")));
    QTest::mouseRelease(Button("RightButton"), Qt::RightButton);
    QCOMPARE(Ticked(), std::uint8_t{0});

    // While tracking (the park position, up from 0 degrees) the mouse changes nothing.
    station->ClockTick();
    Button<QToolButton>("ParkToolButton")->click();
    QVERIFY(core().State().TrackingActive);
    const std::uint8_t parking = Ticked();
    QTest::mousePress(Button("DownButton"), Qt::LeftButton);
    QCOMPARE(Ticked(), parking);
    QVERIFY(!IsBold(Button("DownButton")));
    QTest::mouseRelease(Button("DownButton"), Qt::LeftButton);
    QCOMPARE(Ticked(), parking);
  }

  void keysWithShiftAndCtrl() {
    ShowActive();
    QCOMPARE(QApplication::focusWidget(), Button("LeftButton"));
    QWidget* focused = Button("LeftButton");
    Press(focused, Qt::Key_Shift, Qt::ShiftModifier);
    QCOMPARE(Ticked(), std::uint8_t{0});
    Press(focused, Qt::Key_L, Qt::ShiftModifier);
    QCOMPARE(Ticked(), std::uint8_t{18});
    QVERIFY(IsBold(Button("LeftButton")));
    QVERIFY(IsBold(Button("AzFastButton")));
    Release(focused, Qt::Key_L, Qt::ShiftModifier);
    QCOMPARE(Ticked(), std::uint8_t{16});
    QVERIFY(!IsBold(Button("LeftButton")));
    QVERIFY(IsBold(Button("AzFastButton")));
    Release(focused, Qt::Key_Shift, Qt::NoModifier);
    QCOMPARE(Ticked(), std::uint8_t{0});
    QVERIFY(!IsBold(Button("AzFastButton")));

    Press(focused, Qt::Key_Control, Qt::ControlModifier);
    Press(focused, Qt::Key_U, Qt::ControlModifier);
    QCOMPARE(Ticked(), std::uint8_t{40});
    QVERIFY(IsBold(Button("UpButton")));
    QVERIFY(IsBold(Button("ElFastButton")));
    Release(focused, Qt::Key_U, Qt::ControlModifier);
    Release(focused, Qt::Key_Control, Qt::NoModifier);
    QCOMPARE(Ticked(), std::uint8_t{0});

    // R and U held together, then R released.
    Press(focused, Qt::Key_R);
    Press(focused, Qt::Key_U);
    QCOMPARE(Ticked(), std::uint8_t{9});
    Release(focused, Qt::Key_R);
    QCOMPARE(Ticked(), std::uint8_t{8});
    Release(focused, Qt::Key_U);
    QCOMPARE(Ticked(), std::uint8_t{0});

    // Keys reach the station from every direction button that has the focus.
    Press(Button("DownButton"), Qt::Key_D);
    QCOMPARE(Ticked(), std::uint8_t{4});
    Release(Button("DownButton"), Qt::Key_D);
    QCOMPARE(Ticked(), std::uint8_t{0});

    // A held key: the window system's repeated release/press pairs keep the line on.
    Press(focused, Qt::Key_L);
    for (int i = 0; i < 3; ++i) {
      QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_L, Qt::NoModifier, QString(), true);
      QApplication::sendEvent(focused, &repeatUp);
      QKeyEvent repeatDown(QEvent::KeyPress, Qt::Key_L, Qt::NoModifier, QString(), true);
      QApplication::sendEvent(focused, &repeatDown);
      QCOMPARE(Ticked(), std::uint8_t{2});
    }
    Release(focused, Qt::Key_L);
    QCOMPARE(Ticked(), std::uint8_t{0});
  }

  // A held key's auto-repeat reaches the station once, as the first press: a
  // repeated press does not switch on again a line the station has taken away
  // while the key stays down; only a new press does.
  void autoRepeatedPressesAreNoNewPresses() {
    ShowActive();
    QWidget* focused = Button("LeftButton");
    struct ViewCounter : StationListener {
      void ViewChanged() override { ++changes; }
      int changes = 0;
    } counter;
    core().AddListener(&counter);
    auto repeat = [focused] {
      for (int i = 0; i < 5; ++i) {
        for (QEvent::Type type : {QEvent::KeyRelease, QEvent::KeyPress}) {
          QKeyEvent event(type, Qt::Key_R, Qt::NoModifier, QString(), true);
          QApplication::sendEvent(focused, &event);
        }
      }
    };
    Press(focused, Qt::Key_R);
    QCOMPARE(Ticked(), std::uint8_t{1});
    const int changes = counter.changes;
    repeat();
    QCOMPARE(counter.changes, changes);
    QCOMPARE(Ticked(), std::uint8_t{1});
    core().ReleaseManualLines();  // the station takes the line away
    QCOMPARE(Ticked(), std::uint8_t{0});
    repeat();
    QCOMPARE(Ticked(), std::uint8_t{0});
    QVERIFY(!IsBold(Button("RightButton")));
    Release(focused, Qt::Key_R);
    Press(focused, Qt::Key_R);  // pressed anew
    QCOMPARE(Ticked(), std::uint8_t{1});
    Release(focused, Qt::Key_R);
    QCOMPARE(Ticked(), std::uint8_t{0});
    core().RemoveListener(&counter);
  }

  // A key or mouse button held on a direction button whose release will not reach
  // it: every line manual control switched on goes off at once.
  void heldLinesGoOffWhenTheReleaseGoesElsewhere_data() {
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QString>("away");
    for (const bool byKey : {true, false}) {
      for (const char* away : {"focus to the tool bar", "another window", "minimised"}) {
        QTest::newRow(qPrintable(QString::fromLatin1(byKey ? "key, " : "mouse, ") + QLatin1String(away)))
            << byKey << QString::fromLatin1(away);
      }
    }
  }
  void heldLinesGoOffWhenTheReleaseGoesElsewhere() {
    QFETCH(bool, byKey);
    QFETCH(QString, away);
    ShowActive();
    if (byKey) {
      Press(Button("LeftButton"), Qt::Key_Shift, Qt::ShiftModifier);
      Press(Button("LeftButton"), Qt::Key_L, Qt::ShiftModifier);
      QCOMPARE(Ticked(), std::uint8_t{18});
    } else {
      QTest::mousePress(Button("LeftButton"), Qt::LeftButton);
      QCOMPARE(Ticked(), std::uint8_t{2});
    }
    QWidget other;
    if (away == QLatin1String("focus to the tool bar")) {
      Button<QToolButton>("WinOrbitToolButton")->setFocus(Qt::TabFocusReason);
    } else if (away == QLatin1String("another window")) {
      other.show();
      other.activateWindow();
      QTRY_VERIFY(!main->isActiveWindow());
    } else {
      main->showMinimized();
    }
    QTRY_COMPARE(Ticked(), std::uint8_t{0});
    QVERIFY(!IsBold(Button("LeftButton")));
    QVERIFY(!IsBold(Button("AzFastButton")));
    // Back in the window, a new press works as before.
    main->showNormal();
    ShowActive();
    Press(Button("LeftButton"), Qt::Key_R);
    QCOMPARE(Ticked(), std::uint8_t{1});
    Release(Button("LeftButton"), Qt::Key_R);
  }

  // Focus moving between direction buttons (Tab, a click on another one) does not
  // stop what is held: the key's release reaches any of them.
  void focusAmongTheDirectionButtonsKeepsTheHeldLine() {
    ShowActive();
    Press(Button("LeftButton"), Qt::Key_L);
    Button("UpButton")->setFocus(Qt::TabFocusReason);
    QCOMPARE(Ticked(), std::uint8_t{2});
    Release(Button("UpButton"), Qt::Key_L);
    QCOMPARE(Ticked(), std::uint8_t{0});
  }

  // While tracking, the lines are the pointing step's: leaving the window keeps them.
  void leavingTheWindowWhileTrackingKeepsThePointingLines() {
    ShowActive();
    core().NetworkTarget(200, 40);  // far from the antenna at 0/0
    core().RunPollTick();
    const std::uint8_t driving = bus->Data();
    QVERIFY(driving != 0);
    QWidget other;
    other.show();
    other.activateWindow();
    QTRY_VERIFY(!main->isActiveWindow());
    QCOMPARE(bus->Data(), driving);
  }

  void pollTickDecodesAndShows() {
    // Gray is the settings' default code; the window has never been activated (a
    // virtual display, a window manager that does not activate it).
    QVERIFY(test::WriteSettingsFile(test::StationSettings({{"AZ-Puls/360", "32768"}})));
    Create();
    QVERIFY(core().State().AzCode == EncoderCode::Gray);
    QVERIFY(!main->isActiveWindow());
    bus->azWord = Gray(16384);
    bus->elWord = Gray(45);
    QCOMPARE(clock->SteadyMicros(), std::int64_t{0});
    core().RunPollTick();
    QCOMPARE(test::Text(main, "AntennaAzLabel"), test::Utf8("Az= 180.0\u00B0"));
    QCOMPARE(test::Text(main, "AntennaElLabel"), test::Utf8("El= 45.0\u00B0"));
    QVERIFY(station->timers.IsActive(StationTimer::PollTick));
    QCOMPARE(station->timers.IntervalMs(StationTimer::PollTick), 200);
    // The read cycle waited 35 ms on the clock, with one status read after each
    // of five selects.
    QCOMPARE(clock->SteadyMicros(), std::int64_t{35000});
    int statusReads = 0;
    for (const auto& a : bus->log) statusReads += (!a.out && a.address == 0x379) ? 1 : 0;
    QCOMPARE(statusReads, 5);
  }

  void zeroPulsesNeitherStopsThePollNorEndsTheProgram() {
    QVERIFY(test::WriteSettingsFile(test::StationSettings({{"AZ-Puls/360", "0"}})));
    Create();
    bus->azWord = 100;
    core().RunPollTick();
    QCOMPARE(test::Text(main, "AntennaAzLabel"), test::Utf8("Az= error\u00B0"));
    QVERIFY(station->timers.IsActive(StationTimer::PollTick));
  }

  void trackingTickBelowTheLimitSwitchesAllOff() {
    ShowActive();
    core().NetworkTarget(10, -5);
    // Keys pressed while tracking show, but the pointing rule owns the lines.
    Press(Button("LeftButton"), Qt::Key_R);
    Press(Button("LeftButton"), Qt::Key_U);
    QVERIFY(IsBold(Button("RightButton")));
    QCOMPARE(bus->Data(), std::uint8_t{0});
    core().RunPollTick();
    QCOMPARE(bus->Data(), std::uint8_t{0});
    QCOMPARE(test::Status(main), test::Utf8("Status = Elevation < 0\u00B0"));
    QVERIFY(core().State().TrackingActive);
    QVERIFY(!IsBold(Button("RightButton")));
    QVERIFY(!IsBold(Button("UpButton")));
  }

  // What parking does is the core's (its target session tests); the window starts it
  // from the menu and shows the core's result: labels, bold buttons, status, marks.
  void parkCommand() {
    bus->azWord = Gray(180);
    bus->elWord = Gray(10);
    core().RunPollTick();
    station->ClockTick();
    Action({"Track", "Object", "Sun"})->trigger();
    Action({"Track", "Park Antenna"})->trigger();
    const StationView& view = core().View();
    QVERIFY(view.Target.Shown());
    QCOMPARE(test::Text(main, "TargetNameLabel"), QString::fromStdString(view.Target.Name));
    QCOMPARE(test::Text(main, "TargetAzLabel"), QString::fromStdString(view.Target.Az));
    QCOMPARE(test::Text(main, "TargetElLabel"), QString::fromStdString(view.Target.El));
    QCOMPARE(test::Status(main), QString::fromStdString(view.Status));
    const std::pair<const char*, bool> bold[] = {
        {"LeftButton", view.Bold.AzLeft},   {"RightButton", view.Bold.AzRight},
        {"UpButton", view.Bold.ElUp},       {"DownButton", view.Bold.ElDown},
        {"AzFastButton", view.Bold.AzFast}, {"ElFastButton", view.Bold.ElFast}};
    for (const auto& [name, on] : bold) QVERIFY2(IsBold(Button(name)) == on, name);
    QVERIFY(IsBold(Button("UpButton")));  // the antenna reads 10 degrees, below the park elevation
    QVERIFY(Action({"Track", "Object", "Sun"})->isChecked());
    QVERIFY(!Find<QWidget>(main, "TrackingDataWindow")->isVisible());

    // Stop tracking: all off, plain captions, status; a second stop does nothing.
    Action({"Track", "Stop tracking"})->trigger();
    QCOMPARE(bus->Data(), std::uint8_t{0});
    QVERIFY(!IsBold(Button("UpButton")));
    QCOMPARE(test::Status(main), QStringLiteral("Status = not tracking"));
    core().ReportNetworkProblem("x");
    Action({"Track", "Stop tracking"})->trigger();
    QCOMPARE(test::Status(main), QStringLiteral("x"));
  }

  void clockTickEnablesParkAndFollowsTracking() {
    clock->SetLocalNow(45640.0 + (15 * 3600 + 4 * 60 + 5) / 86400.0);  // 2024-12-14 15:04:05
    station->ClockTick();
    QVERIFY(Action({"Track", "Park Antenna"})->isEnabled());
    QVERIFY(Button<QToolButton>("ParkToolButton")->isEnabled());
    QVERIFY(!Action({"Track", "Start tracking"})->isEnabled());  // no target shown yet
    const QString time = test::Text(main, "TimePanel");
    QVERIFY2(time.startsWith(QStringLiteral("UTC = ")) && time.contains(QStringLiteral("15")),
             qPrintable(time));
    QVERIFY(!test::Text(main, "DatePanel").isEmpty());
    // The clock panel is wide enough for its whole text.
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    auto* panel = Find<QLabel>(main, "TimePanel");
    QVERIFY2(panel->fontMetrics().horizontalAdvance(panel->text()) <= panel->contentsRect().width(),
             qPrintable(QStringLiteral("text %1 px, panel %2 px")
                            .arg(test::IntText(panel->fontMetrics().horizontalAdvance(panel->text())),
                                 test::IntText(panel->contentsRect().width()))));

    Button<QToolButton>("ParkToolButton")->click();  // a target is shown and tracking is on
    station->ClockTick();
    QVERIFY(!Action({"Track", "Start tracking"})->isEnabled());
    QVERIFY(!Button<QToolButton>("TrackingOnToolButton")->isEnabled());
    QVERIFY(Action({"Track", "Stop tracking"})->isEnabled());
    QVERIFY(Button<QToolButton>("TrackingOffToolButton")->isEnabled());
    Button<QToolButton>("TrackingOffToolButton")->click();
    station->ClockTick();
    QVERIFY(Action({"Track", "Start tracking"})->isEnabled());
    QVERIFY(Button<QToolButton>("TrackingOnToolButton")->isEnabled());
    QVERIFY(!Action({"Track", "Stop tracking"})->isEnabled());
    QVERIFY(!Button<QToolButton>("TrackingOffToolButton")->isEnabled());
  }

  void lptSwitchLeavesTheOldPortAsItWas() {
    QTest::mousePress(Button("LeftButton"), Qt::LeftButton);
    core().RunPollTick();  // the line comes on in the tick
    QCOMPARE(bus->Data(kLpt1Base), std::uint8_t{2});
    Action({"Config", "LPT", "LPT2"})->trigger();
    QVERIFY(Action({"Config", "LPT", "LPT2"})->isChecked());
    QVERIFY(!Action({"Config", "LPT", "LPT1"})->isChecked());
    core().ReadBackDataRegister();
    QCOMPARE(bus->log.back().address, kLpt2Base);
    QCOMPARE(core().State().LptPort, 2);
    QTest::mouseRelease(Button("LeftButton"), Qt::LeftButton);
    QCOMPARE(bus->Data(kLpt1Base), std::uint8_t{2});
    QCOMPARE(bus->Data(kLpt2Base), std::uint8_t{0});
  }

  void shutDownZeroesThePort() {
    QTest::mousePress(Button("LeftButton"), Qt::LeftButton);
    main->show();
    main->close();
    QCOMPARE(bus->Data(), std::uint8_t{0});
    QCOMPARE(bus->regs[0x37A], std::uint8_t{0});
    QVERIFY(!main->isVisible());
    QVERIFY(core().IsShutDown());
  }

  void startUpWithLpt2TouchesLpt2OnlyFromTheFirstTick() {
    QVERIFY(test::WriteSettingsFile("[Zentavor ABS]\nLPT-Port=LPT2\n"));
    Create();
    QVERIFY(Action({"Config", "LPT", "LPT2"})->isChecked());
    QVERIFY(!Action({"Config", "LPT", "LPT1"})->isChecked());
    QVERIFY(bus->log[0].address == 0x378 && bus->log[1].address == 0x37A);
    for (const auto& a : bus->log) QVERIFY(a.address >= 0x378);  // nothing on LPT2 yet
    core().RunPollTick();
    QCOMPARE(bus->log.back().address, std::uint16_t{0x278});
    QCOMPARE(bus->regs[0x27A], std::uint8_t{5});
  }

  void exitAndTheCloseBoxEndAlike_data() {
    QTest::addColumn<bool>("byExit");
    QTest::addColumn<bool>("writable");
    QTest::newRow("Exit") << true << true;
    QTest::newRow("close box") << false << true;
    QTest::newRow("Exit, file not writable") << true << false;
    QTest::newRow("close box, file not writable") << false << false;
  }
  void exitAndTheCloseBoxEndAlike() {
    QFETCH(bool, byExit);
    QFETCH(bool, writable);
    if (!writable) {
      QFile::remove(QStringLiteral("ZentavorABS.ini"));
      QVERIFY(QDir().mkdir(QStringLiteral("ZentavorABS.ini")));  // a folder there
      Create();
    }
    test::MessageRecorder boxes;
    main->show();
    QTest::mousePress(Button("LeftButton"), Qt::LeftButton);
    test::SaveCounter saves(core());
    if (byExit) {
      Action({"File", "Exit"})->trigger();
    } else {
      main->close();
    }
    QVERIFY(!main->isVisible());  // the program ends either way
    QCOMPARE(bus->Data(), std::uint8_t{0});
    QCOMPARE(saves.saves, writable ? 1 : 0);
    QCOMPARE(boxes.Errors().size(), writable ? 0 : 1);
    QCOMPARE(QFileInfo(QStringLiteral("ZentavorABS.ini")).isFile(), writable);
  }

  // The report of a failed save is a modal box: the event loop runs while it is
  // open, and nothing may switch a motor line on meanwhile, nor touch the port.
  void noMotorLineWhileTheShutDownReportIsOpen() {
    QFile::remove(QStringLiteral("ZentavorABS.ini"));
    QVERIFY(QDir().mkdir(QStringLiteral("ZentavorABS.ini")));
    test::StationOptions options;
    options.IdlePoll = true;  // the idle poll runs as in the program
    Create(std::move(options));
    core().NetworkTarget(200, 40);  // far from its target: the step would drive
    core().RunPollTick();
    QVERIFY(bus->Data() != 0);
    int boxes = 0;
    std::size_t accessesWhileOpen = 0;
    bool timerLeft = false;
    ui::SetMessageBoxHook([&](ui::MessageKind kind, const QString&) {
      if (kind != ui::MessageKind::Error) return;  // the start's warning about the folder
      ++boxes;
      const std::size_t before = bus->log.size();
      // The user reads the box for a while: several tick periods go by, and any
      // timer event already on its way is delivered.
      for (int i = 0; i < 8; ++i) {
        QTest::qWait(20);
        clock->Advance(100000);
        timerLeft = timerLeft || station->timers.Earliest() != StationTimer::Count;
        for (std::size_t t = 0; t < kStationTimerCount; ++t) core().OnTimer(static_cast<StationTimer>(t));
        if (bus->Data() != 0) break;
      }
      accessesWhileOpen = bus->log.size() - before;
    });
    main->show();
    main->close();
    QCOMPARE(boxes, 1);
    QVERIFY(!timerLeft);
    QCOMPARE(accessesWhileOpen, std::size_t{0});  // no poll tick, no idle read, no pointing
    QCOMPARE(bus->Data(), std::uint8_t{0});
    QVERIFY(!core().State().TrackingActive);
  }

  void saveConfigKeepsForeignLinesAndWritesTheStation() {
    const QByteArray foreign = "; my station\n[Interface]\nDriver=simulator\n[Zentavor ABS]\nMyKey=kept\n";
    QVERIFY(test::WriteSettingsFile(foreign));
    Create();
    ui::SetInputBoxHook(
        [](const QString&, const QString&, const QString&) { return QStringLiteral("1.236"); });
    Action({"Config", "Offset", "AZ-Offset"})->trigger();
    QCOMPARE(core().State().AzOffset, 1.236);
    Action({"File", "Save Config"})->trigger();
    QFile ini(QStringLiteral("ZentavorABS.ini"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    QVERIFY(text.startsWith(foreign));
    QVERIFY(text.contains("\nAZ-Offset=1.24\n"));
    QVERIFY(text.contains("\nLPT-Port=LPT1\n"));
  }

  void saveIntoAnUnwritablePlaceShowsThePathAndGoesOn() {
    QFile::remove(QStringLiteral("ZentavorABS.ini"));
    QVERIFY(QDir().mkdir(QStringLiteral("ZentavorABS.ini")));  // a folder in the file's place
    Create();
    test::MessageRecorder boxes;
    main->show();
    Action({"File", "Save Config"})->trigger();
    QCOMPARE(boxes.Errors().size(), 1);
    // The path, then the system's reason on a line of its own.
    const QStringList lines = boxes.Errors()[0].split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QStringLiteral("Unable to write to ") + workDir->settings());
    QVERIFY2(lines[1].startsWith(QLatin1Char('(')) && lines[1].size() > 10, qPrintable(lines[1]));
    QVERIFY(main->isVisible());
    core().RunPollTick();  // the program goes on
    QVERIFY(station->timers.IsActive(StationTimer::PollTick));

    // Closing still ends the program, with every line off and the failure shown.
    QTest::mousePress(Button("LeftButton"), Qt::LeftButton);
    main->close();
    QVERIFY(!main->isVisible());
    QCOMPARE(bus->Data(), std::uint8_t{0});
    QCOMPARE(boxes.Errors().size(), 2);
  }

  void mainWindowIsCentredWhenFirstShown() {
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    const QRect area = main->screen()->availableGeometry();
    const QPoint centre = main->frameGeometry().center();
    QVERIFY2((centre - area.center()).manhattanLength() <= 2,
             qPrintable(QStringLiteral("centre %1,%2 on a screen of %3x%4")
                            .arg(test::IntText(centre.x()), test::IntText(centre.y()),
                                 test::IntText(area.width()), test::IntText(area.height()))));
    // Where the user puts it, it stays, also when shown again.
    main->move(area.topLeft() + QPoint(5, 5));
    main->hide();
    main->show();
    QCOMPARE(main->pos(), area.topLeft() + QPoint(5, 5));
  }

  void aboutBoxReturnsFocusToTheLeftButton() {
    auto* about = Find<QDialog>(main, "AboutBox");
    ShowActive();
    bool shown = false;
    QTimer::singleShot(0, about, [&] {
      shown = about->isVisible();
      QCOMPARE(about->windowTitle(), QStringLiteral("Author:"));
      QCOMPARE(about->pos(), QPoint(332, 302));
      Find<QPushButton>(about, "OkButton")->click();
    });
    Button("UpButton")->setFocus();
    Action({"About"})->trigger();
    QVERIFY(shown);
    QVERIFY(!about->isVisible());
    // The window system gives the activation back to the main window.
    main->activateWindow();
    QTRY_VERIFY(main->isActiveWindow());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Button("LeftButton")));
  }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
