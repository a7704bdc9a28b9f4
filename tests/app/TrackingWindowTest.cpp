// SPDX-License-Identifier: GPL-3.0-or-later
// Window tests of the Track menu, the tracking data window, the fixed-point window
// and the clock's command enabling, on the offscreen platform with a recording port,
// a manual clock and manual timers (time zone fixed: local time is UTC + 1 hour).

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <cmath>
#include <sstream>

#include "CText.h"
#include "EphemTool.h"
#include "TestSupport.h"
#include "app/TimeText.h"
#include "astro/Ephemeris.h"
#include "common/NumberText.h"

using namespace zabs;
using test::Find;
using test::TestBus;

namespace {

constexpr double kUtcOffset = -1.0 / 24.0;  // UTC minus local time

double CellNumber(const QTreeWidgetItem* row, int column) {
  return test::CNumber(row->text(column).trimmed().toStdString());
}

}  // namespace

class TrackingWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TempWorkingDir> workDir;
  std::unique_ptr<TestBus> bus;
  std::unique_ptr<ManualClock> clock;
  std::unique_ptr<test::StationFixture> station;
  std::unique_ptr<test::MessageRecorder> boxes;
  MainWindow* main = nullptr;
  QWidget* data = nullptr;       // the tracking data window
  QTreeWidget* table = nullptr;  // its table
  QWidget* fix = nullptr;        // the fixed-point window

  // The program anew (after the test has written its settings file).
  void Create() {
    station.reset();
    bus = std::make_unique<TestBus>();
    clock = std::make_unique<ManualClock>(46000.0, kUtcOffset);
    station = std::make_unique<test::StationFixture>(*bus, *clock);
    main = station->main.get();
    data = Find<QWidget>(main, "TrackingDataWindow");
    table = Find<QTreeWidget>(data, "TrackingTable");
    fix = Find<QWidget>(main, "FixedPointWindow");
  }
  const StationState& State() { return station->core.State(); }
  void SetUtc(double utc) { clock->SetLocalNow(utc - kUtcOffset); }
  double Utc() { return clock->LocalNow() + kUtcOffset; }
  QTreeWidgetItem* Row(int i) { return table->topLevelItem(i); }
  int Rows() { return table->topLevelItemCount(); }
  // One recalculation after the table's interval.
  void TimerTick() { station->NextTableRow(); }
  QAction* Action(const QStringList& path) { return test::Action(*main, path); }
  QString Label(const char* name) { return test::Text(main, name); }
  QLineEdit* Field(const char* name) { return Find<QLineEdit>(fix, name); }
  bool TableRuns() { return station->timers.IsActive(StationTimer::TrackingTable); }

  // The place typed into the fixed-point window, each coordinate confirmed with
  // Return, then "Go".
  void GoTo(const QString& name, const char* longitude, const char* latitude, const char* elevation = "") {
    Field("NameField")->setText(name);
    Field("LongitudeField")->setText(QString::fromLatin1(longitude));
    QTest::keyClick(Field("LongitudeField"), Qt::Key_Return);
    Field("LatitudeField")->setText(QString::fromLatin1(latitude));
    QTest::keyClick(Field("LatitudeField"), Qt::Key_Return);
    Field("ElevationField")->setText(QString::fromLatin1(elevation));
    QTest::keyClick(Field("ElevationField"), Qt::Key_Return);
    Find<QPushButton>(fix, "GoButton")->click();
  }

  // The check marks of the target commands are exactly `marked`, and every mark the
  // menu shows is the station's.
  void ExpectMarks(const QStringList& marked, const char* step) {
    const std::uint16_t marks = station->core.View().Marks;
    QStringList shown;
    for (QAction* a : test::Menu(*main, {"Track", "Moon"})->actions()) {
      if (a->isChecked()) shown << a->text();
    }
    for (QAction* a : test::Menu(*main, {"Track", "Object"})->actions()) {
      if (a->isChecked()) shown << a->text();
    }
    QVERIFY2(shown == marked,
             qPrintable(QString::fromLatin1(step) + QStringLiteral(": ") + shown.join(QLatin1Char(','))));
    for (std::size_t i = 0; i < kMoonBands.size(); ++i) {
      const QString text = QStringLiteral("On ") + test::IntText(kMoonBands[i]);
      QCOMPARE(Action({"Track", "Moon", text})->isChecked(), (marks & MoonBandMark(kMoonBands[i])) != 0);
    }
    const std::pair<const char*, std::uint16_t> objects[] = {{"Sun", Mark::Sun},
                                                             {"Cassiopeia", Mark::Cassiopeia},
                                                             {"Cygnus", Mark::Cygnus},
                                                             {"Fixpoint", Mark::FixedPoint}};
    for (const auto& [text, mark] : objects) {
      QCOMPARE(Action({"Track", "Object", QString::fromLatin1(text)})->isChecked(), (marks & mark) != 0);
    }
  }

 private slots:
  void init() {
    workDir = std::make_unique<test::TempWorkingDir>();
    boxes = std::make_unique<test::MessageRecorder>();
    Create();
  }
  void cleanup() {
    station.reset();  // owns the windows
    boxes.reset();
    workDir.reset();
  }

  void moonTrackingRoadFromMenuToPort() {
    const double rise = test::FindMoon(46000.0, 20, true);
    SetUtc(rise);
    QCOMPARE(State().TrackInterval, std::uint16_t{120});
    Action({"Track", "Moon", "On 1296"})->trigger();

    QCOMPARE(data->windowTitle(), QStringLiteral(" Moon tracking data:   1296MHz"));
    QVERIFY(data->isVisible());
    QCOMPARE(data->frameGeometry().topLeft(), QPoint(287, 61));
    QCOMPARE(data->frameGeometry().height(), 132);
    QVERIFY(data->frameGeometry().width() >= 500);  // as wide as its columns
    QVERIFY(Action({"Track", "Moon", "On 1296"})->isChecked());
    QCOMPARE(State().MoonBand, std::uint16_t{1296});
    QCOMPARE(Label("TargetNameLabel"), QStringLiteral("Object = Moon"));
    QCOMPARE(Rows(), 1);
    QCOMPARE(Row(0)->text(6), QStringLiteral("******"));
    // FindMoon's instants are whole minutes.
    const int minutes = static_cast<int>(std::lround(std::fmod(rise, 1.0) * 1440.0)) % 1440;
    const QString hhmm =
        QString::fromStdString(IntegerText(minutes / 60, 2) + ":" + IntegerText(minutes % 60, 2));
    QVERIFY2(Row(0)->text(1).contains(hhmm), qPrintable(Row(0)->text(1) + QStringLiteral(" / ") + hhmm));
    QVERIFY(TableRuns());
    QCOMPARE(station->timers.IntervalMs(StationTimer::TrackingTable), 120000);
    QCOMPARE(test::TextColour(Find<QLabel>(main, "TargetNameLabel")), test::kNavy);
    QCOMPARE(test::TextColour(Find<QLabel>(main, "TargetElLabel")), test::kNavy);
    // The labels and the top row show the pointing target.
    QCOMPARE(Label("TargetAzLabel"), QString::fromStdString(TargetLabelText(true, State().AzTarget, 1)));
    QCOMPARE(Label("TargetElLabel"), QString::fromStdString(TargetLabelText(false, State().ElTarget, 1)));
    QCOMPARE(Row(0)->text(2).trimmed(), QString::fromStdString(FormatFixed(State().AzTarget, 2)));
    QCOMPARE(Row(0)->text(3).trimmed(), QString::fromStdString(FormatFixed(State().ElTarget, 2)));
    QVERIFY(!Action({"Track", "Start tracking"})->isEnabled());
    QCOMPARE(bus->Data(), std::uint8_t{0});  // showing the table does not point

    station->ClockTick();
    QVERIFY(Action({"Track", "Start tracking"})->isEnabled());
    QVERIFY(Find<QToolButton>(main, "TrackingOnToolButton")->isEnabled());
    Action({"Track", "Start tracking"})->trigger();
    QCOMPARE(test::Status(main), QStringLiteral("Status = tracking"));
    QVERIFY(State().TrackingActive);
    // The antenna reads 0/0: the buttons show right toward the azimuth and up toward
    // the elevation; the lines come on in the next tick.
    QVERIFY(test::IsBold(Find<QPushButton>(main, "RightButton")));
    QVERIFY(test::IsBold(Find<QPushButton>(main, "UpButton")));
    QCOMPARE(bus->Data(), std::uint8_t{0});

    TimerTick();                  // with tracking on and the Moon up, the new row is pointed at ...
    station->core.RunPollTick();  // ... in the next tick
    QCOMPARE(bus->Data(), std::uint8_t{1 + 8 + 16 + 32});
    QCOMPARE(Rows(), 2);
    QVERIFY2(!std::isnan(CellNumber(Row(0), 6)), qPrintable(Row(0)->text(6)));
    QCOMPARE(Row(1)->text(6), QStringLiteral("******"));
    station->ClockTick();
    QVERIFY(!Action({"Track", "Start tracking"})->isEnabled());
    QVERIFY(Action({"Track", "Stop tracking"})->isEnabled());
    QVERIFY(Find<QToolButton>(main, "TrackingOffToolButton")->isEnabled());

    // The Moon sets: the table goes on, the labels turn maroon, the pointing step
    // switches every line off.
    const std::uint8_t before = bus->Data();
    QVERIFY(before != 0);
    SetUtc(test::FindMoon(rise, -5, false));
    station->Fire(StationTimer::TrackingTable);
    QCOMPARE(Rows(), 3);
    QVERIFY(State().ElTarget <= -5);
    QCOMPARE(test::TextColour(Find<QLabel>(main, "TargetAzLabel")), test::kMaroon);
    QCOMPARE(bus->Data(), before);  // the row itself does not point
    station->core.RunPollTick();
    QCOMPARE(bus->Data(), std::uint8_t{0});
    QCOMPARE(test::Status(main), test::Utf8("Status = Elevation < 0\u00B0"));
  }

  void rowCellsPerTargetAndTheTwentyRowLimit() {
    struct Case {
      const char* command;
      QString caption, shift, attenuation, distance;
    };
    const Case cases[] = {
        {"Sun", QStringLiteral(" Sun tracking data:"), QStringLiteral("******"), QStringLiteral("******"),
         QStringLiteral("149600055")},
        {"Cassiopeia", QStringLiteral(" Cassiopeia tracking data:"), QStringLiteral("******"),
         QStringLiteral("******"), QStringLiteral("******")},
        {"Cygnus", QStringLiteral(" Cygnus tracking data:"), QStringLiteral("******"),
         QStringLiteral("******"), QStringLiteral("******")},
    };
    for (const Case& c : cases) {
      Action({"Track", "Object", QString::fromLatin1(c.command)})->trigger();
      QCOMPARE(data->windowTitle(), c.caption);
      QCOMPARE(Rows(), 1);
      QCOMPARE(Row(0)->text(6), c.shift);
      QCOMPARE(Row(0)->text(7), c.attenuation);
      QCOMPARE(Row(0)->text(8), c.distance);
      for (int col = 0; col < 9; ++col) QVERIFY(Row(0)->text(col).size() <= 10);
    }
    for (int i = 0; i < 25; ++i) TimerTick();
    QCOMPARE(Rows(), 20);
    // Newest on top: the top row is the last computed one.
    TrackResult r;
    RadioSourcePosition(State().CygnusRa, State().CygnusDec, Utc(), State().QthLongitude, State().QthLatitude,
                        r);
    QCOMPARE(CellNumber(Row(0), 2), std::round(r.Azimuth * 100) / 100);
  }

  // The Track menu's check marks and the windows each target command opens and
  // closes, as the user sees them after each command; the tool buttons act as
  // "On 1296" and "Sun".
  void commandsMarkTheirTargetsAndShowTheirWindows() {
    station->ClockTick();  // parking is offered from the first tick on
    Action({"Track", "Object", "Fixpoint"})->trigger();
    ExpectMarks({"Fixpoint"}, "Fixpoint");
    QVERIFY(fix->isVisible());
    QCOMPARE(State().TargetKind, TargetKind::FixedPoint);
    Action({"Track", "Moon", "On 144"})->trigger();
    ExpectMarks({"On 144", "Fixpoint"}, "On 144");
    Action({"Track", "Moon", "On 432"})->trigger();
    ExpectMarks({"On 432", "Fixpoint"}, "On 432");
    Action({"Track", "Object", "Sun"})->trigger();
    ExpectMarks({"Sun"}, "Sun");

    // Stop Calc.: the table stops but stays open, the labels show their placeholders.
    Action({"Track", "Stop Calc."})->trigger();
    ExpectMarks({"Sun"}, "Stop Calc.");
    QVERIFY(!TableRuns());
    QVERIFY(data->isVisible());
    QCOMPARE(State().TargetKind, TargetKind::None);
    QCOMPARE(Label("TargetNameLabel"), QStringLiteral("Object = ******"));
    QCOMPARE(Label("TargetAzLabel"), test::Utf8("AZ = ***.*\u00B0"));

    // Parking while the Sun is chosen: the table stops and closes.
    Action({"Track", "Object", "Sun"})->trigger();
    Action({"Track", "Object", "Cygnus"})->trigger();
    ExpectMarks({"Cygnus"}, "Cygnus");
    Action({"Track", "Object", "Sun"})->trigger();
    QVERIFY(TableRuns());
    Action({"Track", "Park Antenna"})->trigger();
    ExpectMarks({"Sun"}, "Park Antenna");
    QVERIFY(!TableRuns());
    QVERIFY(!data->isVisible());
    QCOMPARE(Label("TargetNameLabel"), QStringLiteral("Object = ParkPosition"));

    Find<QToolButton>(main, "MoonToolButton")->click();
    ExpectMarks({"On 1296"}, "moon button");
    QVERIFY(data->isVisible());
    QCOMPARE(data->windowTitle(), QStringLiteral(" Moon tracking data:   1296MHz"));
    Find<QToolButton>(main, "SunToolButton")->click();
    ExpectMarks({"Sun"}, "sun button");
    QCOMPARE(data->windowTitle(), QStringLiteral(" Sun tracking data:"));
  }

  void stopCalcWithTrackingOnHoldsTheLastTarget() {
    SetUtc(46000.5);  // noon, the Sun is up
    Action({"Track", "Object", "Sun"})->trigger();
    station->ClockTick();
    Action({"Track", "Start tracking"})->trigger();
    const double az = State().AzTarget, el = State().ElTarget;
    QCOMPARE(test::Status(main), QStringLiteral("Status = tracking"));
    Action({"Track", "Stop Calc."})->trigger();
    QVERIFY(State().TrackingActive);
    QCOMPARE(State().AzTarget, az);
    QCOMPARE(State().ElTarget, el);
    QCOMPARE(test::Status(main), QStringLiteral("Status = tracking"));
    QCOMPARE(Label("TargetAzLabel"), test::Utf8("AZ = ***.*\u00B0"));
    QCOMPARE(Label("TargetElLabel"), test::Utf8("EL = ***.*\u00B0"));
    // The antenna (at 0/0) is still driven toward the last target.
    station->core.RunPollTick();
    QCOMPARE(bus->Data(), std::uint8_t{1 + 8 + 16 + 32});
    // The clock leaves the tracking commands as they were.
    const bool start = Action({"Track", "Start tracking"})->isEnabled();
    const bool stop = Action({"Track", "Stop tracking"})->isEnabled();
    station->ClockTick();
    QCOMPARE(Action({"Track", "Start tracking"})->isEnabled(), start);
    QCOMPARE(Action({"Track", "Stop tracking"})->isEnabled(), stop);
  }

  void choosingTheCurrentTargetAgainStartsAfresh() {
    Action({"Track", "Object", "Sun"})->trigger();
    TimerTick();
    TimerTick();
    QCOMPARE(Rows(), 3);
    Action({"Track", "Object", "Sun"})->trigger();
    QVERIFY(Action({"Track", "Object", "Sun"})->isChecked());
    QCOMPARE(Rows(), 1);
  }

  // A start refused for a target below the horizon: nothing moves, the status says
  // so, and the command is renamed for good.
  void aRefusedStartRenamesTheCommand() {
    Action({"Track", "Object", "Fixpoint"})->trigger();
    GoTo(QStringLiteral("Down"), "100", "-30", "-5");
    QCOMPARE(test::TextColour(Find<QLabel>(main, "TargetElLabel")), test::kMaroon);
    station->ClockTick();
    QVERIFY(Action({"Track", "Start tracking"})->isEnabled());
    Action({"Track", "Start tracking"})->trigger();
    QVERIFY(!State().TrackingActive);
    QCOMPARE(test::Status(main), QStringLiteral("Status = not tracking"));
    QCOMPARE(bus->Data(), std::uint8_t{0});
    QStringList texts;
    for (QAction* a : test::Menu(*main, {"Track"})->actions()) texts << a->text();
    QVERIFY2(
        texts.contains(QStringLiteral("StartTracking")) && !texts.contains(QStringLiteral("Start tracking")),
        qPrintable(texts.join(QLatin1Char('|'))));
    // The tool button does the same.
    Find<QToolButton>(main, "TrackingOnToolButton")->click();
    QVERIFY(!State().TrackingActive);
    QCOMPARE(bus->Data(), std::uint8_t{0});
  }

  void intervalTakesEffectWhenTheTableStartsAgain() {
    Action({"Track", "Interval", "30 Sec."})->trigger();
    QVERIFY(Action({"Track", "Interval", "30 Sec."})->isChecked());
    Action({"Track", "Object", "Sun"})->trigger();
    QCOMPARE(station->timers.IntervalMs(StationTimer::TrackingTable), 30000);
    Action({"Track", "Interval", "5 Min"})->trigger();
    QVERIFY(Action({"Track", "Interval", "5 Min"})->isChecked());
    QVERIFY(!Action({"Track", "Interval", "30 Sec."})->isChecked());
    QCOMPARE(State().TrackInterval, std::uint16_t{300});
    QCOMPARE(station->timers.IntervalMs(StationTimer::TrackingTable), 30000);
    Action({"Track", "Object", "Sun"})->trigger();
    QCOMPARE(station->timers.IntervalMs(StationTimer::TrackingTable), 300000);

    // An interval of 0, which only the settings file can give, recalculates once a
    // second; no interval command is marked.
    QVERIFY(test::WriteSettingsFile(test::StationSettings({{"Interval", "0"}})));
    Create();
    for (QAction* a : test::Menu(*main, {"Track", "Interval"})->actions()) QVERIFY(!a->isChecked());
    Action({"Track", "Object", "Sun"})->trigger();
    QCOMPARE(station->timers.IntervalMs(StationTimer::TrackingTable), 1000);
  }

  // How the Moon's shift is computed is the core's (its target session tests); the
  // window shows the core's shift cells, the first row's "******" included.
  void moonShiftCellsShowTheCoresRows() {
    SetUtc(test::FindMoon(46000.0, 10, true));
    Action({"Track", "Moon", "On 10368"})->trigger();
    TimerTick();
    const auto& rows = station->core.View().TableRows;
    QCOMPARE(Rows(), 2);
    QCOMPARE(int(rows.size()), 2);
    QVERIFY(rows[0].Cells.Shift != "******");
    QCOMPARE(rows[1].Cells.Shift, std::string("******"));
    for (int i = 0; i < 2; ++i) {
      QCOMPARE(Row(i)->text(6).trimmed(), QString::fromStdString(rows[std::size_t(i)].Cells.Shift).trimmed());
    }
  }

  // The window and the ephemeris tool compute their rows in one place: for the same
  // station and instants their cells agree, the Moon's Doppler shift included.
  void windowRowsEqualTheEphemerisToolsRows_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("band");
    QTest::newRow("Moon on 10368") << QStringLiteral("moon") << QStringLiteral("10368");
    QTest::newRow("Moon on 24048") << QStringLiteral("moon") << QStringLiteral("24048");
    QTest::newRow("Sun") << QStringLiteral("sun") << QString();
    QTest::newRow("Cygnus") << QStringLiteral("cygnus") << QString();
  }
  void windowRowsEqualTheEphemerisToolsRows() {
    QFETCH(QString, target);
    QFETCH(QString, band);
    const double start = std::floor(test::FindMoon(46000.0, 10, true) * 1440.0) / 1440.0;  // whole minute
    SetUtc(start);
    Action({"Track", "Interval", "30 Sec."})->trigger();
    if (target == QLatin1String("moon")) Action({"Track", "Moon", "On " + band})->trigger();
    if (target == QLatin1String("sun")) Action({"Track", "Object", "Sun"})->trigger();
    if (target == QLatin1String("cygnus")) Action({"Track", "Object", "Cygnus"})->trigger();
    for (int i = 0; i < 3; ++i) TimerTick();

    std::vector<std::string> args = {
        "--target", target.toStdString(), "--start", IsoUtcText(start), "--step", "30", "--count", "4"};
    if (target == QLatin1String("moon")) args.insert(args.end(), {"--band", band.toStdString()});
    const StationState& st = State();
    args.insert(args.end(),
                {"--lat", FormatGeneral(st.QthLatitude, 17), "--lon", FormatGeneral(st.QthLongitude, 17)});
    const EphemParse parsed = ParseEphemArgs(args, *clock);
    QVERIFY2(parsed.Options.has_value(), parsed.Error.c_str());
    std::ostringstream out;
    WriteEphemeris(*parsed.Options, out);
    const QStringList lines = QString::fromStdString(out.str()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5);  // the header and four rows, oldest first
    for (int row = 0; row < 4; ++row) {
      const QStringList cells = lines[row + 1].split(QLatin1Char(' '), Qt::SkipEmptyParts);
      QCOMPARE(cells.size(), 9);
      for (int col = 2; col < 9; ++col) {
        QCOMPARE(Row(3 - row)->text(col).trimmed(), cells[col]);
      }
    }
  }

  // The header's menu switches EME columns on: each follows the fixed columns with
  // the core's Moon cells, right-aligned and as wide as its texts, and the choice is
  // saved and shown again by the next start. The DX columns wait for a DX locator.
  void emeColumnsFromTheHeaderMenu() {
    QVERIFY(test::WriteSettingsFile("[EME]\nDxLocator=\n"));
    Create();
    SetUtc(test::FindMoon(46000.0, 10, true));
    Action({"Track", "Moon", "On 1296"})->trigger();
    TimerTick();
    QCOMPARE(table->columnCount(), 9);
    const auto menuItem = [this](const char* caption) -> QAction* {
      emit table->header()->customContextMenuRequested(QPoint(10, 5));
      auto* menu = Find<QMenu>(data, "TrackingColumnsMenu");
      menu->hide();
      for (QAction* a : menu->actions()) {
        if (a->text() == QString::fromLatin1(caption)) return a;
      }
      qFatal("no menu item \"%s\"", caption);
      return nullptr;
    };
    QCOMPARE(Find<QMenu>(data, "TrackingColumnsMenu")->actions().size(), int(kEmeColumns.size()));
    QVERIFY(menuItem("Spread")->isEnabled());
    QVERIFY(!menuItem("Spread")->isChecked());
    QVERIFY(!menuItem("X Shift")->isEnabled());  // no DX station

    menuItem("Sun dist.")->trigger();
    menuItem("Spread")->trigger();
    QVERIFY(menuItem("Spread")->isChecked());
    QCOMPARE(table->columnCount(), 11);
    QCOMPARE(table->headerItem()->text(9), QStringLiteral("Spread"));  // the order of the list
    QCOMPARE(table->headerItem()->text(10), QStringLiteral("Sun dist."));
    const auto& rows = station->core.View().TableRows;
    QCOMPARE(Rows(), 2);
    for (int i = 0; i < 2; ++i) {
      QCOMPARE(Row(i)->text(9), QString::fromStdString(rows[std::size_t(i)].EmeCells[1]));
      QCOMPARE(Row(i)->text(10), QString::fromStdString(rows[std::size_t(i)].EmeCells[2]));
      QVERIFY(Row(i)->textAlignment(9) & Qt::AlignRight);
    }
    QVERIFY(CellNumber(Row(0), 9) > 0);  // the echo's spread, Hz
    for (int col = 9; col < 11; ++col) {
      QVERIFY(table->columnWidth(col) >= table->fontMetrics().horizontalAdvance(Row(0)->text(col)));
      QVERIFY(table->columnWidth(col) >= table->header()->sectionSizeHint(col));
    }
    QFile ini(workDir->settings());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY2(ini.readAll().contains("[Tracking Data]\nColumns=Spread,SunDistance\n"), "saved");
    ini.close();
    QVERIFY(data->grab().save(QStringLiteral("/tmp/emecols-tracking-data.png")));

    // Switched off again; the Sun's rows have empty cells in the column left.
    menuItem("Spread")->trigger();
    QCOMPARE(table->columnCount(), 10);
    QCOMPARE(table->headerItem()->text(9), QStringLiteral("Sun dist."));
    Action({"Track", "Object", "Sun"})->trigger();
    QCOMPARE(Row(0)->text(9), QString());
    QVERIFY(boxes->Texts(ui::MessageKind::Error).isEmpty());

    // The next start shows the saved column; with a DX station its columns can be chosen.
    QVERIFY(test::WriteSettingsFile("[EME]\nDxLocator=FN20\n[Tracking Data]\nColumns=SunDistance\n"));
    Create();
    QCOMPARE(table->columnCount(), 10);
    QVERIFY(menuItem("Sun dist.")->isChecked());
    QVERIFY(menuItem("X Shift")->isEnabled());
    Action({"Track", "Moon", "On 1296"})->trigger();
    menuItem("X Shift")->trigger();
    QCOMPARE(table->headerItem()->text(10), QStringLiteral("X Shift"));
    QCOMPARE(Row(0)->text(10), QString::fromStdString(station->core.View().TableRows[0].EmeCells[8]));
    QVERIFY(Row(0)->text(10) != QLatin1String(kNoValueCell));
    QVERIFY(data->grab().save(QStringLiteral("/tmp/emecols-tracking-data-dx.png")));
  }

  // A settings file that cannot be written: the column is shown all the same and
  // the error box says why.
  void aFailedColumnSaveIsShown() {
    QVERIFY(QFile::remove(workDir->settings()) || !QFile::exists(workDir->settings()));
    QVERIFY(QDir().mkdir(workDir->settings()));  // a folder in the file's place
    emit table->header()->customContextMenuRequested(QPoint(10, 5));
    auto* menu = Find<QMenu>(data, "TrackingColumnsMenu");
    menu->hide();
    menu->actions()[0]->trigger();  // "Rate"
    QCOMPARE(boxes->Errors().size(), 1);
    QCOMPARE(table->columnCount(), 10);
    QCOMPARE(table->headerItem()->text(9), QStringLiteral("Rate"));
    QVERIFY(QDir().rmdir(workDir->settings()));
  }

  void dateCellKeepsTheYear_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("cell");
    // 2026-12-16 is day 46372.
    QTest::newRow("C (16 Dec 2026 is too long)") << QLocale::c() << QStringLiteral("2026-12-16");
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << QStringLiteral("16.12.26");
    QTest::newRow("nb_NO") << QLocale(QLocale::NorwegianBokmal, QLocale::Norway)
                           << QStringLiteral("16.12.2026");
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << QStringLiteral("12/16/26");
  }
  void dateCellKeepsTheYear() {
    QFETCH(QLocale, locale);
    QFETCH(QString, cell);
    QCOMPARE(ui::UtcDateCellText(46372.75, locale), cell);
  }

  // The date and time cells of the window's rows are the row's UTC instant in the
  // desktop's formats.
  void dateAndTimeCellsAreTheRowsUtc() {
    SetUtc(46372.75);  // 2026-12-16 18:00 UTC
    Action({"Track", "Object", "Sun"})->trigger();
    QCOMPARE(Row(0)->text(0), ui::UtcDateCellText(46372.75));
    QCOMPARE(Row(0)->text(1), ui::UtcTimeText(46372.75).left(10));
    // One date format in every window: the status bar's date is the table's.
    station->ClockTick();
    QCOMPARE(test::Text(main, "DatePanel"), Row(0)->text(0));
  }

  // Every title says its unit, and no cell is cut: the Sun's distance has nine
  // digits, the Moon's shift a sign and three decimals.
  void columnsShowTheirUnitsAndWholeNumbers() {
    const QStringList titles = {
        QStringLiteral("Date"),         QStringLiteral("Time UTC"),       test::Utf8("Azimut \u00B0"),
        test::Utf8("Elevation \u00B0"), test::Utf8("GHA \u00B0"),         test::Utf8("DEC \u00B0"),
        QStringLiteral("Shift kHz"),    QStringLiteral("Attenuation dB"), QStringLiteral("Distance km")};
    QTreeWidgetItem* header = table->headerItem();
    for (int i = 0; i < titles.size(); ++i) QCOMPARE(header->text(i), titles[i]);
    SetUtc(test::FindMoon(46000.0, 20, true));
    for (const char* target : {"Sun", "Moon"}) {
      if (QString::fromLatin1(target) == QStringLiteral("Sun")) {
        Action({"Track", "Object", "Sun"})->trigger();
      } else {
        Action({"Track", "Moon", "On 10368"})->trigger();
        station->Fire(StationTimer::TrackingTable);
      }
      int total = 0;
      for (int col = 0; col < table->columnCount(); ++col) {
        const QFontMetrics metrics(table->font());
        const int needed = std::max(metrics.horizontalAdvance(Row(0)->text(col)),
                                    metrics.horizontalAdvance(header->text(col)));
        QVERIFY2(table->columnWidth(col) > needed,
                 qPrintable(QString::fromLatin1(target) + QLatin1Char(' ') + header->text(col)));
        total += table->columnWidth(col);
      }
      QVERIFY(table->viewport()->width() >= total);
    }
  }

  void otherTargetStopsTheSatelliteLink() {
    Action({"Track", "WinOrbit"})->trigger();
    QVERIFY(station->timers.IsActive(StationTimer::TrackerPoll));
    Action({"Track", "Moon", "On 144"})->trigger();
    QVERIFY(!station->timers.IsActive(StationTimer::TrackerPoll));
    QCOMPARE(test::Status(main), QStringLiteral("WinOrbit not connected!"));
  }

  // A place on the Earth is aimed at along its great-circle bearing and at the
  // typed elevation (the horizon when the field is empty); the window shows how
  // far away the place is.
  void fixedPointExamples() {
    struct Case {
      const char* longitude;
      const char* latitude;
      const char* elevation;
      QString az, el, distance;
      QColor colour;
    };
    // The settings' default station: 46.7292 N, 11.625 E.
    const Case cases[] = {
        {"-16.37", "48.2", "", test::Utf8("AZ = 63.63\u00B0"), test::Utf8("EL = 0.00\u00B0"),
         QStringLiteral("Dist. = 392 km"), test::kNavy},
        {"100", "-30", "", test::Utf8("AZ = 262.20\u00B0"), test::Utf8("EL = 0.00\u00B0"),
         QStringLiteral("Dist. = 13972 km"), test::kNavy},
        {"-16.37", "48.2", "3.5", test::Utf8("AZ = 63.63\u00B0"), test::Utf8("EL = 3.50\u00B0"),
         QStringLiteral("Dist. = 392 km"), test::kNavy},
        {"-11.7", "46.75", "-1.25", test::Utf8("AZ = 67.94\u00B0"), test::Utf8("EL = -1.25\u00B0"),
         QStringLiteral("Dist. = 6.2 km"), test::kMaroon},
    };
    QCOMPARE(State().QthLatitude, 46.7292);
    QCOMPARE(State().QthLongitude, -11.625);
    for (const Case& c : cases) {
      Action({"Track", "Object", "Fixpoint"})->trigger();
      QVERIFY(fix->isVisible());
      QCOMPARE(fix->frameGeometry(), QRect(259, 177, 158, 178));
      GoTo(QStringLiteral("Vienna"), c.longitude, c.latitude, c.elevation);
      QCOMPARE(Find<QLabel>(fix, "DistanceLabel")->text(), c.distance);
      QVERIFY(!fix->isVisible());
      QCOMPARE(Label("TargetNameLabel"), QStringLiteral("Object = Vienna"));
      QCOMPARE(Label("TargetAzLabel"), c.az);
      QCOMPARE(Label("TargetElLabel"), c.el);
      QCOMPARE(test::TextColour(Find<QLabel>(main, "TargetNameLabel")), c.colour);
      QCOMPARE(Label("TargetAzLabel"), QString::fromStdString(TargetLabelText(true, State().AzTarget, 2)));
    }
    QVERIFY(boxes->messages.empty());
  }

  // Each coordinate is checked when its field is left, by Return or by moving the
  // focus: a refused one is emptied and keeps the focus.
  void fixedPointFieldChecks_data() {
    QTest::addColumn<bool>("longitude");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("byReturn");
    struct Row {
      bool longitude;
      const char* text;
      bool accepted;
    };
    const Row rows[] = {
        {true, "360", true},     {true, "-180", true}, {true, "360.01", false},
        {true, "-180.5", false}, {true, "8,5", false}, {true, "", false},
        {false, "90", true},     {false, "-90", true}, {false, "90.001", false},
    };
    for (const bool byReturn : {true, false}) {
      for (const Row& r : rows) {
        const QString name = QString::fromLatin1(r.longitude ? "longitude \"" : "latitude \"") +
                             QString::fromLatin1(r.text) +
                             QString::fromLatin1(byReturn ? "\", Return" : "\", Tab");
        QTest::newRow(qPrintable(name))
            << r.longitude << QString::fromLatin1(r.text) << r.accepted << byReturn;
      }
    }
  }
  void fixedPointFieldChecks() {
    QFETCH(bool, longitude);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(bool, byReturn);
    main->show();
    Action({"Track", "Object", "Fixpoint"})->trigger();
    QVERIFY(QTest::qWaitForWindowActive(fix));
    QLineEdit* lon = Field("LongitudeField");
    QLineEdit* lat = Field("LatitudeField");
    QWidget* go = Find<QPushButton>(fix, "GoButton");
    // The other coordinate is accepted first.
    lon->setText(QStringLiteral("10"));
    lat->setText(QStringLiteral("10"));
    QLineEdit* field = longitude ? lon : lat;
    QLineEdit* other = longitude ? lat : lon;
    other->setFocus(Qt::TabFocusReason);
    QTest::keyClick(other, Qt::Key_Return);
    field->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field));
    QVERIFY2(boxes->messages.empty(), qPrintable(boxes->Warnings().join(QLatin1Char('|'))));

    field->setText(text);
    if (byReturn) {
      QTest::keyClick(field, Qt::Key_Return);
    } else {
      go->setFocus(Qt::TabFocusReason);
    }
    QCOMPARE(station->core.FixedPoint().CanGo(), accepted);
    if (accepted) {
      QVERIFY(boxes->messages.empty());
      QCOMPARE(field->text(), text);
      const double value =
          longitude ? station->core.FixedPoint().Longitude() : station->core.FixedPoint().Latitude();
      QCOMPARE(value, test::CNumber(text.toStdString()));
      // Return moves on to the next field (the latitude) or to "Go".
      QWidget* next = byReturn && longitude ? static_cast<QWidget*>(lat) : go;
      QCOMPARE(QApplication::focusWidget(), next);
    } else {
      QCOMPARE(boxes->Warnings(), QStringList{QStringLiteral("InputError!")});
      QVERIFY(field->text().isEmpty());
      QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field));
    }
    QCOMPARE(other->text(), QStringLiteral("10"));  // only the checked field is touched
  }

  void fixedPointNameAndGoAfterARejection() {
    Action({"Track", "Object", "Fixpoint"})->trigger();
    QLineEdit* name = Field("NameField");
    name->setText(QStringLiteral("ABCDEFGHIJK"));
    QCOMPARE(name->text(), QStringLiteral("ABCDEFGHIJ"));
    name->clear();
    QTest::keyClick(name, Qt::Key_Return);
    QCOMPARE(name->text(), QStringLiteral("FixPoint"));

    Field("LongitudeField")->setText(QStringLiteral("10"));
    QTest::keyClick(Field("LongitudeField"), Qt::Key_Return);
    Field("LatitudeField")->setText(QStringLiteral("95"));
    QTest::keyClick(Field("LatitudeField"), Qt::Key_Return);
    QCOMPARE(boxes->Warnings(), QStringList{QStringLiteral("InputError!")});
    QCOMPARE(Field("LongitudeField")->text(), QStringLiteral("10"));  // only the rejected field is emptied
    const double azBefore = State().AzTarget;
    Find<QPushButton>(fix, "GoButton")->click();  // the latitude is not accepted: nothing happens
    QVERIFY(fix->isVisible());
    QCOMPARE(State().AzTarget, azBefore);
    QCOMPARE(Label("TargetNameLabel"), QStringLiteral("Object = ******"));
    Field("LatitudeField")->setText(QStringLiteral("45"));
    QTest::keyClick(Field("LatitudeField"), Qt::Key_Return);
    Find<QPushButton>(fix, "GoButton")->click();
    QVERIFY(!fix->isVisible());
    QCOMPARE(Label("TargetNameLabel"), QStringLiteral("Object = FixPoint"));
    QVERIFY(State().AzTarget != azBefore);
  }

  void fixedPointAfterTheMoonKeepsTheMoonsTargetUntilGo() {
    SetUtc(test::FindMoon(46000.0, 10, true));
    Action({"Track", "Moon", "On 1296"})->trigger();
    const QString az = Label("TargetAzLabel");
    const double azTarget = State().AzTarget;
    Action({"Track", "Object", "Fixpoint"})->trigger();
    QVERIFY(!TableRuns());
    QVERIFY(!data->isVisible());
    QCOMPARE(Label("TargetAzLabel"), az);
    QCOMPARE(State().AzTarget, azTarget);
    QCOMPARE(Label("TargetNameLabel"), QStringLiteral("Object = Moon"));
  }
};

QTEST_MAIN(TrackingWindowTest)
#include "TrackingWindowTest.moc"
