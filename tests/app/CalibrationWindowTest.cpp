// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration window over the station core on the simulated rotator, whose
// mount errs by a known amount that the simulated radiometer sees: opened from the
// Track menu, a cross scan started on the Sun runs with its readings in the plots to
// its result, the findings say which way the encoders err, Apply puts the model in
// force and into the settings file only when the question is answered Yes, Remove
// model takes it away; Stop ends a run at once with the lines off.

#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <cmath>

#include "TestSupport.h"
#include "app/CalibrationWindow.h"
#include "settings/CalibrationSection.h"

using namespace zabs;

namespace {

// 2026-12-17 02:17 UTC at 40 S, 140 E: the Sun at azimuth 15, elevation 73.
constexpr double kUtc = 46373.0 + (2 * 60 + 17) / 1440.0;

const QByteArray kSettings =
    "[Zentavor ABS]\nAZ-Puls/360=32768\nEL-Puls/360=1024\nAZ-Code=Gray\nEL-Code=Gray\n"
    "AZ-Precision=0.05\nEL-Precision=0.05\nQTH-Lat.=-40\nQTH-Lon.=-140\n"
    "[Calibration]\nInput=simulator\nDishDiameter=3\nBand=10368\nScanWidth=3\nScanSteps=15\nSettleMs=0\n"
    "ReadingsPerPoint=1\nHistoryFile=\n[Simulator]\nPointingAzZero=0.3\nPointingElZero=-0.2\n";

// Answers the program's questions while it lives, and counts them.
class Answers {
 public:
  explicit Answers(bool yes) {
    ui::SetQuestionBoxHook([this, yes](const QString&, const QString& text) {
      asked << text;
      return yes;
    });
  }
  ~Answers() { ui::SetQuestionBoxHook({}); }
  Answers(const Answers&) = delete;
  Answers& operator=(const Answers&) = delete;
  QStringList asked;
};

// The plot's points are navy; nothing else in it is.
int CountNavy(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      n += c.blue() > 90 && c.red() < 60 && c.green() < 60 ? 1 : 0;
    }
  }
  return n;
}

}  // namespace

class CalibrationWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TempWorkingDir> workDir;
  std::unique_ptr<ManualClock> clock;
  PortBackend backend;
  std::unique_ptr<test::StationFixture> station;
  MainWindow* main = nullptr;
  CalibrationWindow* window = nullptr;

  // The program on the simulated rotator standing at (az, el), the window opened
  // from the menu.
  void Create(double az, double el) {
    QVERIFY(test::WriteSettingsFile(kSettings));
    clock = std::make_unique<ManualClock>(kUtc);
    backend = test::SimulatorBackend(*clock);
    QVERIFY(backend.Simulator != nullptr);
    backend.Simulator->SetTruePosition(az, el);
    test::StationOptions options;
    options.Window = SetupForBackend(backend);
    options.Follower = backend.Simulator;
    station = std::make_unique<test::StationFixture>(*backend.Bus, *clock, std::move(options));
    main = station->main.get();
    test::Action(*main, {QStringLiteral("Track"), QStringLiteral("Calibration...")})->trigger();
    window = main->findChild<CalibrationWindow*>(QStringLiteral("CalibrationWindow"));
    QVERIFY(window != nullptr);
  }
  // Poll periods until `done` or `seconds` of the clock have passed.
  template <typename Done>
  bool RunUntil(Done done, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / 0.235) + 1; ++i) {
      if (done()) return true;
      station->PollPeriod();
    }
    return done();
  }
  void Choose(const char* box, const QString& text) {
    auto* combo = test::Find<QComboBox>(window, box);
    const int i = combo->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    combo->setCurrentIndex(i);
  }
  QString Status() { return test::Text(window, "RunStatus"); }

 private slots:
  void init() { workDir = std::make_unique<test::TempWorkingDir>(); }
  void cleanup() {
    station.reset();
    backend = PortBackend{};
    clock.reset();
    workDir.reset();
  }

  void aCrossScanRunsToItsResultAndItsModelIsAppliedOnlyWhenConfirmed() {
    test::MessageRecorder boxes;
    Create(15, 70);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Calibration"));
    QCOMPARE(Status(), QStringLiteral("No run yet"));
    QVERIFY(!test::Find<QPushButton>(window, "ApplyButton")->isEnabled());
    Choose("ProcedureBox", QStringLiteral("Cross scan"));
    Choose("SourceBox", QStringLiteral("Sun"));
    test::Find<QPushButton>(window, "StartButton")->click();
    QVERIFY(station->core.CalibrationRunning());
    QVERIFY2(Status().startsWith(QStringLiteral("Cross scan on the Sun")), qPrintable(Status()));
    QVERIFY(!test::Find<QPushButton>(window, "StartButton")->isEnabled());

    // The scan going on: its readings as points, no fit yet.
    auto* azPlot = test::Find<ScanPlotView>(window, "AzimuthPlot");
    QVERIFY(RunUntil([&] { return azPlot->Plot().Points.size() >= 3; }, 300));
    QCOMPARE(test::Text(window, "ScanCaption"), QStringLiteral("Scan going on"));
    QVERIFY(azPlot->Plot().Curve.empty());
    QVERIFY(CountNavy(azPlot->grab().toImage()) >= 3 * static_cast<int>(azPlot->Plot().Points.size()));

    // The result: listed, the scan shown with its fit, the findings in words.
    QVERIFY(RunUntil([&] { return !station->core.CalibrationRunning(); }, 600));
    QCOMPARE(Status(), QStringLiteral("Cross scan on the Sun done"));
    QVERIFY2(boxes.messages.empty(), qPrintable(boxes.Warnings().join(QLatin1Char('|'))));
    QCOMPARE(test::Find<QTreeWidget>(window, "ResultsList")->topLevelItemCount(), 1);
    QVERIFY(test::Text(window, "ScanCaption").startsWith(QStringLiteral("Scan of ")));
    QCOMPARE(azPlot->Plot().Points.size(), std::size_t{15});
    QVERIFY(!azPlot->Plot().Curve.empty());
    QVERIFY(!test::Find<ScanPlotView>(window, "ElevationPlot")->Plot().Curve.empty());
    const QString findings = test::Text(window, "Findings");
    // The mount points 0.3 further east and 0.2 lower than the encoders read.
    QVERIFY2(findings.contains(QStringLiteral(" too far west")), qPrintable(findings));
    QVERIFY2(findings.contains(QStringLiteral(" too high")), qPrintable(findings));
    QVERIFY2(findings.contains(QStringLiteral("expected for 3 m at 10368 MHz")), qPrintable(findings));

    // Apply: No changes nothing; Yes puts the zeros in force and in the file.
    auto* apply = test::Find<QPushButton>(window, "ApplyButton");
    QVERIFY(apply->isEnabled());
    {
      Answers no(false);
      apply->click();
      QCOMPARE(no.asked.size(), 1);
      QVERIFY(no.asked.front().contains(QStringLiteral("In force now:")));
    }
    QVERIFY(calibration::IsNoModel(station->core.PointingModel()));
    {
      Answers yes(true);
      apply->click();
      QCOMPARE(yes.asked.size(), 1);
    }
    const calibration::PointingError model = station->core.PointingModel();
    QVERIFY2(std::fabs(model.AzZero - 0.3) < 0.07, qPrintable(QString::number(model.AzZero)));
    QVERIFY2(std::fabs(model.ElZero + 0.2) < 0.07, qPrintable(QString::number(model.ElZero)));
    // Kept in the settings file as it is in force.
    const PointingModelLoad kept = LoadPointingModel(IniFile::Load(workDir->settings().toStdString()));
    QVERIFY(kept.Problems.empty());
    QVERIFY(kept.Model == model);
    QVERIFY(test::Text(window, "ModelInForce")
                .startsWith(QStringLiteral("Pointing model in force: azimuth zero 0.")));

    // Remove model, after its question.
    auto* remove = test::Find<QPushButton>(window, "RemoveModelButton");
    QVERIFY(remove->isEnabled());
    {
      Answers yes(true);
      remove->click();
      QCOMPARE(yes.asked.size(), 1);
    }
    QVERIFY(calibration::IsNoModel(station->core.PointingModel()));
    QCOMPARE(test::Text(window, "ModelInForce"), QStringLiteral("Pointing model in force: none"));
    QVERIFY(!remove->isEnabled());
  }

  void stopEndsTheRunAtOnceWithTheLinesOff() {
    Create(0, 10);  // far from the Sun: a long slew
    test::Find<QPushButton>(window, "StartButton")->click();
    QVERIFY(RunUntil([&] { return station->core.DriveOutput() != 0; }, 5));
    test::Find<QPushButton>(window, "StopButton")->click();
    QCOMPARE(station->core.DriveOutput(), 0);
    QVERIFY(!station->core.CalibrationRunning());
    QCOMPARE(Status(), QStringLiteral("Cross scan on the Sun stopped: stopped by the operator"));
    QVERIFY(test::Find<QPushButton>(window, "StartButton")->isEnabled());
    QVERIFY(!test::Find<QPushButton>(window, "StopButton")->isEnabled());
    QCOMPARE(test::Find<QTreeWidget>(window, "ResultsList")->topLevelItemCount(), 0);
  }
};

QTEST_MAIN(CalibrationWindowTest)
#include "CalibrationWindowTest.moc"
