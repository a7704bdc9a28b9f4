// SPDX-License-Identifier: GPL-3.0-or-later
// The Set-up window of the Config menu on the offscreen platform: opened from the
// menu, fields typed as a user types them, applied through the station core; and
// the caption's "station not set" until the station is saved.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "TestSupport.h"
#include "app/SetupWindow.h"
#include "settings/StationPresence.h"

using namespace zabs;
using test::Find;

class SetupWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TempWorkingDir> workDir;
  std::unique_ptr<test::TestBus> bus;
  std::unique_ptr<ManualClock> clock;
  std::unique_ptr<test::StationFixture> station;
  std::unique_ptr<test::MessageRecorder> boxes;
  MainWindow* main = nullptr;
  QWidget* setup = nullptr;

  // The program started as its start does: the caption says whether the settings
  // file holds a station.
  void Create() {
    station.reset();
    bus = std::make_unique<test::TestBus>();
    clock = std::make_unique<ManualClock>();
    test::StationOptions options;
    options.Window.CaptionNote = QStringLiteral("  [simulated rotator]");
    options.Window.StationSet = StationIsSet(SettingsFilePath("."));
    station = std::make_unique<test::StationFixture>(*bus, *clock, std::move(options));
    main = station->main.get();
    setup = Find<QWidget>(main, "SetupWindow");
  }
  const StationState& State() { return station->core.State(); }
  QLineEdit* Field(const char* name) {
    return Find<QLineEdit>(setup, qPrintable(QString::fromLatin1(name) + QStringLiteral("Field")));
  }
  QString ErrorText(const char* name) {
    return test::Text(setup, qPrintable(QString::fromLatin1(name) + QStringLiteral("Error")));
  }
  // What the user types replaces the field's text.
  void Type(const char* name, const QString& text) {
    QLineEdit* f = Field(name);
    f->selectAll();
    QTest::keyClicks(f, text);
    QCOMPARE(f->text(), text);
  }
  void Click(const char* button) { Find<QPushButton>(setup, button)->click(); }
  void OpenFromTheMenu() {
    test::OpenMenu(*main, QStringLiteral("Config"));
    test::Action(*main, {"Config", "Set-up..."})->trigger();
    QVERIFY(setup->isVisible());
  }

 private slots:
  void init() {
    workDir = std::make_unique<test::TempWorkingDir>();
    boxes = std::make_unique<test::MessageRecorder>();
    Create();
  }
  void cleanup() {
    station.reset();
    boxes.reset();
    workDir.reset();
  }

  // However far to the right and down the main window stands, the window opens
  // wholly on the screen, its buttons in reach.
  void opensWhollyOnTheScreen() {
    const QRect free = main->screen()->availableGeometry();
    main->show();
    main->move(free.right() - 200, free.bottom() - 150);
    OpenFromTheMenu();
    QVERIFY2(free.contains(setup->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                   .arg(setup->frameGeometry().x())
                                                                   .arg(setup->frameGeometry().y())
                                                                   .arg(setup->frameGeometry().width())
                                                                   .arg(setup->frameGeometry().height())));
  }

  void followsTheConfigMenusOwnCommands() {
    QStringList texts;
    for (const QAction* a : test::Menu(*main, {"Config"})->actions()) texts << a->text();
    QVERIFY(texts.indexOf(QStringLiteral("Set-up...")) > texts.indexOf(QStringLiteral("DX Locator")));
    OpenFromTheMenu();
    QVERIFY(!setup->isModal());
    QCOMPARE(setup->windowTitle(), QStringLiteral("Set-up"));
    // Filled with the station as its commands show it, each field with its range.
    QCOMPARE(Field("AzPrecision")->text(),
             QString::fromStdString(station->core.PromptDefault(NumericPrompt::AzPrecision)));
    QCOMPARE(Field("AzPulses")->text(), QStringLiteral("  360"));
    QVERIFY(test::FindByText<QLabel>(setup, QStringLiteral("degrees, -15 to 15")) != nullptr);
  }

  // A locator fills the place; the fields typed reach the station, its port and the
  // configuration table as the menu's commands would.
  void appliedFieldsReachTheStation() {
    OpenFromTheMenu();
    Type("Locator", QStringLiteral("jo62qm"));
    QCOMPARE(Field("Latitude")->text(), QStringLiteral("52.5208"));
    QCOMPARE(Field("Longitude")->text(), QStringLiteral("346.6250"));
    Type("AzOffset", QStringLiteral("2.5"));
    Type("ElParkPosition", QStringLiteral("10"));
    Type("AzPulses", QStringLiteral("1024"));
    auto* port = Find<QComboBox>(setup, "PortBox");
    port->setCurrentIndex(1);
    emit port->activated(1);
    auto* elCode = Find<QComboBox>(setup, "ElCodeBox");
    elCode->setCurrentIndex(0);
    emit elCode->activated(0);
    Find<QCheckBox>(setup, "ElReverseCheckBox")->click();
    Click("SetupApplyButton");

    QVERIFY2(boxes->messages.empty(), qPrintable(boxes->Warnings().join(QLatin1Char('|'))));
    QVERIFY(setup->isVisible());
    QVERIFY(std::fabs(State().QthLatitude - 52.520833) < 1e-6);
    QCOMPARE(station->core.LocatorText(), std::string("JO62QM"));
    QCOMPARE(State().AzOffset, 2.5);
    QCOMPARE(State().ElParkPosition, 10.0);
    QCOMPARE(State().AzPulsesPer360, 1024.0);
    QCOMPARE(State().ElCode, AxisCode(EncoderCode::Binary));
    QVERIFY(State().ElInverse);
    QCOMPARE(station->core.View().Port, 2);
    QVERIFY(test::Action(*main, {"Config", "LPT", "LPT2"})->isChecked());
    // The page shows the station now: the offset as its prompt would.
    QCOMPARE(Field("AzOffset")->text(), QStringLiteral("2.50"));
    Click("SetupCancelButton");
    QVERIFY(!setup->isVisible());
  }

  // A bad field shows "InputError!" and is not taken; the good ones are; OK keeps
  // the window open while one is refused.
  void aBadValueIsRefused() {
    OpenFromTheMenu();
    const double offset = State().AzOffset;
    Type("AzOffset", QStringLiteral("16"));
    Type("ElPrecision", QStringLiteral("0.5"));
    Type("ElPulses", QStringLiteral("0"));
    Click("SetupOkButton");
    QCOMPARE(boxes->Warnings(), QStringList{QStringLiteral("InputError!")});
    QVERIFY(setup->isVisible());
    QCOMPARE(ErrorText("AzOffset"), QStringLiteral("InputError!"));
    QCOMPARE(ErrorText("ElPulses"), QStringLiteral("InputError!"));
    QCOMPARE(ErrorText("ElPrecision"), QString());
    QCOMPARE(State().AzOffset, offset);
    QCOMPARE(State().ElPrecision, 0.5);
    QCOMPARE(Field("AzOffset")->text(), QStringLiteral("16"));  // kept to correct
    QVERIFY(!StationIsSet(SettingsFilePath(".")));              // nothing saved

    Type("AzOffset", QStringLiteral("-1"));
    Type("ElPulses", QStringLiteral("720"));
    Click("SetupOkButton");
    QCOMPARE(boxes->Warnings().size(), 1);
    QVERIFY(!setup->isVisible());
    QCOMPARE(State().AzOffset, -1.0);
    QCOMPARE(State().ElPulsesPer360, 720.0);
  }

  // No settings file with a station: the program starts as before, nothing modal,
  // and the caption says so until the station is saved.
  void theCaptionSaysStationNotSetUntilSaved_data() {
    QTest::addColumn<bool>("bySetup");
    QTest::newRow("Set-up, OK") << true;
    QTest::newRow("File > Save Config") << false;
  }
  void theCaptionSaysStationNotSetUntilSaved() {
    QFETCH(bool, bySetup);
    QCoreApplication::processEvents();
    QVERIFY(boxes->messages.empty());
    QCOMPARE(main->windowTitle(), QString::fromLatin1(MainWindow::kCaption) +
                                      QStringLiteral("  [simulated rotator, station not set]"));
    if (bySetup) {
      OpenFromTheMenu();
      Type("Locator", QStringLiteral("IO91WM"));
      Click("SetupOkButton");
      QVERIFY(!setup->isVisible());
    } else {
      // A save of the default place is no station ...
      test::Action(*main, {"File", "Save Config"})->trigger();
      QVERIFY(!StationIsSet(SettingsFilePath(".")));
      QVERIFY(main->windowTitle().endsWith(QStringLiteral("station not set]")));
      // ... a save of a place set by hand is.
      QVERIFY(station->core.ApplyLocator("IO91WM").Accepted);
      test::Action(*main, {"File", "Save Config"})->trigger();
    }
    QVERIFY(StationIsSet(SettingsFilePath(".")));
    QCOMPARE(main->windowTitle(),
             QString::fromLatin1(MainWindow::kCaption) + QStringLiteral("  [simulated rotator]"));
    // The next start finds the station set.
    Create();
    QCOMPARE(main->windowTitle(),
             QString::fromLatin1(MainWindow::kCaption) + QStringLiteral("  [simulated rotator]"));
  }
};

QTEST_MAIN(SetupWindowTest)
#include "SetupWindowTest.moc"
