// Window tests of the satellite tracker link: the WinOrbit command and poll of the
// main window against a scripted conversation, and against the platform's own
// backend, which on Linux finds no server.

#include <QElapsedTimer>
#include <QtTest>

#include "app/MainUnit.h"
#include "app/TrackDataUnit.h"
#include "link/ScriptedConversation.h"
#include "TestSupport.h"

using namespace zabs;
using test::TestBus;

namespace {

const QColor kNavy(0, 0, 128);
const QColor kMaroon(128, 0, 0);
QColor Colour(QLabel* l) { return l->palette().color(QPalette::WindowText); }

}  // namespace

class WinOrbitTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TempWorkingDir> workDir;
  std::unique_ptr<TestBus> bus;
  std::unique_ptr<ManualClock> clock;
  std::unique_ptr<TMainForm> form;
  ScriptedConversation* server = nullptr;  // owned by the form's link
  TTrackDataForm* data = nullptr;

  void Create(bool scripted) {
    form.reset();
    bus = std::make_unique<TestBus>();
    clock = std::make_unique<ManualClock>(46000.5, 0.0);
    MainFormSetup setup;
    if (scripted) {
      setup.MakeConversation = [this] {
        auto c = std::make_unique<ScriptedConversation>();
        server = c.get();
        return c;
      };
    }
    form = test::QuietMainForm(*bus, *clock, setup);
    data = new TTrackDataForm(*form, form.get());
    form->TrackDataForm = data;
  }
  // Polls until the position has been asked for once.
  void PollPosition(const char* reply) {
    server->Replies["AzEl"] = reply;
    if (!form->Link.NextAsksPosition()) form->WinOrbitTimerTimer();  // the name
    form->WinOrbitTimerTimer();
  }

 private slots:
  void init() {
    workDir = std::make_unique<test::TempWorkingDir>();
    Create(true);
  }
  void cleanup() {
    form.reset();
    workDir.reset();
  }

  void positionReplies() {
    server->Replies["SatelliteName"] = "ISS";
    struct Case {
      const char* reply;
      bool taken;
      double az, el;
      QString azText, elText;
      QColor colour;
    };
    const QString keepAz = QStringLiteral("AZ = 1.0\u00B0"), keepEl = QStringLiteral("EL = 2.0\u00B0");
    const Case cases[] = {
        {"123.4|45.6", true, 123.4, 45.6, QStringLiteral("AZ = 123.4\u00B0"), QStringLiteral("EL = 45.6\u00B0"), kNavy},
        {"123,4|45,6", true, 123.4, 45.6, QStringLiteral("AZ = 123.4\u00B0"), QStringLiteral("EL = 45.6\u00B0"), kNavy},
        {"200.0|-3.5", true, 200.0, -3.5, QStringLiteral("AZ = 200.0\u00B0"), QStringLiteral("EL = -3.5\u00B0"), kMaroon},
        {"200.0|0", true, 200.0, 0.0, QStringLiteral("AZ = 200.0\u00B0"), QStringLiteral("EL = 0\u00B0"), kMaroon},
        {"123.4567890123|45.6", true, 123.456789, 45.6, QStringLiteral("AZ = 123.456789\u00B0"),
         QStringLiteral("EL = 45.6\u00B0"), kNavy},
        // The 30-character cut: what lies beyond it is not read, even the elevation.
        {"100.000000000000000000000000|12.5", true, 100.0, 1.0, QStringLiteral("AZ = 100.000000\u00B0"),
         QStringLiteral("EL = 1\u00B0"), kNavy},
        {"100.0000000000000000000000000|12.5", false, 0, 0, {}, {}, kNavy},
        // A reply that is not two numbers never moves the antenna.
        {"45.6", false, 0, 0, {}, {}, kNavy},
        {"abc|def", false, 0, 0, {}, {}, kNavy},
    };
    for (const Case& c : cases) {
      form->WinOrbitClick();
      form->Station.AzTarget = 1;
      form->Station.ElTarget = 2;
      form->TrackAzLabel->setText(keepAz);
      form->TrackElLabel->setText(keepEl);
      form->Station.TrackingActive = true;  // pointing would write the drive word
      bus->regs.clear();
      PollPosition(c.reply);
      if (c.taken) {
        QVERIFY2(form->Status() == QStringLiteral("WinOrbit connected!"), c.reply);
        QCOMPARE(form->Station.AzTarget, c.az);
        QCOMPARE(form->Station.ElTarget, c.el);
        QCOMPARE(form->TrackAzLabel->text(), c.azText);
        QCOMPARE(form->TrackElLabel->text(), c.elText);
        QCOMPARE(Colour(form->ObjektLabel), c.colour);
        // A position above the horizon is pointed at once; one below is not.
        QCOMPARE(bus->regs.count(kLpt1Base) == 1, c.colour == kNavy);
      } else {
        // A malformed reply (or one whose elevation lies wholly beyond the cut) is a
        // failed poll.
        QVERIFY2(form->Status() == QStringLiteral("WinOrbit not connected!"), c.reply);
        QCOMPARE(form->Station.AzTarget, 1.0);
        QCOMPARE(form->Station.ElTarget, 2.0);
        QVERIFY(form->Station.TrackingActive);
        QCOMPARE(form->TrackAzLabel->text(), QStringLiteral("AZ = ***.*\u00B0"));
        QCOMPARE(form->ObjektLabel->text(), QStringLiteral("Object = ******"));
        QCOMPARE(Colour(form->TrackAzLabel), kNavy);
        QVERIFY(bus->regs.empty());
      }
      form->StopTrackingClick();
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
    form->WinOrbitClick();
    for (const Case& c : cases) {
      server->Replies["SatelliteName"] = c.name;
      server->Replies["AzEl"] = "10|20";
      if (form->Link.NextAsksPosition()) form->WinOrbitTimerTimer();
      form->WinOrbitTimerTimer();
      QCOMPARE(form->ObjektLabel->text(), c.label);
      QCOMPARE(form->Status(), QStringLiteral("WinOrbit connected!"));
    }
  }

  void toggleSurvivesStopAndStart() {
    server->Replies["SatelliteName"] = "ISS";
    server->Replies["AzEl"] = "10|20";
    form->WinOrbitClick();
    QVERIFY(form->WinOrbitTimer->isActive());
    QCOMPARE(form->WinOrbitTimer->interval(), 1000);
    form->WinOrbitTimerTimer();
    form->Sun->trigger();  // stops the link
    QVERIFY(!form->WinOrbitTimer->isActive());
    QCOMPARE(form->Status(), QStringLiteral("WinOrbit not connected!"));
    form->WinOrbitClick();
    form->WinOrbitTimerTimer();
    form->StopCalcClick();  // halts the poll
    form->WinOrbitClick();
    form->WinOrbitTimerTimer();
    const std::vector<std::string> items = {"SatelliteName", "AzEl", "SatelliteName"};
    QCOMPARE(server->RequestedItems(), items);

    // Choosing it again while it runs keeps the poll's rhythm: clicks do not
    // postpone the next poll.
    form->WinOrbitTimer->start(1000);
    QTest::qWait(200);
    const int before = form->WinOrbitTimer->remainingTime();
    form->WinOrbitClick();
    QVERIFY(form->WinOrbitTimer->isActive());
    QVERIFY2(form->WinOrbitTimer->remainingTime() <= before,
             qPrintable(QStringLiteral("%1 ms left before, %2 after")
                            .arg(before).arg(form->WinOrbitTimer->remainingTime())));
    // Every conversation was closed again.
    QCOMPARE(server->IsOpen(), false);
  }

  void chosenWhileTheSunIsTracked() {
    form->Sun->trigger();
    form->Fixpoint->setChecked(true);  // a mark the command must leave alone
    QVERIFY(data->isVisible());
    form->UtcTimerTimer();
    form->StartTrackingClick();
    form->WinOrbit->trigger();
    QVERIFY(!form->Station.TrackingActive);
    QVERIFY(!data->Timer1->isActive());
    QVERIFY(!data->isVisible());
    QVERIFY(!form->Sun->isChecked());
    QVERIFY(form->Fixpoint->isChecked());
    QCOMPARE(form->Station.TargetKind, TargetKind::WinOrbit);
    QCOMPARE(form->ObjektLabel->text(), QStringLiteral("Object = WinOrbit"));
    QCOMPARE(form->TrackAzLabel->text(), QStringLiteral("AZ = ***.*\u00B0"));
    QCOMPARE(form->TrackElLabel->text(), QStringLiteral("EL = ***.*\u00B0"));
    // Chosen again: the same command once more, the poll goes on.
    form->SpeedButton3->click();
    QVERIFY(form->WinOrbitTimer->isActive());
    QCOMPARE(form->WinOrbitTimer->interval(), 1000);
  }

  void onLinuxNoServerAnswersAndTheWindowStaysResponsive() {
    Create(false);
    form->WinOrbit->trigger();
    QElapsedTimer elapsed;
    elapsed.start();
    QTRY_COMPARE_WITH_TIMEOUT(form->Status(), QStringLiteral("WinOrbit not connected!"), 2000);
    QVERIFY(elapsed.elapsed() < 2000);
    // Polling goes on without blocking the event loop.
    QElapsedTimer spin;
    spin.start();
    int turns = 0;
    while (spin.elapsed() < 1200) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      ++turns;
    }
    QVERIFY(turns > 50);
    QVERIFY(form->WinOrbitTimer->isActive());
  }
};

QTEST_MAIN(WinOrbitTest)
#include "WinOrbitTest.moc"
