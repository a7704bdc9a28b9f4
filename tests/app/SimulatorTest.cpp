// SPDX-License-Identifier: GPL-3.0-or-later
// The window program driving the simulated rotator through the real port component,
// read cycle and decoding, on a manual clock: what a user sees without hardware.

#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <cmath>

#include "CText.h"
#include "TestSupport.h"
#include "astro/Ephemeris.h"
#include "common/NumberText.h"
#include "app/SkyViewWindow.h"
#include "port/SimulatedRotator.h"
#include "station/StationAssembly.h"

using namespace zabs;

class SimulatorTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TempWorkingDir> workDir;

  ManualClock clock;
  PortBackend backend;
  std::unique_ptr<test::StationFixture> station;
  MainWindow* main = nullptr;

  // The program on the simulated rotator, whose encoders follow the station's
  // settings (after the test has written its settings file).
  void Create() {
    station.reset();
    test::StationOptions options;
    options.Window = SetupForBackend(backend);
    options.Follower = backend.Simulator;
    station = std::make_unique<test::StationFixture>(*backend.Bus, clock, std::move(options));
    main = station->main.get();
  }
  void Tick() { station->PollPeriod(); }
  const StationState& State() { return station->core.State(); }
  QString AzLabel() { return test::Text(main, "AntennaAzLabel"); }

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

  void captionSaysTheRotatorIsSimulated() {
    QCOMPARE(main->windowTitle(), QStringLiteral(" Zentavor ABS   Version 1.5  [simulated rotator]"));
  }

  // The program's own start: the station assembled from the settings file and the
  // command line's driver, the caption saying what the port is, and every start-up
  // problem (the port's, then the simulator's unusable values) in one box after start.
  void anAssembledStationShowsItsPortAndItsProblems_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("problems");  // the start of each line of the one box
    QTest::newRow("simulator") << QByteArray() << QStringLiteral("simulator")
                               << QStringLiteral("  [simulated rotator]") << QStringList{};
    QTest::newRow("simulator with unusable values")
        << QByteArray("[Simulator]\nElStuckAt=95\nCoastDegrees=x\n") << QStringLiteral("simulator")
        << QStringLiteral("  [simulated rotator]")
        << QStringList{QStringLiteral("[Simulator] ElStuckAt=\"95\""),
                       QStringLiteral("[Simulator] CoastDegrees=\"x\"")};
    QTest::newRow("unknown driver") << QByteArray("[Simulator]\nElStuckAt=95\n") << QStringLiteral("bogus")
                                    << QStringLiteral("  [port not connected]")
                                    << QStringList{QStringLiteral("Unknown value \"bogus\"")};
  }
  void anAssembledStationShowsItsPortAndItsProblems() {
    QFETCH(QByteArray, settings);
    QFETCH(QString, driver);
    QFETCH(QString, caption);
    QFETCH(QStringList, problems);
    station.reset();
    QVERIFY(test::WriteSettingsFile(settings));
    test::MessageRecorder boxes;
    ManualTimerService timers;
    AssemblyOptions options;
    options.Waits = PollWaits::Clock;
    StationAssembly assembled(SettingsFilePath(QDir::currentPath().toStdString()), driver.toStdString(),
                              clock, timers, std::move(options));
    MainWindowSetup setup = SetupForStation(assembled);
    setup.IdlePoll = false;
    const std::unique_ptr<MainWindow> window = CreateWindows(assembled.Core(), setup);
    assembled.Core().Start();
    QCoreApplication::processEvents();
    QCOMPARE(window->windowTitle(), QString::fromLatin1(MainWindow::kCaption) + caption);
    const QStringList warnings = boxes.Warnings();
    if (problems.isEmpty()) {
      QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('|'))));
      return;
    }
    QCOMPARE(warnings.size(), 1);
    const QStringList lines = warnings.front().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), problems.size());
    for (int i = 0; i < lines.size(); ++i) QVERIFY2(lines[i].startsWith(problems[i]), qPrintable(lines[i]));
  }

  void holdingRightTurnsTheDisplayedAzimuthUp() {
    auto* right = test::Find<QPushButton>(main, "RightButton");
    backend.Simulator->SetTruePosition(90, 10);
    Tick();
    QCOMPARE(AzLabel(), test::Utf8("Az= 90.0\u00B0"));
    QTest::mousePress(right, Qt::LeftButton);
    for (int i = 0; i < 10; ++i) Tick();  // 2.35 s at 1.5 deg/s
    const QString slow = AzLabel();
    QCOMPARE(slow, test::Utf8("Az= 93.0\u00B0"));
    QTest::mouseRelease(right, Qt::LeftButton);
    for (int i = 0; i < 5; ++i) Tick();
    QCOMPARE(AzLabel(), slow);  // stopped
    QCOMPARE(backend.Simulator->DataRegister(1), std::uint8_t{0});
  }

  void parkingReachesAndHoldsTheParkPosition() {
    backend.Simulator->SetTruePosition(10, 80);
    Tick();
    station->ClockTick();
    test::Action(*main, {"Track", "Park Antenna"})->trigger();
    int ticks = 0;
    while (ticks < 1000 && !(backend.Simulator->DataRegister(1) == 0 && ticks > 5)) {
      Tick();
      ++ticks;
    }
    QVERIFY2(ticks < 1000, "the antenna never arrived");
    // Hold it for another minute: the reading stays within the tolerance band, the
    // true position within the band plus one encoder step (1 degree at 360 pulses).
    for (int i = 0; i < 255; ++i) {
      Tick();
      QVERIFY(std::fabs(State().AzActual - 180.0) <= State().AzPrecision);
      QVERIFY(std::fabs(State().ElActual - 45.0) <= State().ElPrecision);
    }
    QCOMPARE(AzLabel(), QString::fromStdString(PositionText(true, State().AzActual)));
    QVERIFY(std::fabs(backend.Simulator->TrueAzimuth() - 180.0) < 2.0);
    QVERIFY(std::fabs(backend.Simulator->TrueElevation() - 45.0) < 2.0);
    QCOMPARE(test::Status(main), QStringLiteral("Status = Find parking position!"));
  }

  void trackingTheSunFollowsItWithinTheTolerance() {
    // A morning with the Sun well up for the default station.
    TrackResult sun;
    double utc = 46000.0;
    for (; utc < 46002.0; utc += 5.0 / 1440.0) {
      SunPosition(utc, State().QthLongitude, State().QthLatitude, sun);
      if (sun.Elevation > 10 && sun.Azimuth < 170) break;
    }
    QVERIFY(sun.Elevation > 10);
    clock.SetUtcOffsetDays(0);
    clock.SetLocalNow(utc);
    test::Action(*main, {"Track", "Interval", "30 Sec."})->trigger();
    backend.Simulator->SetTruePosition(100, 5);
    Tick();
    test::Action(*main, {"Track", "Object", "Sun"})->trigger();
    station->ClockTick();
    test::Action(*main, {"Track", "Start tracking"})->trigger();
    QCOMPARE(test::Status(main), QStringLiteral("Status = tracking"));

    // 20 minutes of poll ticks, with a new Sun position every 30 s (150 ticks).
    const StationState& st = State();
    int onTarget = 0, ticks = 0;  // ticks with both axes inside the band
    for (; ticks < 6000; ++ticks) {
      Tick();
      if (ticks % 150 == 149) station->Fire(StationTimer::TrackingTable);
      const bool inBand = std::fabs(st.AzActual - (st.AzTarget + st.AzOffset)) <= st.AzPrecision &&
                          std::fabs(st.ElActual - (st.ElTarget + st.ElOffset)) <= st.ElPrecision;
      onTarget += inBand ? 1 : 0;
      // A new target may lie just outside the band; by the next one the antenna
      // has caught up.
      if (ticks > 1500 && ticks % 150 == 148) {
        QVERIFY2(inBand,
                 qPrintable(QString::fromStdString(
                     IntegerText(ticks) + " az " + FormatGeneral(st.AzActual, 6) + "/" +
                     FormatGeneral(st.AzTarget + st.AzOffset, 6) + " el " + FormatGeneral(st.ElActual, 6) +
                     "/" + FormatGeneral(st.ElTarget + st.ElOffset, 6))));
      }
    }
    QVERIFY(onTarget > 5000);
    QVERIFY(std::fabs(st.AzTarget - sun.Azimuth) > 1.0);  // the target did move
    auto* table = test::Find<QTreeWidget>(main, "TrackingTable");
    QCOMPARE(table->topLevelItemCount(), 20);
  }

  void everyEncoderCodeReadsTheTruePosition_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("inverse");
    QTest::addColumn<QString>("pulses");
    QTest::newRow("gray") << "Gray"
                          << "0"
                          << "360";
    QTest::newRow("binary inverted") << "Binary"
                                     << "1"
                                     << "900";
    QTest::newRow("gray excess") << "GrayExcess"
                                 << "0"
                                 << "720";
    QTest::newRow("bcd") << "Bcd360"
                         << "0"
                         << "360";
  }
  void everyEncoderCodeReadsTheTruePosition() {
    QFETCH(QString, code);
    QFETCH(QString, inverse);
    QFETCH(QString, pulses);
    std::vector<std::pair<std::string, std::string>> keys;
    for (const char* axis : {"AZ-", "EL-"}) {
      keys.push_back({std::string(axis) + "Code", code.toStdString()});
      keys.push_back({std::string(axis) + "Inverse", inverse.toStdString()});
      keys.push_back({std::string(axis) + "Puls/360", pulses.toStdString()});
      keys.push_back({std::string(axis) + "Excess-Value", "100"});
    }
    QVERIFY(test::WriteSettingsFile(test::StationSettings(keys)));
    Create();
    QCOMPARE(State().ElPulsesPer360, test::CNumber(pulses.toStdString()));
    backend.Simulator->SetTruePosition(234, 56);
    Tick();
    QCOMPARE(AzLabel(), test::Utf8("Az= 234.0\u00B0"));
    QCOMPARE(test::Text(main, "AntennaElLabel"), test::Utf8("El= 56.0\u00B0"));
  }

  // Track > Sky view: the window opens at the place the settings file remembers, its
  // antenna marker follows the poll tick while it is open and rests while it is
  // closed, and its place is saved when it is closed and when the program ends.
  void skyViewFollowsThePollTickAndKeepsItsPlace() {
    QVERIFY(test::WriteSettingsFile(
        "[Sky View]\nLeft=40\nTop=30\nWidth=520\nHeight=460\n[EME]\nDxLocator=fn42aa\n"));
    Create();
    backend.Simulator->SetTruePosition(90, 10);
    Tick();
    test::Action(*main, {"Track", "Sky view"})->trigger();
    auto* sky = main->findChild<ui::SkyViewWindow*>(QStringLiteral("SkyViewWindow"));
    QVERIFY(sky != nullptr && sky->isVisible());
    QCOMPARE(sky->windowTitle(), QStringLiteral("Sky view"));
    QCOMPARE(sky->CurrentGeometry(), (SkyViewGeometry{40, 30, 520, 460}));
    QVERIFY(sky->State().Antenna.Shown);
    QCOMPARE(sky->State().Antenna.Direction.Azimuth, 90.0);
    QCOMPARE(sky->State().MoonDay.DxName, std::string("DX FN42AA"));

    auto* right = test::Find<QPushButton>(main, "RightButton");
    QTest::mousePress(right, Qt::LeftButton);
    for (int i = 0; i < 10; ++i) Tick();
    QCOMPARE(sky->State().Antenna.Direction.Azimuth, 93.0);

    sky->move(60, 50);
    sky->close();
    QVERIFY(FileText().contains("[Sky View]\nLeft=60\nTop=50\nWidth=520\nHeight=460\n"));
    for (int i = 0; i < 10; ++i) Tick();  // still turning; the closed window is not fed
    QCOMPARE(sky->State().Antenna.Direction.Azimuth, 93.0);
    QTest::mouseRelease(right, Qt::LeftButton);

    test::Action(*main, {"Track", "Sky view"})->trigger();
    QCOMPARE(main->findChild<ui::SkyViewWindow*>(QStringLiteral("SkyViewWindow")), sky);
    QVERIFY(sky->isVisible());
    QCOMPARE(sky->State().Antenna.Direction.Azimuth, 96.0);
    sky->resize(600, 480);
    main->close();  // the end of the program with the window open
    QVERIFY(FileText().contains("[Sky View]\nLeft=60\nTop=50\nWidth=600\nHeight=480\n"));
  }

 private:
  static QByteArray FileText() {
    QFile file(QString::fromLatin1(kSettingsFileName));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
};

QTEST_MAIN(SimulatorTest)
#include "SimulatorTest.moc"
