// The main window behind the rotator control server, driving the simulated rotator
// on a manual clock: what a client's "P", "p", "S" and "K" do to the window, and a
// whole session of Hamlib's own rotctl client against it.

#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <cmath>
#include <memory>

#include "TestSupport.h"
#include "app/MainFormRotator.h"
#include "app/MainUnit.h"
#include "app/RotctlServer.h"
#include "settings/NetworkSettings.h"
#include "port/SimulatedRotator.h"

using namespace zabs;

class RotctlMainFormTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TempWorkingDir> workDir;
  ManualClock clock;
  PortBackend backend;
  std::unique_ptr<TMainForm> form;
  std::unique_ptr<MainFormRotator> rotator;
  std::unique_ptr<RotctlServer> server;
  QString rotctlLog;  // everything rotctl printed in one test

  void Tick() {
    form->TimerTTimer();
    clock.Advance(200000);
  }

  // Poll ticks until the pointing step has switched every line off; false when
  // the antenna does not get there within ten simulated minutes.
  bool TickUntilArrived() {
    for (int ticks = 0; ticks < 3000; ++ticks) {
      Tick();
      if (ticks > 2 && form->Station.DriveWord == 0) return true;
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
                     QStringLiteral("127.0.0.1:%1").arg(server->Port())};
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

 private slots:
  void init() {
    workDir = std::make_unique<test::TempWorkingDir>();
    rotctlLog.clear();
    backend = test::SimulatorBackend(clock);
    QVERIFY(backend.Simulator != nullptr);
    form = test::QuietSimulatedMainForm(backend, clock);
    form->Station.AzPrecision = 1;
    form->Station.ElPrecision = 1;
    rotator = std::make_unique<MainFormRotator>(*form);
    server = std::make_unique<RotctlServer>(*rotator);
    QVERIFY2(server->Start(QStringLiteral("127.0.0.1"), 0), qPrintable(server->Problem()));
  }
  void cleanup() {
    server.reset();
    rotator.reset();
    form.reset();
    backend = PortBackend{};
    workDir.reset();
  }

  void positionIsTheReadingMinusTheOffsets() {
    form->Station.AzActual = 100;
    form->Station.ElActual = 20;
    form->Station.AzOffset = 2.5;
    form->Station.ElOffset = -1;
    const RotatorPosition p = rotator->GetPosition();
    QCOMPARE(p.Az, 97.5);
    QCOMPARE(p.El, 21.0);
  }

  void aClientTargetTakesOverAsTheTrackerCommandDoes() {
    form->Sun->setChecked(true);
    form->On1296->setChecked(true);
    form->Fixpoint->setChecked(true);
    form->WinOrbitTimer->start(1000);
    bool othersHalted = false;
    rotator->HaltOtherSources = [&] { othersHalted = true; };
    backend.Simulator->SetTruePosition(100, 10);
    Tick();

    QCOMPARE(rotator->SetPosition(150, 30), 0);
    QCOMPARE(form->Station.TargetKind, TargetKind::Network);
    QCOMPARE(form->ObjektLabel->text(), QStringLiteral("Object = Network"));
    QCOMPARE(form->TrackAzLabel->text(), QStringLiteral("AZ = 150.0\u00B0"));
    QCOMPARE(form->TrackElLabel->text(), QStringLiteral("EL = 30.0\u00B0"));
    QCOMPARE(form->TrackAzLabel->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    QVERIFY(!form->Sun->isChecked());
    QVERIFY(!form->On1296->isChecked());
    QVERIFY(form->Fixpoint->isChecked());  // as the tracker command, Fixpoint keeps its mark
    QVERIFY(!form->WinOrbitTimer->isActive());
    QVERIFY(othersHalted);
    QVERIFY(form->Station.TrackingActive);
    QCOMPARE(form->Status(), QStringLiteral("Status = tracking"));
    // The motor lines change in the next poll tick: right and up, both fast.
    QCOMPARE(form->Station.DriveWord, std::uint16_t{0});
    Tick();
    QCOMPARE(form->Station.DriveWord,
             std::uint16_t(DriveBit::AzRight | DriveBit::AzFast | DriveBit::ElUp | DriveBit::ElFast));
    QCOMPARE(backend.Simulator->DataRegister(1), std::uint8_t(form->Station.DriveWord));
  }

  void aFollowingTargetKeepsTheLinesOn() {
    backend.Simulator->SetTruePosition(100, 10);
    Tick();
    QCOMPARE(rotator->SetPosition(150, 30), 0);
    Tick();
    int halts = 0;
    rotator->HaltOtherSources = [&] { ++halts; };
    QCOMPARE(rotator->SetPosition(151, 30), 0);
    QCOMPARE(halts, 0);
    QCOMPARE(form->Station.AzTarget, 151.0);
    QCOMPARE(form->TrackAzLabel->text(), QStringLiteral("AZ = 151.0\u00B0"));
    QVERIFY(form->Station.DriveWord & DriveBit::AzRight);
    // After a stop, the next target takes over again.
    QCOMPARE(rotator->Stop(), 0);
    QVERIFY(!form->Station.TrackingActive);
    QCOMPARE(form->Station.DriveWord, std::uint16_t{0});
    QCOMPARE(rotator->SetPosition(152, 30), 0);
    QCOMPARE(halts, 1);
    QVERIFY(form->Station.TrackingActive);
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
    QVERIFY2(changesInTicks <= ticks, qPrintable(QString::number(changesInTicks)));
  }

  void statusReportsTheMotorLines() {
    form->Station.DriveWord = DriveBit::AzLeft | DriveBit::ElUp | DriveBit::ElFast;
    QCOMPARE(rotator->Status(), RotStatus::Moving | RotStatus::MovingAz | RotStatus::MovingLeft |
                                    RotStatus::MovingEl | RotStatus::MovingUp);
  }

  void parkIsTheParkCommand() {
    form->Station.AzParkPosition = 180;
    form->Station.ElParkPosition = 45;
    QCOMPARE(rotator->SetPosition(10, 10), 0);
    QCOMPARE(rotator->Park(), 0);
    QCOMPARE(form->Station.TargetKind, TargetKind::ParkPosition);
    QCOMPARE(form->ObjektLabel->text(), QStringLiteral("Object = ParkPosition"));
    QCOMPARE(form->Station.AzTarget, 180.0);
    QVERIFY(form->Station.TrackingActive);
  }

  // With offsets, the antenna arrives where the client asked in the client's frame.
  void aTargetIsReachedInTheClientsFrame() {
    form->Station.AzOffset = 3;
    form->Station.ElOffset = -2;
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
    QVERIFY2(std::fabs(lines[0].toDouble() - 200) <= 1.0, lines[0].constData());
    QVERIFY2(std::fabs(lines[1].toDouble() - 30) <= 1.0, lines[1].constData());
    // The encoder reading itself is at target plus offset.
    QVERIFY(std::fabs(form->Station.AzActual - 203) <= 1.0);
    QVERIFY(std::fabs(form->Station.ElActual - 28) <= 1.0);
  }

  void hamlibRotctlReadsSetsStopsAndParks() {
    if (QStandardPaths::findExecutable(QStringLiteral("rotctl")).isEmpty()) {
      QSKIP("rotctl is not installed (Debian package libhamlib-utils; scripts/setup installs it)");
    }
    form->Station.AzParkPosition = 90;
    form->Station.ElParkPosition = 0;
    backend.Simulator->SetTruePosition(20, 5);
    Tick();

    RotctlRun run = Rotctl({QStringLiteral("p")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("20.00\n5.00\n"));

    run = Rotctl({QStringLiteral("P"), QStringLiteral("200"), QStringLiteral("30")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(form->Station.TargetKind, TargetKind::Network);
    QCOMPARE(form->Station.AzTarget, 200.0);
    QCOMPARE(form->Station.ElTarget, 30.0);
    QVERIFY2(TickUntilArrived(), "the antenna never arrived");

    run = Rotctl({QStringLiteral("p")});
    QCOMPARE(run.exitCode, 0);
    const QStringList values = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(values.size(), 2);
    QVERIFY2(std::fabs(values[0].toDouble() - 200) <= form->Station.AzPrecision, qPrintable(run.out));
    QVERIFY2(std::fabs(values[1].toDouble() - 30) <= form->Station.ElPrecision, qPrintable(run.out));

    // Stop while moving towards a new target: every line off.
    run = Rotctl({QStringLiteral("P"), QStringLiteral("100"), QStringLiteral("10")});
    QCOMPARE(run.exitCode, 0);
    Tick();
    QVERIFY(form->Station.DriveWord != 0);
    run = Rotctl({QStringLiteral("S")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(!form->Station.TrackingActive);
    QCOMPARE(form->Station.DriveWord, std::uint16_t{0});
    QCOMPARE(backend.Simulator->DataRegister(1), std::uint8_t{0});

    run = Rotctl({QStringLiteral("K")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(form->Station.TargetKind, TargetKind::ParkPosition);
    QVERIFY2(TickUntilArrived(), "the antenna never reached the park position");
    QVERIFY(std::fabs(form->Station.AzActual - 90) <= 1.0);

    // Out of range is refused by rotctl itself or by the server; nothing changes.
    run = Rotctl({QStringLiteral("P"), QStringLiteral("400"), QStringLiteral("10")});
    QVERIFY(run.exitCode != 0);
    QCOMPARE(form->Station.TargetKind, TargetKind::ParkPosition);

    QVERIFY2(!rotctlLog.contains(QStringLiteral("Protocol error"), Qt::CaseInsensitive), qPrintable(rotctlLog));
  }

  // The Track menu's switch: the choice is saved in the settings file, the server
  // listens where the file says, a taken port is reported and the program goes on.
  void menuSwitchStartsStopsAndIsSaved() {
    QFile ini(workDir->file(QStringLiteral("ZentavorABS.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Network]\nPort=0\n");  // any free port
    ini.close();
    QVERIFY(!form->NetworkControl->isChecked());
    QVERIFY(!form->NetServer->IsListening());
    form->NetworkControl->trigger();
    QVERIFY(form->NetworkControl->isChecked());
    QVERIFY(form->NetServer->IsListening());
    QCOMPARE(LoadNetworkSettings(workDir->file(QStringLiteral("ZentavorABS.ini")).toStdString()).Enabled, true);

    // A client reads the position from the window's own server.
    QTcpSocket client;
    client.connectToHost(QStringLiteral("127.0.0.1"), form->NetServer->Port());
    QVERIFY(client.waitForConnected(2000));
    client.write("p\n");
    QTRY_VERIFY(client.bytesAvailable() > 0 || client.waitForReadyRead(50));
    QVERIFY(client.readAll().contains('\n'));

    form->NetworkControl->trigger();
    QVERIFY(!form->NetServer->IsListening());
    QCOMPARE(LoadNetworkSettings(workDir->file(QStringLiteral("ZentavorABS.ini")).toStdString()).Enabled, false);

    // The next start follows the saved choice; a port in use is only reported.
    QTcpServer occupier;
    QVERIFY(occupier.listen(QHostAddress::LocalHost, 0));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Network]\nRotctld=1\nPort=%1\n").arg(occupier.serverPort()).toUtf8());
    ini.close();
    MainFormSetup setup = SetupForBackend(backend, clock);
    setup.IdlePollEnabled = false;
    auto second = std::make_unique<TMainForm>(setup);
    QVERIFY(second->NetworkControl->isChecked());
    QVERIFY(!second->NetServer->IsListening());
    QVERIFY2(second->Status().contains(QString::number(occupier.serverPort())), qPrintable(second->Status()));
  }
};

QTEST_MAIN(RotctlMainFormTest)
#include "RotctlMainFormTest.moc"
