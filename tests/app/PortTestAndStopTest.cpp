// SPDX-License-Identifier: GPL-3.0-or-later
// The port test window on the simulated rotator (the lines of every group as read,
// one motor line on while its button is held), and the emergency stop key in every
// window of the program: Esc, and Space outside a text field, leave no line on and
// tracking off.

#include <QAbstractButton>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "TestSupport.h"
#include "app/Dialogs.h"
#include "port/SimulatedRotator.h"
#include "station/PortTest.h"

using namespace zabs;

class PortTestAndStopTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TempWorkingDir> workDir;
  ManualClock clock;
  PortBackend backend;
  std::unique_ptr<test::StationFixture> station;
  MainWindow* main = nullptr;

  void Create(bool guardsOff = true) {
    station.reset();
    test::StationOptions options;
    options.Window = SetupForBackend(backend);
    options.Follower = backend.Simulator;
    options.GuardsOff = guardsOff;
    station = std::make_unique<test::StationFixture>(*backend.Bus, clock, std::move(options));
    main = station->main.get();
  }
  void Tick() { station->PollPeriod(); }
  StationCore& Core() { return station->core; }
  std::uint8_t Data() { return backend.Simulator->DataRegister(1); }
  QWidget* PortTest() { return test::Find<QWidget>(main, "PortTestWindow"); }
  QString Shown(const char* label) { return test::Text(PortTest(), label); }
  // The five lines of group `g` as the window shows them.
  QString GroupShown(int g) {
    QStringList bits;
    for (int k = 0; k < 5; ++k) bits << Shown(qPrintable(QStringLiteral("Group%1Line%2").arg(g).arg(k)));
    return bits.join(QLatin1Char(' '));
  }

  // The station driving as `how` says (tracking a client's target or the "right"
  // button held), the lines on after a tick.
  enum class Drive { Tracking, Manual };
  bool StartDriving(Drive how) {
    if (how == Drive::Tracking) {
      Core().NetworkTarget(200, 60);
    } else {
      Core().ButtonDown(Direction::AzRight);
    }
    Tick();
    return Data() != 0 && (how == Drive::Manual || Core().State().TrackingActive);
  }
  bool Stopped() {
    const bool now = Data() == 0 && !Core().State().TrackingActive;
    Tick();
    return now && Data() == 0;
  }
  // A control of `window` where Space is no text: a button, or the window itself.
  static QWidget* NoTextFocus(QWidget* window) {
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
      if (b->window() == window && b->isVisible() && b->isEnabled()) return b;
    }
    return window;
  }

 private slots:
  void init() {
    workDir = std::make_unique<test::TempWorkingDir>();
    backend = test::SimulatorBackend(clock);
    QVERIFY(backend.Simulator != nullptr);
    Create();
  }
  void cleanup() {
    station.reset();
    backend = PortBackend{};
    workDir.reset();
  }

  void portTestShowsEveryGroupAndTheReadings() {
    // Gray code, 360 pulses: 90 degrees is count 90, code 90 ^ 45 = 119 (0b1110111);
    // 10 degrees is count 10, code 15 (0b1111).
    backend.Simulator->SetTruePosition(90, 10);
    test::Action(*main, {"Config", "Port test..."})->trigger();
    QVERIFY(PortTest()->isVisible());
    QVERIFY(!PortTest()->isModal());
    Tick();
    QCOMPARE(Shown("GroupCaption0"), QStringLiteral("Select 2  AZ bits 4-0"));
    QCOMPARE(GroupShown(0), QStringLiteral("1 0 1 1 1"));
    QCOMPARE(GroupShown(1), QStringLiteral("0 0 0 1 1"));
    QCOMPARE(GroupShown(2), QStringLiteral("0 0 0 0 0"));
    QCOMPARE(GroupShown(3), QStringLiteral("0 1 1 1 1"));
    QCOMPARE(GroupShown(4), QStringLiteral("0 0 0 0 0"));
    QCOMPARE(Shown("AzWordLabel"), QStringLiteral("AZ word = 119"));
    QCOMPARE(Shown("AzReadingLabel"), test::Text(main, "AntennaAzLabel"));
    QCOMPARE(Shown("AzReadingLabel"), test::Utf8("Az= 90.0\u00B0"));
    QCOMPARE(Shown("ElReadingLabel"), test::Utf8("El= 10.0\u00B0"));
    // Live: the next tick shows where the antenna is then.
    backend.Simulator->SetTruePosition(91, 10);
    Tick();
    QCOMPARE(Shown("AzReadingLabel"), test::Utf8("Az= 91.0\u00B0"));
  }

  // Each button holds its one line on the data register while pressed, through the
  // poll tick; the release takes it off at once.
  void portTestHoldsOneLineWhilePressed() {
    test::Action(*main, {"Config", "Port test..."})->trigger();
    backend.Simulator->SetTruePosition(180, 45);
    Tick();
    for (const PortTestLine& line : kPortTestLines) {
      auto* button = test::Find<QPushButton>(PortTest(), line.Name);
      QVERIFY(button->text().startsWith(QString::fromLatin1(line.Caption)));
      QTest::mousePress(button, Qt::LeftButton);
      Tick();
      QCOMPARE(Data(), static_cast<std::uint8_t>(line.Bit));
      QVERIFY(test::IsBold(button));
      QVERIFY2(Shown("LineStateLabel").startsWith(QString::fromLatin1(line.Caption) + QStringLiteral(" on")),
               qPrintable(Shown("LineStateLabel")));
      QTest::mouseRelease(button, Qt::LeftButton);
      QCOMPARE(Data(), std::uint8_t{0});
      Tick();
      QCOMPARE(Data(), std::uint8_t{0});
      QVERIFY(!test::IsBold(button));
    }
    // Closing the window lets go of a held line.
    auto* up = test::Find<QPushButton>(PortTest(), "ElUpLine");
    QTest::mousePress(up, Qt::LeftButton);
    Tick();
    QCOMPARE(Data(), std::uint8_t{DriveBit::ElUp});
    PortTest()->close();
    QCOMPARE(Data(), std::uint8_t{0});
    QCOMPARE(Core().PortTestLine(), std::uint16_t{0});
  }

  // With the guards in force a held line at the end of travel stays off, and the
  // window says why.
  void portTestShowsWhyAGuardKeepsALineOff() {
    QVERIFY(test::WriteSettingsFile("[Motion]\nAzMin=50\nAzMax=300\n"));
    Create(false);
    backend.Simulator->SetTruePosition(50, 20);
    test::Action(*main, {"Config", "Port test..."})->trigger();
    auto* left = test::Find<QPushButton>(PortTest(), "AzLeftLine");
    QTest::mousePress(left, Qt::LeftButton);
    Tick();
    Tick();
    QCOMPARE(Data(), std::uint8_t{0});
    QCOMPARE(Shown("PortTestStatusLabel"), QStringLiteral("Status = AZ limit reached!"));
    QVERIFY2(Shown("LineStateLabel").startsWith(QStringLiteral("AZ left (CCW) held but off")),
             qPrintable(Shown("LineStateLabel")));
    QTest::mouseRelease(left, Qt::LeftButton);
  }

  // Esc and Space in every window, opened as the user opens it: tracking and a held
  // button stop at once; a dialog still closes on Esc; Space in a text field is a
  // space and stops nothing.
  void emergencyStopInEveryWindow_data() {
    QTest::addColumn<QString>("window");     // the window's object name
    QTest::addColumn<QStringList>("opens");  // the menu path that opens it, if any
    QTest::addColumn<bool>("escCloses");
    QTest::addColumn<QString>("textField");  // a line edit's object name, if any
    QTest::newRow("main window") << "MainWindow" << QStringList{} << false << QString();
    QTest::newRow("sky view") << "SkyViewWindow" << QStringList{"Track", "Sky view"} << false << QString();
    QTest::newRow("calibration") << "CalibrationWindow" << QStringList{"Track", "Calibration..."} << false
                                 << QString();
    QTest::newRow("tracking data") << "TrackingDataWindow" << QStringList{} << false << QString();
    QTest::newRow("fixed point") << "FixedPointWindow" << QStringList{} << false << "NameField";
    QTest::newRow("config table") << "ConfigTableWindow" << QStringList{"Config", "Cfg-Table"} << false
                                  << QString();
    QTest::newRow("motion dialog") << "MotionDialog" << QStringList{"Config", "Motion..."} << true << "*";
    QTest::newRow("AZ encoder") << "EncoderDialog" << QStringList{"Config", "Encoder", "AZ-Encoder"} << false
                                << QString();
    QTest::newRow("EL encoder") << "EncoderDialog" << QStringList{"Config", "Encoder", "EL-Encoder"} << false
                                << QString();
    QTest::newRow("port test") << "PortTestWindow" << QStringList{"Config", "Port test..."} << false
                               << QString();
    QTest::newRow("set-up") << "SetupWindow" << QStringList{"Config", "Set-up..."} << false << "LocatorField";
  }
  void emergencyStopInEveryWindow() {
    QFETCH(QString, window);
    QFETCH(QStringList, opens);
    QFETCH(bool, escCloses);
    QFETCH(QString, textField);
    auto open = [&]() -> QWidget* {
      if (!opens.isEmpty()) test::Action(*main, opens)->trigger();
      QWidget* w =
          window == QLatin1String("MainWindow") ? main : test::Find<QWidget>(main, qPrintable(window));
      w->show();
      return w;
    };
    QWidget* w = open();
    for (Drive how : {Drive::Tracking, Drive::Manual}) {
      QVERIFY(StartDriving(how));
      QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Escape);
      QVERIFY(Stopped());
      QCOMPARE(w->isVisible(), !escCloses);
      Core().ButtonUp(Direction::AzRight);
      w = open();
    }
    for (Drive how : {Drive::Tracking, Drive::Manual}) {
      QVERIFY(StartDriving(how));
      QWidget* plain = NoTextFocus(w);
      plain->setFocus();
      QTest::keyClick(plain, Qt::Key_Space);
      QVERIFY(Stopped());
      QVERIFY(w->isVisible());
      Core().ButtonUp(Direction::AzRight);
    }
    if (textField.isEmpty()) return;
    auto* field = textField == QLatin1String("*") ? w->findChild<QLineEdit*>()
                                                  : test::Find<QLineEdit>(w, qPrintable(textField));
    QVERIFY(StartDriving(Drive::Manual));
    field->setFocus();
    field->setText(QStringLiteral("a"));
    field->setCursorPosition(1);
    QTest::keyClick(field, Qt::Key_Space);
    QCOMPARE(field->text(), QStringLiteral("a "));
    QVERIFY(Data() != 0);
    Core().ButtonUp(Direction::AzRight);
  }

  // The modal boxes: the about box, a message box and an input box (the prompts).
  void emergencyStopInTheModalBoxes_data() {
    QTest::addColumn<int>("box");
    QTest::newRow("about box") << 0;
    QTest::newRow("message box") << 1;
    QTest::newRow("input box") << 2;
  }
  void emergencyStopInTheModalBoxes() {
    QFETCH(int, box);
    QStringList faults;
    auto check = [&](bool ok, const char* what) {
      if (!ok) faults << QString::fromLatin1(what);
    };
    bool ran = false;
    QVERIFY(StartDriving(Drive::Tracking));
    QTimer::singleShot(0, main, [&] {
      ran = true;
      QWidget* modal = QApplication::activeModalWidget();
      check(modal != nullptr, "a modal box is open");
      if (modal == nullptr) return;
      QWidget* plain = NoTextFocus(modal);
      plain->setFocus();
      QTest::keyClick(plain, Qt::Key_Space);
      check(Stopped(), "Space stops");
      check(modal->isVisible(), "Space leaves the box open");
      if (auto* field = modal->findChild<QLineEdit*>()) {
        check(StartDriving(Drive::Manual), "driving again");
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Space);
        check(field->text().endsWith(QLatin1Char(' ')), "Space types into the field");
        check(Data() != 0, "Space in the field stops nothing");
      } else {
        check(StartDriving(Drive::Tracking), "driving again");
      }
      QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Escape);
      check(Stopped(), "Esc stops");
      check(!modal->isVisible(), "Esc closes the box");
      if (modal->isVisible()) modal->close();
    });
    switch (box) {
      case 0: test::Action(*main, {"About"})->trigger(); break;
      case 1: ui::WarningBox(main, QStringLiteral("A warning")); break;
      default:
        ui::InputBox(main, QStringLiteral("Prompt"), QStringLiteral("Type:"), QStringLiteral("x"));
        break;
    }
    Core().ButtonUp(Direction::AzRight);
    QVERIFY(ran);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(", "))));
  }
};

QTEST_MAIN(PortTestAndStopTest)
#include "PortTestAndStopTest.moc"
