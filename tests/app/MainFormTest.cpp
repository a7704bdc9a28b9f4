// Window tests of the main window on the offscreen platform, with a recording port
// and a manual clock.

#include <QMenuBar>
#include <QSignalSpy>
#include <QtTest>
#include <vector>

#include "app/Autor.h"
#include "app/Dialogs.h"
#include "app/MainUnit.h"
#include "TestSupport.h"

using namespace zabs;

namespace {

using test::TestBus;

// Bold is how the window marks a direction or fast button whose line is on, so the tests read it
// next to the port value.
bool IsBold(QWidget* w) { return w->font().bold(); }

// One key event as the window system delivers it, without the extra modifier
// presses and releases that QTest::keyPress/keyRelease add around it.
void SendKey(QWidget* w, QEvent::Type type, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  // The event can live on the stack because sendEvent delivers it before returning and does not
  // take ownership. It goes straight to w, whether or not w has the focus.
  QKeyEvent event(type, key, mods);
  QApplication::sendEvent(w, &event);
}
void Press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  SendKey(w, QEvent::KeyPress, key, mods);
}
void Release(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  SendKey(w, QEvent::KeyRelease, key, mods);
}

}  // namespace

// Each private slot is a test, and Qt Test runs init() before and cleanup() after each one and
// each data row, so a test starts with a new window, port and clock. Tests act through clicks, key
// events or direct calls to the form's handlers, then check the recorded port, the labels and the
// button states. Port data bits seen here: 1 right, 2 left, 4 down, 8 up, 16 azimuth fast, 32
// elevation fast.
class MainFormTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TempWorkingDir> workDir;

 private:
  std::unique_ptr<TestBus> bus;
  std::unique_ptr<ManualClock> clock;
  // Declared after bus and clock, so it is destroyed before them. The window works on both by
  // reference until its destructor has run.
  std::unique_ptr<TMainForm> form;

  // Kept out of the slots section so that Qt Test does not run it as a test. It can also be called
  // inside a test to start the program again, for example after writing a settings file; the new
  // bus then has a log holding only the new window's accesses.
  void Create() {
    form.reset();  // the old window zeroes its port while it still exists
    bus = std::make_unique<TestBus>();
    clock = std::make_unique<ManualClock>();
    form = test::QuietMainForm(*bus, *clock);
  }

 private slots:
  void init() {
    // The directory must be in place before Create(), because the window takes ZentavorABS.ini
    // from the current directory while it is being set up.
    workDir = std::make_unique<test::TempWorkingDir>();
    Create();
  }
  // Runs after a failed check too. The message box hook has to go because the tests install
  // lambdas that capture their own local variables by reference.
  void cleanup() {
    form.reset();
    workDir.reset();
    ui::SetMessageBoxHook({});
  }

  void startUpSwitchesLpt1OffFirst() {
    // A failed QVERIFY returns from the test, so this size check protects the indexing below.
    QVERIFY(bus->log.size() >= 2);
    // 0x378 is the data register of the first parallel port and 0x37A its control register.
    // Nothing may be read or written before these two zeros.
    QVERIFY(bus->log[0].out && bus->log[0].address == 0x378 && bus->log[0].value == 0);
    QVERIFY(bus->log[1].out && bus->log[1].address == 0x37A && bus->log[1].value == 0);
  }

  void layoutAndTexts() {
    QCOMPARE(form->windowTitle(), QStringLiteral(" Zentavor ABS   Version 1.5"));
    QCOMPARE(form->centralWidget()->size(), QSize(346, 186));
    QCOMPARE(form->ObjektLabel->text(), QStringLiteral("Object = ******"));
    QCOMPARE(form->TrackAzLabel->text(), QStringLiteral("AZ = ***.*\u00B0"));
    QCOMPARE(form->TrackElLabel->text(), QStringLiteral("EL = ***.*\u00B0"));
    QCOMPARE(form->AzLabel->text(), QStringLiteral("AZ = ***.*\u00B0"));
    QCOMPARE(form->ElLabel->text(), QStringLiteral("EL = ***.*\u00B0"));
    QCOMPARE(form->GroupBox2->title(), QStringLiteral("Tracking Data:"));
    QCOMPARE(form->GroupBox1->title(), QStringLiteral("Antenna Data:"));
    QCOMPARE(form->GroupBox2->geometry(), QRect(8, 28, 329, 38));
    QCOMPARE(form->GroupBox1->geometry(), QRect(8, 72, 329, 55));
    QCOMPARE(form->AzLeftButton->geometry(), QRect(8, 136, 57, 25));
    QCOMPARE(form->ElDownButton->geometry(), QRect(280, 136, 57, 25));
    QCOMPARE(form->ButtonAzFast->toolTip(), QStringLiteral("Shift-Key"));
    QCOMPARE(form->ButtonElFast->toolTip(), QStringLiteral("Strg-Key"));
    QCOMPARE(form->StatusPanel[0]->text(), QStringLiteral("Status = ok!"));
    QCOMPARE(form->StatusPanel[0]->width(), 195);
    QCOMPARE(form->ObjektLabel->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    QVERIFY(form->AzLabel->font().bold());
    QCOMPARE(form->AzLabel->font().pixelSize(), 24);
    // No line is on after start-up, so none of the six buttons may be bold.
    for (QPushButton* b : {form->AzLeftButton, form->AzRightButton, form->ElUpButton,
                           form->ElDownButton, form->ButtonAzFast, form->ButtonElFast}) {
      QVERIFY(!IsBold(b));
    }
  }

  void toolBarHintsAndStates() {
    struct Row {
      QToolButton* button;
      const char* hint;
      int width;
      bool enabled;
    };
    // This is the state before the first clock tick. The two tracking buttons and the park button
    // are grey until UtcTimerTimer() has worked out what is possible.
    const Row rows[] = {
        {form->SpeedButton1, "Tracking on", 60, false},
        {form->SpeedButton2, "Tracking off", 60, false},
        {form->SpeedButton3, "Start WinOrbit cient", 45, true},
        {form->SpeedButton5, "Calculate sun tracking data", 45, true},
        {form->SpeedButton4, "Calculate moon tracking data", 45, true},
        {form->SpeedButton7, "Move to park position", 45, false},
    };
    for (const Row& r : rows) {
      QCOMPARE(r.button->toolTip(), QString::fromLatin1(r.hint));
      QCOMPARE(r.button->width(), r.width);
      QCOMPARE(r.button->height(), 20);
      QCOMPARE(r.button->isEnabled(), r.enabled);
    }
  }

  void menuCaptionsAndMarks() {
    QStringList top;
    for (QAction* a : form->menuBar()->actions()) top << a->text();
    QCOMPARE(top, (QStringList{"File", "Config", "Track", "About"}));
    // Separators become "-", so the comparisons cover the order and the grouping of the entries as
    // well as their captions.
    auto texts = [](QMenu* m) {
      QStringList t;
      for (QAction* a : m->actions()) t << (a->isSeparator() ? QStringLiteral("-") : a->text());
      return t;
    };
    QCOMPARE(texts(form->FileMenu), (QStringList{"Save Config", "Exit"}));
    QCOMPARE(texts(form->ConfigMenu),
             (QStringList{"LPT", "Encoder", "Precision", "Offset", "QTH", "Parkpos.", "-", "Cfg-Table"}));
    QCOMPARE(texts(form->TrackMenu),
             (QStringList{"Moon", "Object", "WinOrbit", "Park Antenna", "Interval", "-", "Stop Calc.",
                          "Start tracking", "Stop tracking", "-", "Network control (rotctld)"}));
    // The menus below have no member of their own to ask for, so they are reached through the
    // parent of one of their entries. This relies on each action having been created as a child of
    // its QMenu.
    QCOMPARE(texts(form->On144->menu() ? form->On144->menu() : qobject_cast<QMenu*>(form->On144->parent())),
             (QStringList{"On 144", "On 432", "On 1296", "On 2304", "On 5760", "On 10368"}));
    QCOMPARE(texts(qobject_cast<QMenu*>(form->Sun->parent())),
             (QStringList{"Sun", "Cassiopeia", "Cygnus", "Fixpoint"}));
    QCOMPARE(texts(qobject_cast<QMenu*>(form->N30Sec->parent())),
             (QStringList{"30 Sec.", "1 Min.", "2 Min", "5 Min"}));
    QCOMPARE(texts(qobject_cast<QMenu*>(form->AzParkPos->parent())),
             (QStringList{"AZ-Parkpos", "EL-Parkpos."}));
    QCOMPARE(form->AZP3601->toolTip(), QStringLiteral("Pulses per 360\u00B0"));
    QCOMPARE(form->WinOrbit->toolTip(), QStringLiteral("WinOrbitClient"));
    QVERIFY(form->LPT1->isChecked());
    QVERIFY(!form->LPT2->isChecked());
    QVERIFY(!form->StartTracking->isEnabled());
    // At this point the menu entry is enabled while its tool bar counterpart SpeedButton2 is still
    // disabled. The two are set together only from the first clock tick on.
    QVERIFY(form->Stoptracking->isEnabled());
    QVERIFY(!form->ParkAntenna->isEnabled());
  }

  void directionButtonsFollowTheMouse() {
    // The line is switched within the mouse event itself, so the port can be checked at once
    // without a poll tick.
    QTest::mousePress(form->ElUpButton, Qt::LeftButton);
    QCOMPARE(bus->Data(), std::uint8_t{8});
    QVERIFY(IsBold(form->ElUpButton));
    QTest::mouseRelease(form->ElUpButton, Qt::LeftButton);
    QCOMPARE(bus->Data(), std::uint8_t{0});
    QVERIFY(!IsBold(form->ElUpButton));

    // Any mouse button; the opposite direction is refused while one runs.
    QTest::mousePress(form->AzRightButton, Qt::RightButton);
    QTest::mousePress(form->AzLeftButton, Qt::LeftButton);
    // Accepting the second press would have given 1 + 2 = 3, both azimuth directions at once. The
    // first direction keeps the line and the refused button stays plain.
    QCOMPARE(bus->Data(), std::uint8_t{1});
    QVERIFY(IsBold(form->AzRightButton));
    QVERIFY(!IsBold(form->AzLeftButton));
    QTest::mouseRelease(form->AzRightButton, Qt::RightButton);
    QCOMPARE(bus->Data(), std::uint8_t{0});

    // While tracking the mouse changes nothing.
    form->Station.TrackingActive = true;
    QTest::mousePress(form->ElDownButton, Qt::LeftButton);
    QCOMPARE(bus->Data(), std::uint8_t{0});
    QVERIFY(!IsBold(form->ElDownButton));
  }

  void keysWithShiftAndCtrl() {
    form->show();
    form->activateWindow();
    // QApplication::focusWidget() gives a result only while a window of the program is active, so
    // the test has to wait here.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QCOMPARE(QApplication::focusWidget(), form->AzLeftButton);
    QWidget* focused = form->AzLeftButton;
    Press(focused, Qt::Key_Shift, Qt::ShiftModifier);
    // Shift alone drives nothing. The fast line comes on only together with a direction.
    QCOMPARE(bus->Data(), std::uint8_t{0});
    Press(focused, Qt::Key_L, Qt::ShiftModifier);
    // 2 for left plus 16 for azimuth fast.
    QCOMPARE(bus->Data(), std::uint8_t{18});
    QVERIFY(IsBold(form->AzLeftButton));
    QVERIFY(IsBold(form->ButtonAzFast));
    Release(focused, Qt::Key_L, Qt::ShiftModifier);
    // Releasing L takes away only the 2. The fast line stays on until Shift itself is released,
    // unlike the first Shift press above, which had no direction to go with.
    QCOMPARE(bus->Data(), std::uint8_t{16});
    QVERIFY(!IsBold(form->AzLeftButton));
    QVERIFY(IsBold(form->ButtonAzFast));
    Release(focused, Qt::Key_Shift, Qt::NoModifier);
    QCOMPARE(bus->Data(), std::uint8_t{0});
    QVERIFY(!IsBold(form->ButtonAzFast));

    Press(focused, Qt::Key_Control, Qt::ControlModifier);
    Press(focused, Qt::Key_U, Qt::ControlModifier);
    // 8 for up plus 32 for elevation fast: Ctrl acts on elevation as Shift does on azimuth.
    QCOMPARE(bus->Data(), std::uint8_t{40});
    QVERIFY(IsBold(form->ElUpButton));
    QVERIFY(IsBold(form->ButtonElFast));
    Release(focused, Qt::Key_U, Qt::ControlModifier);
    Release(focused, Qt::Key_Control, Qt::NoModifier);
    QCOMPARE(bus->Data(), std::uint8_t{0});

    // R and U held together, then R released; lower case works the same.
    Press(focused, Qt::Key_R);
    Press(focused, Qt::Key_U);
    // 1 for right plus 8 for up. Directions on different axes may run together, and each release
    // clears only its own bit.
    QCOMPARE(bus->Data(), std::uint8_t{9});
    Release(focused, Qt::Key_R);
    QCOMPARE(bus->Data(), std::uint8_t{8});
    Release(focused, Qt::Key_U);
    QCOMPARE(bus->Data(), std::uint8_t{0});

    // Keys reach the logic from every direction button that has the focus.
    Press(form->ElDownButton, Qt::Key_D);
    QCOMPARE(bus->Data(), std::uint8_t{4});
    Release(form->ElDownButton, Qt::Key_D);
    QCOMPARE(bus->Data(), std::uint8_t{0});

    // A held key: the window system's repeated release/press pairs keep the line on.
    Press(focused, Qt::Key_L);
    for (int i = 0; i < 3; ++i) {
      // The last argument marks the event as auto-repeat, which is how the window can tell it from
      // a real release. The check comes after each release/press pair, so it sees the state the
      // pair leaves behind.
      QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_L, Qt::NoModifier, QString(), true);
      QApplication::sendEvent(focused, &repeatUp);
      QKeyEvent repeatDown(QEvent::KeyPress, Qt::Key_L, Qt::NoModifier, QString(), true);
      QApplication::sendEvent(focused, &repeatDown);
      QCOMPARE(bus->Data(), std::uint8_t{2});
    }
    Release(focused, Qt::Key_L);
    QCOMPARE(bus->Data(), std::uint8_t{0});
  }

  // A key or mouse button held on a direction button whose release will not reach
  // it: every line manual control switched on goes off at once.
  void heldLinesGoOffWhenTheReleaseGoesElsewhere_data() {
    // Two ways of holding times three ways of leaving give six rows. The test compares the "away"
    // texts literally and treats whatever matches neither of the first two as minimising, so a new
    // text here needs a branch there.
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
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    if (byKey) {
      // Shift and L are both held, so a direction line and a fast line (2 + 16 = 18) have to go
      // off together.
      Press(form->AzLeftButton, Qt::Key_Shift, Qt::ShiftModifier);
      Press(form->AzLeftButton, Qt::Key_L, Qt::ShiftModifier);
      QCOMPARE(bus->Data(), std::uint8_t{18});
    } else {
      QTest::mousePress(form->AzLeftButton, Qt::LeftButton);
      QCOMPARE(bus->Data(), std::uint8_t{2});
    }
    // Declared outside the branches so that the second window stays open during the checks. Inside
    // its branch it would be destroyed at the closing brace, and the activation could come back
    // too early.
    QWidget other;
    if (away == QLatin1String("focus to the tool bar")) {
      form->SpeedButton3->setFocus(Qt::TabFocusReason);
    } else if (away == QLatin1String("another window")) {
      other.show();
      other.activateWindow();
      // Activation changes arrive through the event loop, so the test has to keep processing
      // events until the change is seen.
      QTRY_VERIFY(!form->isActiveWindow());
    } else {
      form->showMinimized();
    }
    QTRY_COMPARE(bus->Data(), std::uint8_t{0});
    QVERIFY(!IsBold(form->AzLeftButton));
    QVERIFY(!IsBold(form->ButtonAzFast));
    // Back in the window, a new press works as before.
    form->showNormal();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // The earlier L and Shift were never released. If the window still counted them as held, right
    // would be refused or the fast bit would be added; exactly 1 shows that both were forgotten.
    Press(form->AzLeftButton, Qt::Key_R);
    QCOMPARE(bus->Data(), std::uint8_t{1});
    Release(form->AzLeftButton, Qt::Key_R);
  }

  // Focus moving between direction buttons (Tab, a click on another one) does not
  // stop what is held: the key's release reaches any of them.
  void focusAmongTheDirectionButtonsKeepsTheHeldLine() {
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    Press(form->AzLeftButton, Qt::Key_L);
    form->ElUpButton->setFocus(Qt::TabFocusReason);
    QCOMPARE(bus->Data(), std::uint8_t{2});
    // The press went to AzLeftButton and the release goes to ElUpButton. The held key therefore
    // belongs to the window's shared state and not to one button.
    Release(form->ElUpButton, Qt::Key_L);
    QCOMPARE(bus->Data(), std::uint8_t{0});
  }

  // While tracking, the lines are the pointing step's: leaving the window keeps them.
  void leavingTheWindowWhileTrackingKeepsThePointingLines() {
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->Station.TrackingActive = true;
    // Both targets are far from the antenna, whose encoder words are still zero, so the tick has
    // to switch something on. Which bits it chooses does not matter here; the value is only
    // compared with itself later.
    form->Station.AzTarget = 200;
    form->Station.ElTarget = 40;
    form->TimerTTimer();
    const std::uint8_t driving = bus->Data();
    QVERIFY(driving != 0);
    QWidget other;
    other.show();
    other.activateWindow();
    QTRY_VERIFY(!form->isActiveWindow());
    QCOMPARE(bus->Data(), driving);
  }

  void pollTickDecodesAndShows() {
    // Gray is the settings' default code; the window has never been activated (a
    // virtual display, a window manager that does not activate it).
    QVERIFY(form->Station.AzCode == EncoderCode::Gray);
    QVERIFY(!form->isActiveWindow());
    // Gray code is n ^ (n >> 1): 0x4000 ^ 0x2000 = 0x6000. With 32768 pulses per turn, 16384
    // pulses are half a turn, shown as 180.0.
    bus->azWord = 0x6000;  // Gray code of 16384
    // 45 ^ 22 = 59 goes on the port. It decodes back to 45 pulses, and the elevation setting left
    // at its default turns them into 45.0 degrees.
    bus->elWord = 45 ^ (45 >> 1);
    form->Station.AzPulsesPer360 = 32768;
    form->TimerTTimer();
    QCOMPARE(form->AzLabel->text(), QStringLiteral("Az= 180.0\u00B0"));
    QCOMPARE(form->ElLabel->text(), QStringLiteral("El= 45.0\u00B0"));
    QVERIFY(form->TimerT->isActive());
    QCOMPARE(form->TimerT->interval(), 200);
    // The read cycle waited 35 ms on the clock, with one status read after each
    // of five selects.
    QCOMPARE(clock->SteadyMicros(), std::int64_t{35000});
  }

  void zeroPulsesNeitherStopsThePollNorEndsTheProgram() {
    // The pulse count per turn is what a reading is scaled by, so zero leaves no angle to show.
    // The label then says "error" and the poll timer must keep running for the next tick.
    form->Station.AzPulsesPer360 = 0;
    bus->azWord = 100;
    form->TimerTTimer();
    QCOMPARE(form->AzLabel->text(), QStringLiteral("Az= error\u00B0"));
    QVERIFY(form->TimerT->isActive());
  }

  void trackingTickBelowTheLimitSwitchesAllOff() {
    form->Station.TrackingActive = true;
    form->Station.ElTarget = -5.0;
    // 9 is right plus up, as if the step before had been driving both axes.
    form->Station.DriveWord = 9;
    form->TimerTTimer();
    QCOMPARE(bus->Data(), std::uint8_t{0});
    QCOMPARE(form->Status(), QStringLiteral("Status = Elevation < 0\u00B0"));
    // Only the lines go off below the horizon limit. Tracking itself stays on.
    QVERIFY(form->Station.TrackingActive);
  }

  void parkCommand() {
    // The antenna already stands at the park azimuth of 180 and is 35 degrees below the park
    // elevation of 45. Only the up line is needed, hence the 8 below, and the click sets it
    // without waiting for a tick.
    form->Station.AzActual = 180;
    form->Station.ElActual = 10;
    form->Sun->setChecked(true);
    form->On432->setChecked(true);
    form->Cygnus->setChecked(true);
    form->ParkAntennaClick();
    QCOMPARE(bus->Data(), std::uint8_t{8});
    QVERIFY(IsBold(form->ElUpButton));
    QCOMPARE(form->ObjektLabel->text(), QStringLiteral("Object = ParkPosition"));
    QCOMPARE(form->TrackAzLabel->text(), QStringLiteral("AZ = 180.0\u00B0"));
    QCOMPARE(form->TrackElLabel->text(), QStringLiteral("EL = 45.0\u00B0"));
    QCOMPARE(form->Status(), QStringLiteral("Status = Find parking position!"));
    // Parking clears the marks of the moon band and of Cygnus, but the Sun mark stays.
    QVERIFY(form->Sun->isChecked());
    QVERIFY(!form->On432->isChecked());
    QVERIFY(!form->Cygnus->isChecked());
    QVERIFY(form->Station.TrackingActive);

    // Stop tracking: all off, plain captions, status; a second stop does nothing.
    form->StopTrackingClick();
    QCOMPARE(bus->Data(), std::uint8_t{0});
    QVERIFY(!IsBold(form->ElUpButton));
    QCOMPARE(form->Status(), QStringLiteral("Status = not tracking"));
    // A marker text: a second stop that did anything would overwrite it with "not tracking".
    form->SetStatus(QStringLiteral("x"));
    form->StopTrackingClick();
    QCOMPARE(form->Status(), QStringLiteral("x"));
  }

  void clockTickEnablesParkAndFollowsTracking() {
    // The whole part counts days and the fraction is the time of day: 54245 s of 86400 is about
    // 0.628.
    clock->SetLocalNow(45640.0 + (15 * 3600 + 4 * 60 + 5) / 86400.0);  // 2024-12-14 15:04:05
    form->UtcTimerTimer();
    QVERIFY(form->ParkAntenna->isEnabled());
    QVERIFY(form->SpeedButton7->isEnabled());
    QVERIFY(!form->StartTracking->isEnabled());  // no target shown yet
    QVERIFY(form->StatusPanel[2]->text().startsWith(QStringLiteral("UTC = ")));
    QVERIFY(form->StatusPanel[2]->text().contains(QStringLiteral("15")));
    // The clock panel is wide enough for its whole text.
    form->show();
    // The width check needs the fonts and layout as they are on screen, so the window must be
    // exposed first.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QLabel* panel = form->StatusPanel[2];
    QVERIFY2(panel->fontMetrics().horizontalAdvance(panel->text()) <= panel->contentsRect().width(),
             qPrintable(QStringLiteral("text %1 px, panel %2 px")
                            .arg(panel->fontMetrics().horizontalAdvance(panel->text()))
                            .arg(panel->contentsRect().width())));

    form->ParkAntennaClick();  // a target is shown and tracking is on
    // The menu entries and tool buttons change in the clock tick and not in the click, so each
    // change of tracking is followed by a tick before the checks.
    form->UtcTimerTimer();
    QVERIFY(!form->StartTracking->isEnabled());
    QVERIFY(!form->SpeedButton1->isEnabled());
    QVERIFY(form->Stoptracking->isEnabled());
    QVERIFY(form->SpeedButton2->isEnabled());
    form->StopTrackingClick();
    form->UtcTimerTimer();
    // Start is possible now, unlike before parking, because the parking target is still shown
    // after the stop.
    QVERIFY(form->StartTracking->isEnabled());
    QVERIFY(!form->Stoptracking->isEnabled());
  }

  void lptSwitchLeavesTheOldPortAsItWas() {
    QTest::mousePress(form->AzLeftButton, Qt::LeftButton);
    QCOMPARE(bus->Data(kLpt1Base), std::uint8_t{2});
    // The switch happens while the button is held. From here on writes go to the second port, so
    // the release clears its line there and the first port keeps its last value, 2.
    form->LPTxClick(form->LPT2);
    QVERIFY(form->LPT2->isChecked());
    QVERIFY(!form->LPT1->isChecked());
    QCOMPARE(form->LptComp.SelectedPort(), 2);
    QCOMPARE(form->Station.LptPort, 2);
    QTest::mouseRelease(form->AzLeftButton, Qt::LeftButton);
    QCOMPARE(bus->Data(kLpt1Base), std::uint8_t{2});
    QCOMPARE(bus->Data(kLpt2Base), std::uint8_t{0});
  }

  void shutDownZeroesThePort() {
    QTest::mousePress(form->AzLeftButton, Qt::LeftButton);
    form->show();
    // The mouse button is still down, so it is closing, and not a release, that must clear the
    // line.
    form->close();
    QCOMPARE(bus->Data(), std::uint8_t{0});
    QCOMPARE(bus->regs[0x37A], std::uint8_t{0});
    QVERIFY(!form->isVisible());
  }

  void startUpWithLpt2TouchesLpt2OnlyFromTheFirstTick() {
    form.reset();
    {
      // The inner block closes the file, which writes its content to disk before Create() reads
      // it.
      QFile ini(QStringLiteral("ZentavorABS.ini"));
      QVERIFY(ini.open(QIODevice::WriteOnly));
      ini.write("[Zentavor ABS]\nLPT-Port=LPT2\n");
    }
    Create();
    QVERIFY(form->LPT2->isChecked());
    QVERIFY(!form->LPT1->isChecked());
    QCOMPARE(form->LptComp.SelectedPort(), 2);
    // The first port is zeroed at start-up even when the settings name the second one.
    QVERIFY(bus->log[0].address == 0x378 && bus->log[1].address == 0x37A);
    // The second port's registers start at 0x278, below 0x378, so this one comparison rules all of
    // them out.
    for (const auto& a : bus->log) QVERIFY(a.address >= 0x378);  // nothing on LPT2 yet
    form->TimerTTimer();
    QCOMPARE(bus->log.back().address, std::uint16_t{0x278});
    QCOMPARE(bus->regs[0x27A], std::uint8_t{5});
  }

  // Both ways of ending are paired with a save that works and one that fails, and must give the
  // same result within each case.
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
    // A folder of that name makes opening the file for writing fail whatever rights the user has.
    if (!writable) QVERIFY(QDir().mkdir(QStringLiteral("ZentavorABS.ini")));  // a folder there
    QStringList errors;
    ui::SetMessageBoxHook([&](ui::MessageKind kind, const QString& text) {
      if (kind == ui::MessageKind::Error) errors << text;
    });
    form->show();
    QTest::mousePress(form->AzLeftButton, Qt::LeftButton);
    QSignalSpy saves(form.get(), &TMainForm::SettingsSaved);
    if (byExit) {
      form->Exit->trigger();
    } else {
      form->close();
    }
    QVERIFY(!form->isVisible());  // the program ends either way
    QCOMPARE(bus->Data(), std::uint8_t{0});
    // A successful save is announced once without an error box; a failed one gives one box and no
    // signal. The button is still held at the end, so the zero on the port comes from shutting
    // down.
    QCOMPARE(saves.count(), writable ? 1 : 0);
    QCOMPARE(errors.size(), writable ? 0 : 1);
    QCOMPARE(QFileInfo(QStringLiteral("ZentavorABS.ini")).isFile(), writable);
  }

  // The report of a failed save is a modal box: the event loop runs while it is
  // open, and nothing may switch a motor line on meanwhile.
  void noMotorLineWhileTheShutDownReportIsOpen() {
    QVERIFY(QDir().mkdir(QStringLiteral("ZentavorABS.ini")));
    // Both timers must really run here. With them stopped the port would stay quiet whatever the
    // shut-down does.
    form->TimerT->start();      // the poll tick runs as in the program
    form->UtcTimer->start();
    form->Station.TrackingActive = true;  // far from its target: the step would drive
    form->Station.AzTarget = 200;
    form->Station.ElTarget = 40;
    form->TimerTTimer();
    QVERIFY(bus->Data() != 0);
    int boxes = 0;
    std::size_t readsWhileOpen = 0;
    // The hook runs in the middle of close(), at the point where the user would be looking at the
    // box.
    ui::SetMessageBoxHook([&](ui::MessageKind, const QString&) {
      ++boxes;
      const std::size_t before = bus->log.size();
      // The user reads the box for a while: several tick periods go by.
      for (int i = 0; i < 8; ++i) {
        QTest::qWait(100);
        clock->Advance(100000);
        QCOMPARE(bus->Data(), std::uint8_t{0});
      }
      readsWhileOpen = bus->log.size() - before;
    });
    form->show();
    form->close();
    QCOMPARE(boxes, 1);
    // The log records reads as well as writes, so an unchanged length means that the port was not
    // touched at all.
    QCOMPARE(readsWhileOpen, std::size_t{0});  // no poll tick, no idle read
    QCOMPARE(bus->Data(), std::uint8_t{0});
    QVERIFY(!form->Station.TrackingActive);
  }

  void saveConfigKeepsForeignLinesAndWritesTheStation() {
    {
      QFile ini(QStringLiteral("ZentavorABS.ini"));
      // The window was built before this file existed, so it cannot know these lines from its
      // start. Keeping them means that saving works from the file as it is on disk.
      QVERIFY(ini.open(QIODevice::WriteOnly));
      ini.write("; my station\n[Interface]\nDriver=simulator\n[Zentavor ABS]\nMyKey=kept\n");
    }
    // Saved with two decimals, so 1.236 becomes 1.24 in the file.
    form->Station.AzOffset = 1.236;
    form->SaveConfig->trigger();
    QFile ini(QStringLiteral("ZentavorABS.ini"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    // The old content must still be the exact beginning. The station's own keys are added behind
    // MyKey, inside the last section.
    QVERIFY(text.startsWith("; my station\n[Interface]\nDriver=simulator\n[Zentavor ABS]\nMyKey=kept\n"));
    QVERIFY(text.contains("\nAZ-Offset=1.24\n"));
    QVERIFY(text.contains("\nLPT-Port=LPT1\n"));
  }

  void saveIntoAnUnwritablePlaceShowsThePathAndGoesOn() {
    QVERIFY(QDir().mkdir(QStringLiteral("ZentavorABS.ini")));  // a folder in the file's place
    QStringList errors;
    ui::SetMessageBoxHook([&](ui::MessageKind kind, const QString& text) {
      if (kind == ui::MessageKind::Error) errors << text;
    });
    form->show();
    form->SaveConfig->trigger();
    QCOMPARE(errors.size(), 1);
    // The path, then the system's reason on a line of its own.
    const QStringList lines = errors[0].split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QStringLiteral("Unable to write to ") + workDir->file(QStringLiteral("ZentavorABS.ini")));
    // The wording of the reason depends on the system and its language, so only the bracket and a
    // minimum length are checked.
    QVERIFY2(lines[1].startsWith(QLatin1Char('(')) && lines[1].size() > 10, qPrintable(lines[1]));
    QVERIFY(form->isVisible());
    form->TimerTTimer();  // the program goes on

    // Closing still ends the program, with every line off and the failure shown.
    QTest::mousePress(form->AzLeftButton, Qt::LeftButton);
    form->close();
    QVERIFY(!form->isVisible());
    QCOMPARE(bus->Data(), std::uint8_t{0});
    // One failure from the menu and one from closing, which tries to save again.
    QCOMPARE(errors.size(), 2);
  }

  void mainWindowIsCentredWhenFirstShown() {
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const QRect area = form->screen()->availableGeometry();
    const QPoint centre = form->frameGeometry().center();
    // Two pixels of tolerance cover the rounding when a window or screen size is odd.
    QVERIFY2((centre - area.center()).manhattanLength() <= 2,
             qPrintable(QStringLiteral("centre %1,%2 on a screen of %3x%4")
                            .arg(centre.x()).arg(centre.y()).arg(area.width()).arg(area.height())));
    // Where the user puts it, it stays, also when shown again.
    form->move(area.topLeft() + QPoint(5, 5));
    form->hide();
    form->show();
    // Centring belongs to the first show only. Repeating it on each show would move the window
    // away from here.
    QCOMPARE(form->pos(), area.topLeft() + QPoint(5, 5));
  }

  void aboutBoxReturnsFocusToTheLeftButton() {
    // The box lives on the stack although the form is its parent. It is destroyed first and leaves
    // the form's child list, so the form does not delete it.
    TAboutBox about(form.get());
    form->AboutBox = &about;
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // Queued before About1Click(), which shows the box and returns only once it is closed, so the
    // lambda runs inside the box's event loop and clicks OK. It must come after the wait above,
    // whose event loop would otherwise run it too early.
    QTimer::singleShot(0, &about, [&] {
      QCOMPARE(about.windowTitle(), QStringLiteral("Author:"));
      QCOMPARE(about.pos(), QPoint(332, 302));
      about.OKButton->click();
    });
    // The focus starts on another button, so finding it on AzLeftButton afterwards shows that
    // closing the box moved it.
    form->ElUpButton->setFocus();
    form->About1Click();
    // The window system gives the activation back to the main window.
    form->activateWindow();
    QTRY_VERIFY(form->isActiveWindow());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->AzLeftButton));
    // The form must not keep a pointer to the box, which ends with this function.
    form->AboutBox = nullptr;
  }
};

// Creates the application object and runs the slots. The moc output is included below because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(MainFormTest)
#include "MainFormTest.moc"
