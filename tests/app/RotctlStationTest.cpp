// SPDX-License-Identifier: GPL-3.0-or-later
// The station core behind the rotator control server (its network rotator), with
// the windows over it, driving the simulated rotator on a manual clock: what a
// client's "P", "p", "S" and "K" do to the station and the main window, a whole
// session of Hamlib's own rotctl client against it, and the Track menu's switch of
// the main window's own server.

#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QToolButton>
#include <QtTest>
#include <cmath>
#include <memory>

#include "CText.h"
#include "TestSupport.h"
#include "WsjtxDatagram.h"
#include "common/NumberText.h"
#include "port/SimulatedRotator.h"
#include "settings/NetworkSettings.h"
#include "stationqt/NetworkControl.h"
#include "stationqt/RotctlServer.h"
#include "wsjtx/WsjtxFollow.h"

using namespace zabs;
using test::Find;

class RotctlStationTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TempWorkingDir> workDir;
  ManualClock clock;
  PortBackend backend;
  std::unique_ptr<test::StationFixture> station;
  std::unique_ptr<NetworkRotator> rotator;
  std::unique_ptr<RotctlServer> server;
  MainWindow* main = nullptr;
  QString rotctlLog;  // everything rotctl printed in one test

  // The station on the simulated rotator (after the test has written its settings
  // file; the default tolerance is 1 degree on both axes), with a server of the
  // test's own on its network rotator.
  void Create() {
    server.reset();
    rotator.reset();
    station.reset();
    test::StationOptions options;
    options.Window = SetupForBackend(backend);
    options.Follower = backend.Simulator;
    station = std::make_unique<test::StationFixture>(*backend.Bus, clock, std::move(options));
    main = station->main.get();
    rotator = std::make_unique<NetworkRotator>(station->core);
    server = std::make_unique<RotctlServer>(*rotator);
    QVERIFY2(server->Start(QStringLiteral("127.0.0.1"), 0), qPrintable(server->Problem()));
  }
  void Tick() { station->PollPeriod(); }
  const StationState& State() { return station->core.State(); }
  QAction* Action(const QStringList& path) { return test::Action(*main, path); }

  // Poll ticks until the pointing step has switched every line off; false when
  // the antenna does not get there within ten simulated minutes.
  bool TickUntilArrived() {
    for (int ticks = 0; ticks < 3000; ++ticks) {
      Tick();
      if (ticks > 2 && station->core.DriveOutput() == 0) return true;
    }
    return false;
  }

  struct RotctlRun {
    int exitCode = -1;
    QString out;
    QString err;
  };

  // Runs Hamlib's rotctl against the server; the event loop keeps turning while it
  // runs, so the server answers it.
  RotctlRun Rotctl(const QStringList& commands) {
    RotctlRun run;
    QProcess process;
    QStringList args{QStringLiteral("-m"), QStringLiteral("2"), QStringLiteral("-r"),
                     QStringLiteral("127.0.0.1:") + test::IntText(server->Port())};
    process.start(QStringLiteral("rotctl"), args + commands);
    if (!process.waitForStarted(5000)) return run;
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000)) {
      process.kill();
      process.waitForFinished(2000);
      return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    rotctlLog += run.out + run.err;
    return run;
  }

  static double Number(const QByteArray& text) { return test::CNumber(text.trimmed().toStdString()); }

 private slots:
  void init() {
    workDir = std::make_unique<test::TempWorkingDir>();
    rotctlLog.clear();
    backend = test::SimulatorBackend(clock);
    QVERIFY(backend.Simulator != nullptr);
    Create();
  }
  void cleanup() {
    server.reset();
    rotator.reset();
    station.reset();
    backend = PortBackend{};
    workDir.reset();
  }

  void positionIsTheReadingMinusTheOffsets() {
    QVERIFY(test::WriteSettingsFile(test::StationSettings({{"AZ-Offset", "2.5"}, {"EL-Offset", "-1"}})));
    Create();
    backend.Simulator->SetTruePosition(100, 20);
    Tick();
    QCOMPARE(State().AzActual, 100.0);
    QCOMPARE(State().ElActual, 20.0);
    const RotatorPosition p = rotator->GetPosition();
    QCOMPARE(p.Az, 97.5);
    QCOMPARE(p.El, 21.0);
  }

  // A client's first target takes over from the other target sources as the
  // satellite tracker command does: the tracking table and the satellite poll stop,
  // the Moon's and the objects' marks go, the fixed point's stays.
  void aClientTargetTakesOverAsTheTrackerCommandDoes_data() {
    QTest::addColumn<bool>("satellite");
    QTest::newRow("from the fixed point and the Moon's table") << false;
    QTest::newRow("from the satellite tracker") << true;
  }
  void aClientTargetTakesOverAsTheTrackerCommandDoes() {
    QFETCH(bool, satellite);
    const ManualTimerService& timers = station->timers;
    if (satellite) {
      Action({"Track", "WinOrbit"})->trigger();
      QVERIFY(timers.IsActive(StationTimer::TrackerPoll));
    } else {
      Action({"Track", "Object", "Fixpoint"})->trigger();
      Action({"Track", "Moon", "On 1296"})->trigger();
      QVERIFY(timers.IsActive(StationTimer::TrackingTable));
    }
    backend.Simulator->SetTruePosition(100, 10);
    Tick();

    QCOMPARE(rotator->SetPosition(150, 30), 0);
    QCOMPARE(State().TargetKind, TargetKind::Network);
    QCOMPARE(test::Text(main, "TargetNameLabel"), QStringLiteral("Object = Network"));
    QCOMPARE(test::Text(main, "TargetAzLabel"), test::Utf8("AZ = 150.0\u00B0"));
    QCOMPARE(test::Text(main, "TargetElLabel"), test::Utf8("EL = 30.0\u00B0"));
    QCOMPARE(test::TextColour(Find<QLabel>(main, "TargetAzLabel")), test::kNavy);
    QVERIFY(!Action({"Track", "Moon", "On 1296"})->isChecked());
    // As the tracker command, FixedPoint keeps its mark.
    QCOMPARE(Action({"Track", "Object", "Fixpoint"})->isChecked(), !satellite);
    QVERIFY(!timers.IsActive(StationTimer::TrackingTable));
    QVERIFY(!timers.IsActive(StationTimer::TrackerPoll));
    QVERIFY(State().TrackingActive);
    QCOMPARE(test::Status(main), QStringLiteral("Status = tracking"));
    // The motor lines change in the next poll tick: right and up, both fast.
    QCOMPARE(station->core.DriveOutput(), std::uint16_t{0});
    Tick();
    QCOMPARE(station->core.DriveOutput(),
             std::uint16_t(DriveBit::AzRight | DriveBit::AzFast | DriveBit::ElUp | DriveBit::ElFast));
    QCOMPARE(backend.Simulator->DataRegister(1), std::uint8_t(station->core.DriveOutput()));
    QVERIFY(test::IsBold(Find<QWidget>(main, "RightButton")));
    QVERIFY(test::IsBold(Find<QWidget>(main, "ElFastButton")));
  }

  void aFollowingTargetKeepsTheLinesOn() {
    backend.Simulator->SetTruePosition(100, 10);
    Tick();
    QCOMPARE(rotator->SetPosition(150, 30), 0);
    Tick();
    const std::uint8_t driving = backend.Simulator->DataRegister(1);
    QVERIFY(driving & DriveBit::AzRight);
    // The next target of the same client: no new take-over, the lines stay on.
    QCOMPARE(rotator->SetPosition(151, 30), 0);
    QCOMPARE(State().AzTarget, 151.0);
    QCOMPARE(test::Text(main, "TargetAzLabel"), test::Utf8("AZ = 151.0\u00B0"));
    QCOMPARE(backend.Simulator->DataRegister(1), driving);
    QVERIFY(station->core.DriveOutput() & DriveBit::AzRight);
    // After a stop, the next target starts tracking again.
    QCOMPARE(rotator->Stop(), 0);
    QVERIFY(!State().TrackingActive);
    QCOMPARE(station->core.DriveOutput(), std::uint16_t{0});
    QCOMPARE(test::Status(main), QStringLiteral("Status = not tracking"));
    QCOMPARE(rotator->SetPosition(152, 30), 0);
    QVERIFY(State().TrackingActive);
    QCOMPARE(test::Status(main), QStringLiteral("Status = tracking"));
    Tick();
    QVERIFY(station->core.DriveOutput() & DriveBit::AzRight);
  }

  // A client alternating its target as fast as it can: the motor lines change in
  // the poll tick only, at most once per tick, however many targets come between.
  void aFloodOfTargetsChangesTheLinesOncePerTickAtMost() {
    backend.Simulator->SetTruePosition(180, 45);
    Tick();
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server->Port());
    QVERIFY(QTest::qWaitFor([&] { return client.state() == QAbstractSocket::ConnectedState; }, 5000));
    QByteArray flood;
    for (int i = 0; i < 1000; ++i) flood += "P 150 45\nP 210 45\n";
    client.write(flood);
    QByteArray replies;
    std::uint8_t last = backend.Simulator->DataRegister(1);
    int changesBetweenTicks = 0;
    int changesInTicks = 0;
    int ticks = 0;
    for (; ticks < 500 && replies.count('\n') < 2000; ++ticks) {
      // Between two ticks the server takes in what the client sent.
      QTest::qWait(2);
      replies += client.readAll();
      if (backend.Simulator->DataRegister(1) != last) ++changesBetweenTicks;
      last = backend.Simulator->DataRegister(1);
      Tick();
      if (backend.Simulator->DataRegister(1) != last) ++changesInTicks;
      last = backend.Simulator->DataRegister(1);
    }
    QCOMPARE(replies.count('\n'), 2000);
    QCOMPARE(changesBetweenTicks, 0);
    QVERIFY2(changesInTicks <= ticks, IntegerText(changesInTicks).c_str());
  }

  // The status of the motor lines, here held by the keys (left, and up fast).
  void statusReportsTheMotorLines() {
    StationCore& core = station->core;
    core.KeyDown(kKeyL, false, false);
    core.KeyDown(0x11, false, true);  // Ctrl
    core.KeyDown(kKeyU, false, true);
    Tick();  // the lines come on in the poll tick
    QCOMPARE(station->core.DriveOutput(),
             std::uint16_t(DriveBit::AzLeft | DriveBit::ElUp | DriveBit::ElFast));
    QCOMPARE(backend.Simulator->DataRegister(1), std::uint8_t(station->core.DriveOutput()));
    QCOMPARE(rotator->Status(), RotStatus::Moving | RotStatus::MovingAz | RotStatus::MovingLeft |
                                    RotStatus::MovingEl | RotStatus::MovingUp);
    core.KeyUp(kKeyU, false, true);
    core.KeyUp(0x11, false, false);
    core.KeyUp(kKeyL, false, false);
    QCOMPARE(station->core.DriveOutput(), std::uint16_t{0});
    QCOMPARE(rotator->Status(), std::uint32_t{0});
  }

  void parkIsTheParkCommand() {
    QCOMPARE(State().AzParkPosition, 180.0);  // the settings' defaults
    QCOMPARE(State().ElParkPosition, 45.0);
    QCOMPARE(rotator->SetPosition(10, 10), 0);
    QCOMPARE(rotator->Park(), 0);
    QCOMPARE(State().TargetKind, TargetKind::ParkPosition);
    QCOMPARE(test::Text(main, "TargetNameLabel"), QStringLiteral("Object = ParkPosition"));
    QCOMPARE(test::Status(main), QStringLiteral("Status = Find parking position!"));
    QCOMPARE(State().AzTarget, 180.0);
    QVERIFY(State().TrackingActive);
  }

  // With offsets, the antenna arrives where the client asked in the client's frame.
  void aTargetIsReachedInTheClientsFrame() {
    QVERIFY(test::WriteSettingsFile(test::StationSettings({{"AZ-Offset", "3"}, {"EL-Offset", "-2"}})));
    Create();
    backend.Simulator->SetTruePosition(10, 5);
    Tick();
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server->Port());
    QVERIFY(QTest::qWaitFor([&] { return client.state() == QAbstractSocket::ConnectedState; }, 5000));
    client.write("P 200 30\n");
    QVERIFY(QTest::qWaitFor([&] { return client.bytesAvailable() >= 7; }, 5000));
    QCOMPARE(client.readAll(), QByteArray("RPRT 0\n"));
    QVERIFY2(TickUntilArrived(), "the antenna never arrived");
    client.write("p\n");
    QVERIFY(QTest::qWaitFor([&] { return client.canReadLine(); }, 5000));
    QVERIFY(QTest::qWaitFor([&] { return client.bytesAvailable() >= 12; }, 5000));
    const QList<QByteArray> lines = client.readAll().split('\n');
    QVERIFY(lines.size() >= 2);
    QVERIFY2(std::fabs(Number(lines[0]) - 200) <= 1.0, lines[0].constData());
    QVERIFY2(std::fabs(Number(lines[1]) - 30) <= 1.0, lines[1].constData());
    // The encoder reading itself is at target plus offset.
    QVERIFY(std::fabs(State().AzActual - 203) <= 1.0);
    QVERIFY(std::fabs(State().ElActual - 28) <= 1.0);
  }

  void hamlibRotctlReadsSetsStopsAndParks() {
    if (QStandardPaths::findExecutable(QStringLiteral("rotctl")).isEmpty()) {
      QSKIP("rotctl is not installed (Debian package libhamlib-utils; scripts/setup installs it)");
    }
    QVERIFY(test::WriteSettingsFile(
        test::StationSettings({{"AZ-Parkposition", "90"}, {"EL-Parkposition", "0"}})));
    Create();
    backend.Simulator->SetTruePosition(20, 5);
    Tick();

    RotctlRun run = Rotctl({QStringLiteral("p")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("20.00\n5.00\n"));

    run = Rotctl({QStringLiteral("P"), QStringLiteral("200"), QStringLiteral("30")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(State().TargetKind, TargetKind::Network);
    QCOMPARE(State().AzTarget, 200.0);
    QCOMPARE(State().ElTarget, 30.0);
    QVERIFY2(TickUntilArrived(), "the antenna never arrived");

    run = Rotctl({QStringLiteral("p")});
    QCOMPARE(run.exitCode, 0);
    const QStringList values = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(values.size(), 2);
    QVERIFY2(std::fabs(Number(values[0].toUtf8()) - 200) <= State().AzPrecision, qPrintable(run.out));
    QVERIFY2(std::fabs(Number(values[1].toUtf8()) - 30) <= State().ElPrecision, qPrintable(run.out));

    // Stop while moving towards a new target: every line off.
    run = Rotctl({QStringLiteral("P"), QStringLiteral("100"), QStringLiteral("10")});
    QCOMPARE(run.exitCode, 0);
    Tick();
    QVERIFY(station->core.DriveOutput() != 0);
    run = Rotctl({QStringLiteral("S")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(!State().TrackingActive);
    QCOMPARE(station->core.DriveOutput(), std::uint16_t{0});
    QCOMPARE(backend.Simulator->DataRegister(1), std::uint8_t{0});

    run = Rotctl({QStringLiteral("K")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(State().TargetKind, TargetKind::ParkPosition);
    QVERIFY2(TickUntilArrived(), "the antenna never reached the park position");
    QVERIFY(std::fabs(State().AzActual - 90) <= 1.0);

    // Out of range (the soft limits, which \dump_state told rotctl) is refused by
    // rotctl itself or by the server; nothing changes.
    run = Rotctl({QStringLiteral("P"), QStringLiteral("800"), QStringLiteral("10")});
    QVERIFY(run.exitCode != 0);
    QCOMPARE(State().TargetKind, TargetKind::ParkPosition);

    QVERIFY2(!rotctlLog.contains(QStringLiteral("Protocol error"), Qt::CaseInsensitive),
             qPrintable(rotctlLog));
  }

  // The Track menu's switch of the main window's own server: the choice is saved in
  // the settings file, the server listens where the file says.
  void menuSwitchStartsStopsAndIsSaved() {
    const std::string path = workDir->settings().toStdString();
    QVERIFY(test::WriteSettingsFile("[Network]\nPort=0\n"));  // any free port
    Create();
    RotctlServer& own = main->NetworkServer();
    QAction* control = Action({"Track", "Network control (rotctld)"});
    QVERIFY(!control->isChecked());
    QVERIFY(!own.IsListening());
    control->trigger();
    QVERIFY(control->isChecked());
    QVERIFY(own.IsListening());
    QCOMPARE(LoadNetworkSettings(path).Enabled, true);

    // A client reads the position from the window's own server.
    QTcpSocket client;
    client.connectToHost(QStringLiteral("127.0.0.1"), own.Port());
    QVERIFY(client.waitForConnected(2000));
    client.write("p\n");
    QTRY_VERIFY(client.bytesAvailable() > 0 || client.waitForReadyRead(50));
    QVERIFY(client.readAll().contains('\n'));

    control->trigger();
    QVERIFY(!control->isChecked());
    QVERIFY(!own.IsListening());
    QCOMPARE(LoadNetworkSettings(path).Enabled, false);

    // The next start follows the saved choice.
    QVERIFY(test::WriteSettingsFile("[Network]\nRotctld=1\nPort=0\n"));
    Create();
    main->StartNetworkControl();
    QVERIFY(Action({"Track", "Network control (rotctld)"})->isChecked());
    QVERIFY(main->NetworkServer().IsListening());
  }

  // Track > WSJT-X link: with [WSJT-X] Listen=1 the program listens from the start;
  // a Status WSJT-X sends over loopback makes its DX grid the sky view's DX station
  // within the event loop's next turn; the command's choice is saved.
  void wsjtxLinkFollowsTheDxStation() {
    quint16 port = 0;
    {
      QUdpSocket probe;
      QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
      port = probe.localPort();
    }
    QVERIFY(test::WriteSettingsFile("[WSJT-X]\nListen=1\nPort=" + QByteArray::number(port) + "\n"));
    Create();
    main->StartNetworkControl();
    QAction* link = Action({"Track", "WSJT-X link"});
    QVERIFY(link->isChecked());
    test::WsjtxDatagram d(1);
    d.U64(10368100000ULL).Utf8(std::string("Q65")).Utf8(std::string("K1JT")).Utf8(std::string("-21"));
    d.Utf8(std::string("Q65")).Bool(true).Bool(false).Bool(false).U32(1500).U32(1500);
    d.Utf8(std::string("DL0ZZZ")).Utf8(std::string("JN56TR")).Utf8(std::string("FN20qi"));
    QUdpSocket wsjtx;
    const QByteArray bytes(reinterpret_cast<const char*>(d.Bytes().data()),
                           static_cast<qsizetype>(d.Bytes().size()));
    QCOMPARE(wsjtx.writeDatagram(bytes, QHostAddress::LocalHost, port), static_cast<qint64>(bytes.size()));
    QTRY_COMPARE(station->core.Eme().DxLocator, std::string("FN20QI"));

    link->trigger();
    QVERIFY(!link->isChecked());
    QCOMPARE(wsjtx::LoadLinkSettings(workDir->settings().toStdString()).Settings.Listen, false);
    link->trigger();
    QVERIFY(link->isChecked());
    QCOMPARE(wsjtx::LoadLinkSettings(workDir->settings().toStdString()).Settings.Listen, true);
  }

  // The band and the move rule follow WSJT-X within one poll tick. A dial of 10368.1
  // MHz makes 10368 the Moon's band (its menu mark, the tracking data's caption);
  // with MoveRule=tx a Status that is not transmitting holds tracking, every line
  // off, "Status = Held while WSJT-X receives", and one that transmits lets it move.
  // The Track menu shows the rule and changes it at once; the choice is saved.
  void wsjtxLinkFollowsTheBandAndTheMoveRule() {
    quint16 port = 0;
    {
      QUdpSocket probe;
      QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
      port = probe.localPort();
    }
    QVERIFY(
        test::WriteSettingsFile("[WSJT-X]\nListen=1\nMoveRule=tx\nPort=" + QByteArray::number(port) + "\n"));
    Create();
    main->StartNetworkControl();
    QVERIFY(Action({"Track", "WSJT-X link"})->isChecked());
    QUdpSocket wsjtx;
    // A Status (fields up to the DX grid) and the poll tick after it has arrived;
    // false when it does not arrive.
    auto hear = [&](std::uint64_t dialHz, bool transmitting) {
      test::WsjtxDatagram d(1);
      d.U64(dialHz).Utf8(std::string("Q65")).Utf8(std::string("K1JT")).Utf8(std::string("-21"));
      d.Utf8(std::string("Q65")).Bool(true).Bool(transmitting).Bool(false).U32(1500).U32(1500);
      d.Utf8(std::string("DL0ZZZ")).Utf8(std::string("JN56TR")).Utf8(std::string("FN20qi"));
      const QByteArray bytes(reinterpret_cast<const char*>(d.Bytes().data()),
                             static_cast<qsizetype>(d.Bytes().size()));
      if (wsjtx.writeDatagram(bytes, QHostAddress::LocalHost, port) != bytes.size()) return false;
      if (!QTest::qWaitFor([&] { return station->core.WsjtxCycle().Transmitting() == transmitting; }, 5000))
        return false;
      Tick();
      return true;
    };

    Action({"Track", "Moon", "On 1296"})->trigger();
    QVERIFY(hear(10368100000ULL, true));
    QCOMPARE(State().MoonBand, std::uint16_t{10368});
    QVERIFY(Action({"Track", "Moon", "On 10368"})->isChecked());
    QVERIFY(!Action({"Track", "Moon", "On 1296"})->isChecked());
    QVERIFY2(station->core.View().TableCaption.find("10368MHz") != std::string::npos,
             station->core.View().TableCaption.c_str());

    // A client's target 40 degrees away: tracking wants to move.
    QCOMPARE(station->core.NetworkTarget(std::fmod(State().AzActual + 40, 360), 20), 0);
    QVERIFY(State().TrackingActive);
    QVERIFY(hear(10368100000ULL, false));
    QCOMPARE(station->core.DriveOutput(), std::uint16_t{0});
    QCOMPARE(station->core.View().Status, std::string("Status = Held while WSJT-X receives"));
    QVERIFY(hear(10368100000ULL, true));
    QVERIFY(station->core.DriveOutput() != 0);
    QVERIFY(station->core.View().Status != "Status = Held while WSJT-X receives");
    QVERIFY(hear(10368100000ULL, false));
    QCOMPARE(station->core.DriveOutput(), std::uint16_t{0});
    QCOMPARE(station->core.View().Status, std::string("Status = Held while WSJT-X receives"));

    // The menu: the file's rule checked; "Move any time" lets tracking go on at once.
    QAction* any = Action({"Track", "Move any time"});
    QAction* tx = Action({"Track", "Move only while transmitting"});
    QAction* rxEnd = Action({"Track", "Move in the last 5 s of receiving"});
    QVERIFY(tx->isChecked() && !any->isChecked() && !rxEnd->isChecked());
    any->trigger();
    QVERIFY(any->isChecked() && !tx->isChecked());
    Tick();
    QVERIFY(station->core.DriveOutput() != 0);
    const std::string path = workDir->settings().toStdString();
    QCOMPARE(wsjtx::MoveRuleText(wsjtx::LoadLinkSettings(path).Settings.Move), std::string("any"));
    rxEnd->trigger();
    QVERIFY(rxEnd->isChecked() && !any->isChecked());
    QCOMPARE(wsjtx::MoveRuleText(wsjtx::LoadLinkSettings(path).Settings.Move), std::string("rx-end:5"));
  }

  // A receive end the settings file names is the one the menu offers.
  void moveRuleMenuShowsTheFilesReceiveEnd() {
    QVERIFY(test::WriteSettingsFile("[WSJT-X]\nMoveRule=rx-end:12\n"));
    Create();
    QAction* rxEnd = Action({"Track", "Move in the last 12 s of receiving"});
    QVERIFY(rxEnd->isChecked());
    Action({"Track", "Move only while transmitting"})->trigger();
    rxEnd->trigger();
    QCOMPARE(wsjtx::MoveRuleText(station->core.WsjtxCycle().Rule()), std::string("rx-end:12"));
  }

  // The network control on its own, as the headless station runs it: it listens
  // where [Network] says, keeps a client no longer than the idle limit, tells its
  // clients in words, and fails truthfully on an address that is none.
  void networkControlFollowsTheFileAndTellsItsClients() {
    QVERIFY(test::WriteSettingsFile("[Network]\nAddress=localhost\nPort=0\nIdleSeconds=1\n"));
    Create();
    NetworkControl control(station->core);
    QStringList logged;
    QStringList problems;
    connect(&control, &NetworkControl::Logged, [&](const QString& text) { logged << text; });
    connect(&control, &NetworkControl::ProblemReported, [&](const QString& text) { problems << text; });
    QVERIFY2(control.Start(), qPrintable(control.Problem()));
    QVERIFY(control.IsListening());
    QCOMPARE(logged, QStringList{QStringLiteral("Network control on localhost port ") +
                                 test::IntText(control.Port())});

    QTcpSocket client;
    client.connectToHost(QStringLiteral("127.0.0.1"), control.Port());
    QVERIFY(client.waitForConnected(2000));
    QTRY_COMPARE_WITH_TIMEOUT(logged.size(), 2, 2000);
    QVERIFY2(logged[1].startsWith(QStringLiteral("Client connected: 127.0.0.1:")), qPrintable(logged[1]));
    // Silent for the idle limit: closed.
    QTRY_COMPARE_WITH_TIMEOUT(logged.size(), 3, 5000);
    QVERIFY2(logged[2].startsWith(QStringLiteral("Client gone: 127.0.0.1:")), qPrintable(logged[2]));
    control.Stop();
    QVERIFY(!control.IsListening());
    QVERIFY(problems.isEmpty());

    QVERIFY(test::WriteSettingsFile("[Network]\nAddress=rotator.example\nPort=0\n"));
    logged.clear();
    QVERIFY(!control.Start());
    QVERIFY(!control.IsListening());
    QVERIFY2(control.Problem().contains(QStringLiteral("rotator.example")), qPrintable(control.Problem()));
    QCOMPARE(problems, QStringList{control.Problem()});
    QCOMPARE(logged, QStringList{control.Problem()});
  }

  // A port in use: the status line names it and the program goes on; the check mark
  // stays clear, since nothing listens, whether at start or at the user's click, and
  // the saved choice stays what it was. Once the port is free, a click starts it.
  void aTakenPortLeavesTheMarkClear() {
    test::MessageRecorder boxesHere;
    test::MessageRecorder* boxes = &boxesHere;
    const std::string path = workDir->settings().toStdString();
    QTcpServer occupier;
    QVERIFY(occupier.listen(QHostAddress::LocalHost, 0));
    const quint16 taken = occupier.serverPort();
    const std::string port = IntegerText(taken);
    struct Case {
      const char* name;
      const char* rotctld;  // the saved choice
      bool atStart;         // the program's start tries, or the user's click
    };
    for (const Case& c : {Case{"saved on, at start", "1", true}, Case{"saved off, clicked", "0", false},
                          Case{"saved on, clicked after a failed start", "1", false}}) {
      QVERIFY(test::WriteSettingsFile(QByteArray::fromStdString(
          "[Network]\nRotctld=" + std::string(c.rotctld) + "\nPort=" + port + "\n")));
      Create();
      main->StartNetworkControl();
      QAction* control = Action({"Track", "Network control (rotctld)"});
      if (!c.atStart) control->trigger();
      QVERIFY2(!control->isChecked(), c.name);
      QVERIFY2(!main->NetworkServer().IsListening(), c.name);
      const QString status = test::Status(main);
      QVERIFY2(status.contains(QString::fromStdString(port)), qPrintable(status));
      QCOMPARE(LoadNetworkSettings(path).Enabled, std::string(c.rotctld) == "1");
      // The whole reason is readable: on the command, in the status panel's tip,
      // and in a warning when the user clicked.
      const QString reason = main->NetworkServer().Problem();
      QVERIFY(reason.contains(QString::fromStdString(port)));
      QCOMPARE(control->toolTip(), reason);
      QCOMPARE(test::Find<QLabel>(main, "StatusPanel")->toolTip(), status);
      QCOMPARE(boxes->Warnings(), c.atStart ? QStringList{} : QStringList{reason});
      boxes->messages.clear();
    }

    occupier.close();
    QAction* control = Action({"Track", "Network control (rotctld)"});
    control->trigger();
    QVERIFY(control->isChecked());
    QVERIFY(main->NetworkServer().IsListening());
    QCOMPARE(main->NetworkServer().Port(), taken);
    QCOMPARE(LoadNetworkSettings(path).Enabled, true);
  }
};

QTEST_MAIN(RotctlStationTest)
#include "RotctlStationTest.moc"
