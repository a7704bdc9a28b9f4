// The main window driving the simulated rotator through the real port component,
// read cycle and decoding, on a manual clock: what a user sees without hardware.

#include <QtTest>
#include <cmath>

#include "app/Dialogs.h"
#include "app/MainUnit.h"
#include "app/TrackDataUnit.h"
#include "astro/Ephemeris.h"
#include "TestSupport.h"
#include "port/SimulatedRotator.h"

using namespace zabs;

class SimulatorTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TempWorkingDir> workDir;

  ManualClock clock;
  PortBackend backend;
  std::unique_ptr<TMainForm> form;

  // One poll period: the tick (35 ms of waits on the clock) and the 200 ms pause.
  void Tick() {
    form->TimerTTimer();
    clock.Advance(200000);
  }

 private slots:
  void init() {
    workDir = std::make_unique<test::TempWorkingDir>();
    backend = test::SimulatorBackend(clock);
    QVERIFY(backend.Simulator != nullptr);
    form = test::QuietSimulatedMainForm(backend, clock);
  }
  void cleanup() {
    form.reset();
    backend = PortBackend{};
    workDir.reset();
  }

  void captionSaysTheRotatorIsSimulated() {
    QCOMPARE(form->windowTitle(), QStringLiteral(" Zentavor ABS   Version 1.5  [simulated rotator]"));
  }

  void holdingRightTurnsTheDisplayedAzimuthUp() {
    backend.Simulator->SetTruePosition(90, 10);
    Tick();
    QCOMPARE(form->AzLabel->text(), QStringLiteral("Az= 90.0\u00B0"));
    QTest::mousePress(form->AzRightButton, Qt::LeftButton);
    for (int i = 0; i < 10; ++i) Tick();  // 2.35 s at 1.5 deg/s
    const QString slow = form->AzLabel->text();
    QCOMPARE(slow, QStringLiteral("Az= 93.0\u00B0"));
    QTest::mouseRelease(form->AzRightButton, Qt::LeftButton);
    for (int i = 0; i < 5; ++i) Tick();
    QCOMPARE(form->AzLabel->text(), slow);  // stopped
    QCOMPARE(backend.Simulator->DataRegister(1), std::uint8_t{0});
  }

  void parkingReachesAndHoldsTheParkPosition() {
    backend.Simulator->SetTruePosition(10, 80);
    Tick();
    form->ParkAntennaClick();
    int ticks = 0;
    while (ticks < 1000 && !(form->Station.DriveWord == 0 && ticks > 5)) {
      Tick();
      ++ticks;
    }
    QVERIFY2(ticks < 1000, "the antenna never arrived");
    // Hold it for another minute: the reading stays within the tolerance band, the
    // true position within the band plus one encoder step (1 degree at 360 pulses).
    for (int i = 0; i < 255; ++i) {
      Tick();
      QVERIFY(std::fabs(form->Station.AzActual - 180.0) <= form->Station.AzPrecision);
      QVERIFY(std::fabs(form->Station.ElActual - 45.0) <= form->Station.ElPrecision);
    }
    QCOMPARE(form->AzLabel->text(), QString::fromStdString(PositionText(true, form->Station.AzActual)));
    QVERIFY(std::fabs(backend.Simulator->TrueAzimuth() - 180.0) < 2.0);
    QVERIFY(std::fabs(backend.Simulator->TrueElevation() - 45.0) < 2.0);
    QCOMPARE(form->Status(), QStringLiteral("Status = Find parking position!"));
  }

  void trackingTheSunFollowsItWithinTheTolerance() {
    // A morning with the Sun well up for the default station.
    TrackResult sun;
    double utc = 46000.0;
    for (; utc < 46002.0; utc += 5.0 / 1440.0) {
      SunPosition(utc, form->Station.QthLongitude, form->Station.QthLatitude, sun);
      if (sun.Elevation > 10 && sun.Azimuth < 170) break;
    }
    QVERIFY(sun.Elevation > 10);
    clock.SetUtcOffsetDays(0);
    clock.SetLocalNow(utc);
    auto* data = new TTrackDataForm(*form, form.get());
    form->TrackDataForm = data;
    form->N30Sec->trigger();
    backend.Simulator->SetTruePosition(100, 5);
    Tick();
    form->Sun->trigger();
    form->UtcTimerTimer();
    form->StartTracking->trigger();
    QCOMPARE(form->Status(), QStringLiteral("Status = tracking"));

    // 20 minutes of poll ticks, with a new Sun position every 30 s (150 ticks).
    const StationState& st = form->Station;
    int onTarget = 0, ticks = 0;  // ticks with both axes inside the band
    for (; ticks < 6000; ++ticks) {
      Tick();
      if (ticks % 150 == 149) data->Timer1Timer();
      const bool inBand = std::fabs(st.AzActual - (st.AzTarget + st.AzOffset)) <= st.AzPrecision &&
                          std::fabs(st.ElActual - (st.ElTarget + st.ElOffset)) <= st.ElPrecision;
      onTarget += inBand ? 1 : 0;
      // A new target may lie just outside the band; by the next one the antenna
      // has caught up.
      if (ticks > 1500 && ticks % 150 == 148) QVERIFY2(inBand, qPrintable(QStringLiteral("%1 az %2/%3 el %4/%5 prec %6 %7").arg(ticks).arg(st.AzActual).arg(st.AzTarget + st.AzOffset).arg(st.ElActual).arg(st.ElTarget + st.ElOffset).arg(st.AzPrecision).arg(st.ElPrecision)));
    }
    QVERIFY(onTarget > 5000);
    QVERIFY(std::fabs(st.AzTarget - sun.Azimuth) > 1.0);  // the target did move
    QCOMPARE(data->ListView->topLevelItemCount(), 20);
  }

  void everyEncoderCodeReadsTheTruePosition_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("inverse");
    QTest::addColumn<double>("pulses");
    QTest::newRow("gray") << int(EncoderCode::Gray) << false << 360.0;
    QTest::newRow("binary inverted") << int(EncoderCode::Binary) << true << 3600.0;
    QTest::newRow("gray excess") << int(EncoderCode::GrayExcess) << false << 720.0;
    QTest::newRow("bcd") << int(EncoderCode::Bcd360) << false << 360.0;
  }
  void everyEncoderCodeReadsTheTruePosition() {
    QFETCH(int, code);
    QFETCH(bool, inverse);
    QFETCH(double, pulses);
    form->Station.AzCode = form->Station.ElCode = static_cast<EncoderCode>(code);
    form->Station.AzInverse = form->Station.ElInverse = inverse;
    form->Station.AzPulsesPer360 = form->Station.ElPulsesPer360 = pulses;
    form->Station.AzExcessValue = form->Station.ElExcessValue = 100;
    backend.Simulator->SetTruePosition(234, 56);
    Tick();
    QCOMPARE(form->AzLabel->text(), QStringLiteral("Az= 234.0\u00B0"));
    QCOMPARE(form->ElLabel->text(), QStringLiteral("El= 56.0\u00B0"));
  }
};

QTEST_MAIN(SimulatorTest)
#include "SimulatorTest.moc"
