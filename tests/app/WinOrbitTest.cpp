// SPDX-License-Identifier: GPL-3.0-or-later
// Window tests of the satellite tracker link: the WinOrbit command and poll as the
// main window shows them, against a scripted conversation, and against the
// platform's own backend, which on Linux finds no server.

#include <QToolButton>
#include <QtTest>

#include "TestSupport.h"
#include "link/ScriptedConversation.h"
#include "stationqt/QtTimerService.h"

using namespace zabs;
using test::Find;
using test::TestBus;

class WinOrbitTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TempWorkingDir> workDir;
  std::unique_ptr<TestBus> bus;
  std::unique_ptr<ManualClock> clock;
  std::unique_ptr<test::StationFixture> station;
  MainWindow* main = nullptr;
  ScriptedConversation* server = nullptr;  // owned by the core's link

  void Create(bool scripted, TimerService* timers = nullptr) {
    station.reset();
    bus = std::make_unique<TestBus>();
    clock = std::make_unique<ManualClock>(46000.5, 0.0);
    test::StationOptions options;
    options.Timers = timers;
    if (scripted) {
      options.MakeConversation = [this] {
        auto c = std::make_unique<ScriptedConversation>();
        server = c.get();
        return c;
      };
    }
    station = std::make_unique<test::StationFixture>(*bus, *clock, std::move(options));
    main = station->main.get();
  }
  const StationState& State() { return station->core.State(); }
  QAction* Action(const QStringList& path) { return test::Action(*main, path); }
  QString Label(const char* name) { return test::Text(main, name); }
  QColor Colour(const char* name) { return test::TextColour(Find<QLabel>(main, name)); }
  void Poll() { station->Fire(StationTimer::TrackerPoll); }
  // Polls until `item` has been asked for once (the link alternates the name and
  // the position).
  void PollFor(const char* item) {
    Poll();
    if (server->RequestedItems().back() != item) Poll();
  }
  void PollPosition(const char* reply) {
    server->Replies["AzEl"] = reply;
    PollFor("AzEl");
  }
  // Output to LPT1's data register since the log had `from` entries.
  bool DataWrittenSince(std::size_t from) {
    for (std::size_t i = from; i < bus->log.size(); ++i) {
      if (bus->log[i].out && bus->log[i].address == kLpt1Base) return true;
    }
    return false;
  }

 private slots:
  void init() {
    workDir = std::make_unique<test::TempWorkingDir>();
    Create(true);
  }
  void cleanup() {
    station.reset();
    workDir.reset();
  }

  // Each reply after the satellite was followed at 10/20 with tracking on.
  void positionReplies() {
    server->Replies["SatelliteName"] = "ISS";
    struct Case {
      const char* reply;
      bool taken;
      double az, el;
      QString azText, elText;
      QColor colour;
    };
    const QColor navy = test::kNavy, maroon = test::kMaroon;
    const Case cases[] = {
        {"123.4|45.6", true, 123.4, 45.6, test::Utf8("AZ = 123.4\u00B0"), test::Utf8("EL = 45.6\u00B0"),
         navy},
        {"123,4|45,6", true, 123.4, 45.6, test::Utf8("AZ = 123.4\u00B0"), test::Utf8("EL = 45.6\u00B0"),
         navy},
        {"200.0|-3.5", true, 200.0, -3.5, test::Utf8("AZ = 200.0\u00B0"), test::Utf8("EL = -3.5\u00B0"),
         maroon},
        {"200.0|0", true, 200.0, 0.0, test::Utf8("AZ = 200.0\u00B0"), test::Utf8("EL = 0\u00B0"), maroon},
        {"123.4567890123|45.6", true, 123.456789, 45.6, test::Utf8("AZ = 123.456789\u00B0"),
         test::Utf8("EL = 45.6\u00B0"), navy},
        // The 30-character cut: what lies beyond it is not read, even the elevation.
        {"100.000000000000000000000000|12.5", true, 100.0, 1.0, test::Utf8("AZ = 100.000000\u00B0"),
         test::Utf8("EL = 1\u00B0"), navy},
        {"100.0000000000000000000000000|12.5", false, 0, 0, {}, {}, navy},
        // A reply that is not two numbers never moves the antenna.
        {"45.6", false, 0, 0, {}, {}, navy},
        {"abc|def", false, 0, 0, {}, {}, navy},
    };
    for (const Case& c : cases) {
      Find<QToolButton>(main, "WinOrbitToolButton")->click();
      PollPosition("10|20");
      QCOMPARE(Label("TargetAzLabel"), test::Utf8("AZ = 10\u00B0"));
      station->ClockTick();
      Action({"Track", "Start tracking"})->trigger();
      QVERIFY(State().TrackingActive);
      const std::size_t logged = bus->log.size();
      PollPosition(c.reply);
      if (c.taken) {
        QVERIFY2(test::Status(main) == QStringLiteral("WinOrbit connected!"), c.reply);
        QCOMPARE(State().AzTarget, c.az);
        QCOMPARE(State().ElTarget, c.el);
        QCOMPARE(Label("TargetAzLabel"), c.azText);
        QCOMPARE(Label("TargetElLabel"), c.elText);
        QCOMPARE(Colour("TargetNameLabel"), c.colour);
        QCOMPARE(Colour("TargetElLabel"), c.colour);
        // Nothing moves before the next tick; a position above the horizon is
        // pointed at in it.
        QCOMPARE(DataWrittenSince(logged), false);
        station->core.RunPollTick();
        if (c.colour == navy) QVERIFY(bus->Data() != 0);
      } else {
        // A malformed reply (or one whose elevation lies wholly beyond the cut) is a
        // failed poll.
        QVERIFY2(test::Status(main) == QStringLiteral("WinOrbit not connected!"), c.reply);
        QCOMPARE(State().AzTarget, 10.0);
        QCOMPARE(State().ElTarget, 20.0);
        QVERIFY(State().TrackingActive);
        QCOMPARE(Label("TargetAzLabel"), test::Utf8("AZ = ***.*\u00B0"));
        QCOMPARE(Label("TargetNameLabel"), QStringLiteral("Object = ******"));
        QCOMPARE(Colour("TargetAzLabel"), navy);
        QVERIFY(!DataWrittenSince(logged));
      }
      Action({"Track", "Stop tracking"})->trigger();
    }
  }

  void satelliteNames() {
    struct Case {
      std::string name;
      QString label;
    };
    const Case cases[] = {
        {"AO-91", QStringLiteral("Object = AO-91")},
        {std::string(40, 'N'), QStringLiteral("Object = ") + QString(30, QLatin1Char('N'))},
        {"", QStringLiteral("Object = ")},
    };
    Action({"Track", "WinOrbit"})->trigger();
    for (const Case& c : cases) {
      server->Replies["SatelliteName"] = c.name;
      server->Replies["AzEl"] = "10|20";
      PollFor("SatelliteName");
      QCOMPARE(Label("TargetNameLabel"), c.label);
      QCOMPARE(test::Status(main), QStringLiteral("WinOrbit connected!"));
    }
  }

  void toggleSurvivesStopAndStart() {
    server->Replies["SatelliteName"] = "ISS";
    server->Replies["AzEl"] = "10|20";
    const ManualTimerService& timers = station->timers;
    Action({"Track", "WinOrbit"})->trigger();
    QVERIFY(timers.IsActive(StationTimer::TrackerPoll));
    QCOMPARE(timers.IntervalMs(StationTimer::TrackerPoll), 1000);
    Poll();
    Action({"Track", "Object", "Sun"})->trigger();  // stops the link
    QVERIFY(!timers.IsActive(StationTimer::TrackerPoll));
    QCOMPARE(test::Status(main), QStringLiteral("WinOrbit not connected!"));
    Action({"Track", "WinOrbit"})->trigger();
    Poll();
    Action({"Track", "Stop Calc."})->trigger();  // halts the poll
    QVERIFY(!timers.IsActive(StationTimer::TrackerPoll));
    Action({"Track", "WinOrbit"})->trigger();
    Poll();
    const std::vector<std::string> items = {"SatelliteName", "AzEl", "SatelliteName"};
    QCOMPARE(server->RequestedItems(), items);

    // Choosing it again while it runs keeps the poll's rhythm: clicks do not
    // postpone the next poll.
    const std::int64_t due = timers.DueMicros(StationTimer::TrackerPoll);
    station->timers.SetNowMicros(timers.NowMicros() + 200000);
    Action({"Track", "WinOrbit"})->trigger();
    Find<QToolButton>(main, "WinOrbitToolButton")->click();
    QVERIFY(timers.IsActive(StationTimer::TrackerPoll));
    QCOMPARE(timers.DueMicros(StationTimer::TrackerPoll), due);
    // Every conversation was closed again.
    QCOMPARE(server->IsOpen(), false);
  }

  void chosenWhileACelestialTargetIsTracked() {
    clock->SetLocalNow(test::FindMoon(46000.5, 10, true));
    QWidget* data = Find<QWidget>(main, "TrackingDataWindow");
    Action({"Track", "Object", "Fixpoint"})->trigger();  // a mark the command must leave alone
    Action({"Track", "Moon", "On 1296"})->trigger();
    QVERIFY(data->isVisible());
    station->ClockTick();
    Action({"Track", "Start tracking"})->trigger();
    QVERIFY(State().TrackingActive);
    Action({"Track", "WinOrbit"})->trigger();
    QVERIFY(!State().TrackingActive);
    QVERIFY(!station->timers.IsActive(StationTimer::TrackingTable));
    QVERIFY(!data->isVisible());
    QVERIFY(!Action({"Track", "Moon", "On 1296"})->isChecked());
    QVERIFY(Action({"Track", "Object", "Fixpoint"})->isChecked());
    QCOMPARE(State().TargetKind, TargetKind::WinOrbit);
    QCOMPARE(Label("TargetNameLabel"), QStringLiteral("Object = WinOrbit"));
    QCOMPARE(Label("TargetAzLabel"), test::Utf8("AZ = ***.*\u00B0"));
    QCOMPARE(Label("TargetElLabel"), test::Utf8("EL = ***.*\u00B0"));
    // Chosen again: the same command once more, the poll goes on.
    Find<QToolButton>(main, "WinOrbitToolButton")->click();
    QVERIFY(station->timers.IsActive(StationTimer::TrackerPoll));
    QCOMPARE(station->timers.IntervalMs(StationTimer::TrackerPoll), 1000);
  }

  // On the program's own timers on the event loop: the poll finds no server, says
  // so, and goes on once a second while the window keeps answering.
  void onLinuxNoServerAnswersAndTheWindowStaysResponsive() {
    int polls = 0;
    QtTimerService timers({});
    Create(false, &timers);
    timers.SetDue([this, &polls](StationTimer timer) {
      if (timer == StationTimer::TrackerPoll) ++polls;
      station->core.OnTimer(timer);
    });
    main->show();
    Action({"Track", "WinOrbit"})->trigger();
    QVERIFY(timers.IsActive(StationTimer::TrackerPoll));
    QTRY_COMPARE_WITH_TIMEOUT(test::Status(main), QStringLiteral("WinOrbit not connected!"), 10000);
    // Polling goes on, and other events are handled between the polls.
    const int before = polls;
    QTRY_VERIFY_WITH_TIMEOUT(polls >= before + 2, 10000);
    bool handled = false;
    QTimer::singleShot(0, main, [&handled] { handled = true; });
    QTRY_VERIFY(handled);
    QVERIFY(timers.IsActive(StationTimer::TrackerPoll));
    QCOMPARE(test::Status(main), QStringLiteral("WinOrbit not connected!"));
    station.reset();  // before the timers it runs on
  }
};

QTEST_MAIN(WinOrbitTest)
#include "WinOrbitTest.moc"
