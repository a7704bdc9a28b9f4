// Window tests of the Track menu, the tracking data window, the fixed-point window
// and the clock's command enabling, on the offscreen platform with a recording port
// and a manual clock (time zone fixed: local time is UTC + 1 hour).

#include <QtTest>
#include <cmath>
#include <sstream>

#include "app/Dialogs.h"
#include "app/FisPointUnit.h"
#include "app/MainUnit.h"
#include "app/TrackDataUnit.h"
#include "app/TimeText.h"
#include "astro/Ephemeris.h"
#include "common/NumberText.h"
#include "EphemTool.h"
#include "TestSupport.h"

using namespace zabs;
using test::TestBus;

namespace {

// Added to a local time it gives UTC, and subtracted from a UTC time it gives local time: local
// 46000.0 is about 45999.958 in UTC.
constexpr double kUtcOffset = -1.0 / 24.0;  // UTC minus local time
const QColor kNavy(0, 0, 128);
const QColor kMaroon(128, 0, 0);

QColor Colour(QLabel* l) { return l->palette().color(QPalette::WindowText); }

// The first UTC instant from `start` on, in steps of 10 minutes, at which the Moon
// stands above (or, with `above` false, at or below) the given elevation for the
// default station. The tests pick their moments with it instead of hard-coding
// ephemeris values.
double FindMoon(double start, double elevation, bool above) {
  // Written anew by each call in the loop; of its fields the search reads the elevation alone.
  TrackResult r;
  // Forty days are longer than one lunar month, so the search covers the Moon's whole range of
  // declination. That makes 144 steps a day, about 5760 at the most.
  for (double t = start; t < start + 40; t += 10.0 / 1440.0) {
    // The third argument is the time between rows in minutes and the sixth the previous row's Moon
    // centre distance, as the Doppler test below passes them. East longitudes are negative.
    MoonEphemeris(1296, t, 2, -11.625, 46.7292, 0, r);
    if (above ? r.Elevation > elevation : r.Elevation <= elevation) return t;
  }
  // Nothing found: the caller gets its own start back and cannot tell this from a hit on the first
  // step.
  return start;
}

}  // namespace

// Qt Test runs each private slot as a test, with init() before it and cleanup() after it, so no
// window, clock or port state passes from one test to the next. The tests call the windows' slots
// by hand and move the manual clock themselves; they do not wait for a real timer.
class TrackingTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TempWorkingDir> workDir;
  // The form is built on the bus and the clock by reference, so both have to outlive it. They are
  // declared before it, and cleanup() destroys the form while both still exist.
  std::unique_ptr<TestBus> bus;
  std::unique_ptr<ManualClock> clock;
  std::unique_ptr<TMainForm> form;
  // Neither this pointer nor the next one owns its window: both windows are children of the form
  // and die with it, so the pointers are valid only between init() and cleanup().
  TTrackDataForm* data = nullptr;
  TFixPointForm* fix = nullptr;
  // The texts of the message boxes, whatever their kind, since the hook drops the kind.
  std::vector<QString> warnings;

  // The clock is set in local time, so the offset is taken away: UTC 46000.5 becomes local
  // 46000.5417, one hour later.
  void SetUtc(double utc) { clock->SetLocalNow(utc - kUtcOffset); }
  // Index 0 is the newest row. An index past the end gives a null pointer, so the tests check
  // Rows() before they read a cell.
  QTreeWidgetItem* Row(int i) { return data->ListView->topLevelItem(i); }
  int Rows() { return data->ListView->topLevelItemCount(); }
  // One recalculation after the timer's period.
  void TimerTick() {
    // The interval is in milliseconds and the clock advances in microseconds: 120000 ms become
    // 120000000. The clock has to move before the slot runs, because the new row is computed for
    // the clock's present.
    clock->Advance(static_cast<std::int64_t>(data->Timer1->interval()) * 1000);
    data->Timer1Timer();
  }

 private slots:
  void init() {
    // Comes before the form, so that a settings file named relative to the working folder is the
    // temporary one from the start.
    workDir = std::make_unique<test::TempWorkingDir>();
    bus = std::make_unique<TestBus>();
    // By the same day count that makes 2026-12-16 day 46372, day 46000 is 9 December 2025.
    clock = std::make_unique<ManualClock>(46000.0, kUtcOffset);
    form = test::QuietMainForm(*bus, *clock);
    // The form is the parent and so deletes this window. It also needs the pointer set on the next
    // line, through which its commands reach the table.
    data = new TTrackDataForm(*form, form.get());
    form->TrackDataForm = data;
    fix = new TFixPointForm(*form, form.get());
    form->FixPointForm = fix;
    warnings.clear();
    // The hook takes the place of the real box, which would wait for a user. It captures this
    // object, so cleanup() has to take it out again.
    ui::SetMessageBoxHook([this](ui::MessageKind, const QString& text) { warnings.push_back(text); });
  }
  void cleanup() {
    // Goes first, while the temporary folder and the message hook are still in place for whatever
    // the windows do as they close.
    form.reset();  // owns the two windows
    workDir.reset();
    ui::SetMessageBoxHook({});
  }

  void moonTrackingRoadFromMenuToPort() {
    // Above 20 degrees the Moon is still well up one row later, two minutes on, which the pointing
    // checks below rely on.
    const double rise = FindMoon(46000.0, 20, true);
    SetUtc(rise);
    // The default interval in seconds; it is what makes the table timer's 120000 ms further down.
    QCOMPARE(form->Station.TrackInterval, std::uint16_t{120});
    form->On1296->trigger();

    QCOMPARE(data->windowTitle(), QStringLiteral(" Moon tracking data:   1296MHz"));
    QVERIFY(data->isVisible());
    QCOMPARE(data->frameGeometry(), QRect(287, 61, 500, 132));
    QVERIFY(form->On1296->isChecked());
    QCOMPARE(form->Station.MoonBand, std::uint16_t{1296});
    QCOMPARE(form->ObjektLabel->text(), QStringLiteral("Object = Moon"));
    QCOMPARE(Rows(), 1);
    // The Doppler shift comes from the change of distance since the row before, so the first row
    // has none and shows stars.
    QCOMPARE(Row(0)->text(6), QStringLiteral("******"));
    // Hours come from the fraction of the day and minutes from the fraction of the hour, both cut
    // off and padded to two digits: 46000.26 gives 6.24 hours and 14.4 minutes, so 06:14. The cell
    // shows UTC, not the clock's local time.
    QVERIFY(Row(0)->text(1).contains(QStringLiteral("%1:%2")
                                         .arg(int(std::fmod(rise, 1.0) * 24), 2, 10, QLatin1Char('0'))
                                         .arg(int(std::fmod(rise * 24, 1.0) * 60), 2, 10,
                                              QLatin1Char('0'))));
    QVERIFY(data->Timer1->isActive());
    QCOMPARE(data->Timer1->interval(), 120000);
    // Navy stands for a target above the horizon; the same labels turn maroon once the Moon has
    // set.
    QCOMPARE(Colour(form->ObjektLabel), kNavy);
    QCOMPARE(Colour(form->TrackElLabel), kNavy);
    QVERIFY(form->TrackAzLabel->text().startsWith(QStringLiteral("AZ = ")));
    QCOMPARE(form->Station.AzTarget, data->Track.Azimuth);
    QCOMPARE(form->Station.ElTarget, data->Track.Elevation);
    // Choosing a target does not enable the command by itself. The clock's tick does that, which
    // is why UtcTimerTimer() has to run before the trigger below.
    QVERIFY(!form->StartTracking->isEnabled());
    QCOMPARE(bus->Data(), std::uint8_t{0});  // showing the table does not point

    form->UtcTimerTimer();
    QVERIFY(form->StartTracking->isEnabled());
    QVERIFY(form->SpeedButton1->isEnabled());
    form->StartTracking->trigger();
    QCOMPARE(form->Status(), QStringLiteral("Status = tracking"));
    QVERIFY(form->Station.TrackingActive);
    // The antenna reads 0/0: right toward the azimuth, up toward the elevation.
    QCOMPARE(bus->Data(), std::uint8_t{1 + 8});

    TimerTick();  // with tracking on and the Moon up, the timer points at once
    QCOMPARE(bus->Data(), std::uint8_t{1 + 8 + 16 + 32});
    QCOMPARE(Rows(), 2);
    bool isNumber = false;
    Row(0)->text(6).trimmed().toDouble(&isNumber);
    QVERIFY2(isNumber, qPrintable(Row(0)->text(6)));
    // The first row has moved down one place and keeps its stars; its shift is not filled in
    // afterwards.
    QCOMPARE(Row(1)->text(6), QStringLiteral("******"));
    form->UtcTimerTimer();
    QVERIFY(!form->StartTracking->isEnabled());
    QVERIFY(form->Stoptracking->isEnabled());
    QVERIFY(form->SpeedButton2->isEnabled());

    // The Moon sets: the table goes on, the labels turn maroon, the pointing step
    // switches every line off.
    const std::uint8_t before = bus->Data();
    // With a word of 0 the two checks below could not tell a port left alone from one switched
    // off.
    QVERIFY(before != 0);
    // The clock jumps straight to the Moon's set, so the slot is called directly; TimerTick()
    // would add another two minutes.
    SetUtc(FindMoon(rise, -5, false));
    data->Timer1Timer();
    QCOMPARE(Rows(), 3);
    QVERIFY(form->Station.ElTarget <= -5);
    QCOMPARE(Colour(form->TrackAzLabel), kMaroon);
    QCOMPARE(bus->Data(), before);  // the timer itself does not point
    // The pointing step is what reads the negative elevation, writes 0 and sets the status. Its
    // timer is then stopped so that it cannot fire on its own.
    form->TimerTTimer();
    form->TimerT->stop();
    QCOMPARE(bus->Data(), std::uint8_t{0});
    QCOMPARE(form->Status(), QStringLiteral("Status = Elevation < 0\u00B0"));
  }

  // The cases run one after the other on the same form, so a single row after each command also
  // shows that a new target empties the table.
  void rowCellsPerTargetAndTheTwentyRowLimit() {
    struct Case {
      QAction* TMainForm::*command;
      QString caption, shift, attenuation, distance;
    };
    const Case cases[] = {
        {&TMainForm::Sun, QStringLiteral(" Sun tracking data:"), QStringLiteral("******"),
         QStringLiteral("******"), QStringLiteral("149600055")},
        {&TMainForm::Cassiopeia, QStringLiteral(" Cassiopeia tracking data:"),
         QStringLiteral("******"), QStringLiteral("******"), QStringLiteral("******")},
        {&TMainForm::Cygnus, QStringLiteral(" Cygnus tracking data:"), QStringLiteral("******"),
         QStringLiteral("******"), QStringLiteral("******")},
    };
    for (const Case& c : cases) {
      (form.get()->*c.command)->trigger();
      QCOMPARE(data->windowTitle(), c.caption);
      QCOMPARE(Rows(), 1);
      QCOMPARE(Row(0)->text(6), c.shift);
      QCOMPARE(Row(0)->text(7), c.attenuation);
      QCOMPARE(Row(0)->text(8), c.distance);
      // Ten characters is the widest a cell may be; the date cell's choice of format keeps to the
      // same limit.
      for (int col = 0; col < 9; ++col) QVERIFY(Row(0)->text(col).size() <= 10);
    }
    // With the row from the command itself this makes 26 computed rows, of which the table keeps
    // 20.
    for (int i = 0; i < 25; ++i) TimerTick();
    QCOMPARE(Rows(), 20);
    // Newest on top: the top row is the last computed one.
    const double utc = clock->LocalNow() + kUtcOffset;
    TrackResult r;
    // Cygnus was the last case of the loop, so it is the target of these rows. The clock has not
    // moved since the last tick, so this is the top row's own instant.
    RadioSourcePosition(form->Station.CygnusRa, form->Station.CygnusDec, utc, form->Station.QthLongitude,
                   form->Station.QthLatitude, r);
    // The azimuth cell shows two decimals, so the computed value is rounded the same way before
    // the comparison.
    QCOMPARE(Row(0)->text(2).trimmed().toDouble(), std::round(r.Azimuth * 100) / 100);
  }

  void checkMarksFollowTheCommands() {
    // Fixpoint, then a Moon band: both stay marked; then Sun clears both.
    form->Fixpoint->trigger();
    QVERIFY(fix->isVisible());
    QVERIFY(form->Fixpoint->isChecked());
    QCOMPARE(form->Station.TargetKind, TargetKind::Fixpoint);
    form->On144->trigger();
    QVERIFY(form->Fixpoint->isChecked() && form->On144->isChecked());
    form->On432->trigger();
    QVERIFY(!form->On144->isChecked() && form->On432->isChecked());
    form->Sun->trigger();
    QVERIFY(form->Sun->isChecked());
    QVERIFY(!form->Fixpoint->isChecked() && !form->On432->isChecked());

    // Stop Calc.: "Sun" keeps its mark, the labels go back to their placeholders.
    form->StopCalc->trigger();
    QVERIFY(form->Sun->isChecked());
    QVERIFY(!data->Timer1->isActive());
    // Stop Calc. leaves the window open, while parking, further down, hides it.
    QVERIFY(data->isVisible());
    QCOMPARE(form->Station.TargetKind, TargetKind::None);
    QCOMPARE(form->ObjektLabel->text(), QStringLiteral("Object = ******"));
    QCOMPARE(form->TrackAzLabel->text(), QStringLiteral("AZ = ***.*\u00B0"));

    // Parking while the Sun is chosen: the Sun keeps its mark, the table stops.
    form->Sun->trigger();
    form->Cygnus->trigger();
    form->Sun->trigger();
    // The table has to be running here, or the stopped timer after parking would show nothing.
    QVERIFY(data->Timer1->isActive());
    form->ParkAntennaClick();
    QVERIFY(form->Sun->isChecked());
    QVERIFY(!data->Timer1->isActive());
    QVERIFY(!data->isVisible());
    QCOMPARE(form->ObjektLabel->text(), QStringLiteral("Object = ParkPosition"));

    // The tool buttons act as "On 1296" and "Sun".
    form->SpeedButton4->click();
    QVERIFY(form->On1296->isChecked());
    QVERIFY(!form->Sun->isChecked());
    form->SpeedButton5->click();
    QVERIFY(form->Sun->isChecked());
    QVERIFY(!form->On1296->isChecked());
  }

  void stopCalcWithTrackingOnHoldsTheLastTarget() {
    // Start Tracking refuses a target below the horizon, so the Sun has to be up for tracking to
    // come on.
    SetUtc(46000.5);  // noon, the Sun is up
    form->Sun->trigger();
    form->UtcTimerTimer();
    form->StartTrackingClick();
    // Copied before the stop, to show that the station's targets stay while the labels go back to
    // their placeholders.
    const double az = form->Station.AzTarget, el = form->Station.ElTarget;
    form->SetStatus(QStringLiteral("Status = tracking"));
    form->StopCalcClick();
    QVERIFY(form->Station.TrackingActive);
    QCOMPARE(form->Station.AzTarget, az);
    QCOMPARE(form->Station.ElTarget, el);
    QCOMPARE(form->Status(), QStringLiteral("Status = tracking"));
    QCOMPARE(form->TrackAzLabel->text(), QStringLiteral("AZ = ***.*\u00B0"));
    QCOMPARE(form->TrackElLabel->text(), QStringLiteral("EL = ***.*\u00B0"));
    // The clock leaves the tracking commands as they were.
    const bool start = form->StartTracking->isEnabled(), stop = form->Stoptracking->isEnabled();
    // With a target chosen this tick sets the enabling of the tracking commands; with none it has
    // to leave both as they are.
    form->UtcTimerTimer();
    QCOMPARE(form->StartTracking->isEnabled(), start);
    QCOMPARE(form->Stoptracking->isEnabled(), stop);
  }

  void choosingTheCurrentTargetAgainStartsAfresh() {
    form->Sun->trigger();
    TimerTick();
    TimerTick();
    // One row from the command and two from the ticks.
    QCOMPARE(Rows(), 3);
    form->Sun->trigger();
    // A plain checkable QAction flips its mark at each trigger, so choosing the Sun a second time
    // could have cleared it.
    QVERIFY(form->Sun->isChecked());
    QCOMPARE(Rows(), 1);
  }

  void startTrackingRules() {
    struct Case {
      const char* name;
      double elTarget;
      bool tracking;
      QString status;
    };
    // The horizon itself counts as up: 0.0 starts tracking and -0.1 does not. The refused case
    // comes last because the checks after the loop look at what it leaves behind.
    const Case cases[] = {
        {"exactly on the horizon", 0.0, true, QStringLiteral("Status = tracking")},
        {"just below", -0.1, false, QStringLiteral("Status = not tracking")},
    };
    for (const Case& c : cases) {
      form->Station.AzTarget = 10;
      form->Station.ElTarget = c.elTarget;
      // The start command goes by this label: a number means that a target is shown, the
      // placeholder that there is none.
      form->TrackAzLabel->setText(QStringLiteral("AZ = 10.0\u00B0"));
      // Clears the tracking state of the case before, which would otherwise hide a refusal.
      form->StopTrackingClick();
      form->StartTrackingClick();
      QVERIFY2(form->Station.TrackingActive == c.tracking, c.name);
      QCOMPARE(form->Status(), c.status);
    }
    // The refused start renames the command for good.
    QCOMPARE(form->StartTracking->text(), QStringLiteral("StartTracking"));
    QCOMPARE(bus->Data(), std::uint8_t{0});

    // On target: drive word 0 and tracking.
    form->Station.AzActual = form->Station.AzTarget = 30;
    form->Station.ElActual = form->Station.ElTarget = 20;
    form->StartTrackingClick();
    QCOMPARE(form->Status(), QStringLiteral("Status = tracking"));
    QCOMPARE(bus->Data(), std::uint8_t{0});

    // Without a target shown: tracking is set, nothing is written or said.
    form->StopTrackingClick();
    form->TrackAzLabel->setText(QStringLiteral("AZ = ***.*\u00B0"));
    form->SetStatus(QStringLiteral("x"));
    // The target azimuth is still 30, so the antenna is now off target. A start that pointed would
    // write a non-zero word, and the 0 below therefore shows that nothing was written.
    form->Station.AzActual = 0;
    form->StartTrackingClick();
    QVERIFY(form->Station.TrackingActive);
    QCOMPARE(form->Status(), QStringLiteral("x"));
    QCOMPARE(bus->Data(), std::uint8_t{0});
  }

  void intervalTakesEffectWhenTheTableStartsAgain() {
    form->N30Sec->trigger();
    QVERIFY(form->N30Sec->isChecked());
    form->Sun->trigger();
    QCOMPARE(data->Timer1->interval(), 30000);
    form->N5Min->trigger();
    QVERIFY(form->N5Min->isChecked() && !form->N30Sec->isChecked());
    QCOMPARE(form->Station.TrackInterval, std::uint16_t{300});
    // The running timer keeps the period it was started with; the new interval of 300 seconds is
    // read when a target is chosen again.
    QCOMPARE(data->Timer1->interval(), 30000);
    form->Sun->trigger();
    QCOMPARE(data->Timer1->interval(), 300000);
    // An interval of 0, which only the settings file can give, recalculates once a second.
    form->Station.TrackInterval = 0;
    form->Sun->trigger();
    // A QTimer with an interval of 0 would fire on each pass of the event loop, hence the floor of
    // one second.
    QCOMPARE(data->Timer1->interval(), 1000);
  }

  void moonShiftRestsOnTheRealTimeBetweenRows() {
    SetUtc(FindMoon(46000.0, 10, true));
    form->N30Sec->trigger();
    form->On10368->trigger();
    // The setting now says 300 seconds while rows still come 30 seconds apart. A shift worked out
    // from the setting would divide the change of distance by ten times the real time.
    form->N5Min->trigger();  // the running table keeps its 30-second period
    // Has to be read before the tick, which replaces it with the new row's distance.
    const double centre = data->Track.MoonCentreDistance;
    TimerTick();
    TrackResult expected;
    // Half a minute is the real 30-second gap, and the distance is that of the row before.
    MoonEphemeris(10368, clock->LocalNow() + kUtcOffset, 0.5, form->Station.QthLongitude,
                    form->Station.QthLatitude, centre, expected);
    QCOMPARE(data->Track.Shift, expected.Shift);
    QCOMPARE(Row(0)->text(6).trimmed().toDouble(), std::round(expected.Shift * 1000) / 1000);
  }

  // The window and the ephemeris tool compute their rows in one place: for the same
  // station and instants their cells agree, the Moon's Doppler shift included.
  void windowRowsEqualTheEphemerisToolsRows_data() {
    QTest::addColumn<QString>("target");
    QTest::newRow("Moon on 10368") << QStringLiteral("moon");
    QTest::newRow("Sun") << QStringLiteral("sun");
    QTest::newRow("Cygnus") << QStringLiteral("cygnus");
  }
  // init() and cleanup() run around each data row, so each target starts with an empty table.
  void windowRowsEqualTheEphemerisToolsRows() {
    QFETCH(QString, target);
    // A start on a whole minute has no fraction of a second to lose on its way through the text
    // argument.
    const double start = std::floor(FindMoon(46000.0, 10, true) * 1440.0) / 1440.0;  // whole minute
    SetUtc(start);
    form->N30Sec->trigger();
    if (target == QLatin1String("moon")) form->On10368->trigger();
    if (target == QLatin1String("sun")) form->Sun->trigger();
    if (target == QLatin1String("cygnus")) form->Cygnus->trigger();
    // Three ticks after the first row give four rows 30 seconds apart, the same as a step of 30
    // and a count of 4.
    for (int i = 0; i < 3; ++i) TimerTick();

    std::vector<std::string> args = {"--target", target.toStdString(), "--start",
                                     IsoUtcText(start), "--step", "30", "--count", "4"};
    if (target == QLatin1String("moon")) args.insert(args.end(), {"--band", "10368"});
    const auto st = form->Station;
    // Seventeen significant digits bring a double back unchanged from its text, so both sides
    // compute for exactly the same place.
    args.insert(args.end(), {"--lat", FormatGeneral(st.QthLatitude, 17), "--lon",
                             FormatGeneral(st.QthLongitude, 17)});
    const EphemParse parsed = ParseEphemArgs(args, *clock);
    QVERIFY2(parsed.Options.has_value(), parsed.Error.c_str());
    std::ostringstream out;
    WriteEphemeris(*parsed.Options, out);
    const QStringList lines = QString::fromStdString(out.str()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5);  // the header and four rows, oldest first
    for (int row = 0; row < 4; ++row) {
      // The blanks that pad the columns vanish here, so a line splits into its nine cells.
      const QStringList cells = lines[row + 1].split(QLatin1Char(' '), Qt::SkipEmptyParts);
      QCOMPARE(cells.size(), 9);
      // The first two columns are left out; the comparison begins with the azimuth in column 2.
      for (int col = 2; col < 9; ++col) {
        QCOMPARE(Row(3 - row)->text(col).trimmed(), cells[col]);
      }
    }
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
    // The .75 is 18:00 and does not show in the cell. In the C locale "16 Dec 2026" has 11
    // characters, one over the cell's limit, so the ISO date with 10 takes its place.
    QCOMPARE(ui::UtcDateCellText(46372.75, locale), cell);
  }

  void noTargetMarkedAddsNoRow() {
    form->Sun->trigger();
    // A value that a recalculation would overwrite, so finding it again shows that the target was
    // left alone.
    form->Station.AzTarget = 12;
    // The timer finds its target by the check marks; without one it adds no row and sets no
    // target.
    form->Sun->setChecked(false);
    data->Timer1Timer();
    QCOMPARE(Rows(), 1);
    QCOMPARE(form->Station.AzTarget, 12.0);
  }

  void otherTargetStopsTheSatelliteLink() {
    // Started by hand in place of a live link; choosing a Moon band has to stop it.
    form->WinOrbitTimer->start();
    form->On144->trigger();
    QVERIFY(!form->WinOrbitTimer->isActive());
    QCOMPARE(form->Status(), QStringLiteral("WinOrbit not connected!"));
  }

  void fixedPointExamples() {
    form->Station.QthLatitude = 46.7292;
    form->Station.QthLongitude = -11.625;
    struct Case {
      const char* longitude;
      const char* latitude;
      QString az, el;
      QColor colour;
    };
    // The elevation is 90 degrees less the arc between station and point. Vienna is about 3.53
    // degrees away, which gives 86.47; the second point is 125.65 degrees away, which gives
    // -35.65, below the horizon and so maroon.
    const Case cases[] = {
        {"-16.37", "48.2", QStringLiteral("AZ = 63.63\u00B0"), QStringLiteral("EL = 86.47\u00B0"), kNavy},
        {"100", "-30", QStringLiteral("AZ = 262.20\u00B0"), QStringLiteral("EL = -35.65\u00B0"), kMaroon},
    };
    for (const Case& c : cases) {
      form->Fixpoint->trigger();
      QVERIFY(fix->isVisible());
      QCOMPARE(fix->frameGeometry(), QRect(259, 177, 158, 130));
      fix->Edit1->setText(QStringLiteral("Vienna"));
      fix->Edit2->setText(QString::fromLatin1(c.longitude));
      // The handler is called directly, as no key event is sent to the field.
      fix->Edit2KeyPress();
      fix->Edit3->setText(QString::fromLatin1(c.latitude));
      fix->Edit3KeyPress();
      fix->BitBtn1->click();
      QVERIFY(!fix->isVisible());
      QCOMPARE(form->ObjektLabel->text(), QStringLiteral("Object = Vienna"));
      QCOMPARE(form->TrackAzLabel->text(), c.az);
      QCOMPARE(form->TrackElLabel->text(), c.el);
      QCOMPARE(Colour(form->ObjektLabel), c.colour);
      // The label is rounded to two decimals, while the station gets the window's result as
      // computed.
      QCOMPARE(form->Station.AzTarget, fix->ResultAzimuth);
    }
    QVERIFY(warnings.empty());
  }

  void fixedPointFieldChecks() {
    struct Case {
      bool longitude;
      const char* text;
      bool accepted;
    };
    // The limits themselves are accepted: -180 to 360 for the longitude and -90 to 90 for the
    // latitude. A decimal comma and an empty field are refused like a number out of range.
    const Case cases[] = {
        {true, "360", true},    {true, "-180", true},   {true, "360.01", false},
        {true, "-180.5", false}, {true, "8,5", false},   {true, "", false},
        {false, "90", true},    {false, "-90", true},   {false, "90.001", false},
    };
    form->Fixpoint->trigger();
    for (const Case& c : cases) {
      // The hook appends, so without this a later case would also see the messages of the earlier
      // ones.
      warnings.clear();
      QLineEdit* field = c.longitude ? fix->Edit2 : fix->Edit3;
      field->setText(QString::fromLatin1(c.text));
      const bool taken = c.longitude ? fix->Edit2Exit() : fix->Edit3Exit();
      QVERIFY2(taken == c.accepted, c.text);
      // The flag has to follow each check in both directions, since Go relies on it: a refusal
      // after an accepted value takes the acceptance back.
      QCOMPARE(c.longitude ? fix->LongitudeAccepted : fix->LatitudeAccepted, c.accepted);
      if (c.accepted) {
        QVERIFY(warnings.empty());
        QCOMPARE(field->text(), QString::fromLatin1(c.text));
      } else {
        QCOMPARE(warnings, std::vector<QString>{QStringLiteral("InputError!")});
        QVERIFY(field->text().isEmpty());
      }
    }
  }

  void fixedPointNameAndGoAfterARejection() {
    form->Fixpoint->trigger();
    fix->Edit1->setText(QStringLiteral("ABCDEFGHIJK"));
    // The name field holds ten characters; the eleventh is cut off.
    QCOMPARE(fix->Edit1->text(), QStringLiteral("ABCDEFGHIJ"));
    fix->Edit1->clear();
    fix->Edit1KeyPress();
    // A name left empty is replaced by this default, which later appears in the object label.
    QCOMPARE(fix->Edit1->text(), QStringLiteral("FixPoint"));

    fix->Edit2->setText(QStringLiteral("10"));
    QVERIFY(fix->Edit2Exit());
    fix->Edit3->setText(QStringLiteral("95"));
    QVERIFY(!fix->Edit3Exit());
    QCOMPARE(fix->Edit2->text(), QStringLiteral("10"));  // only the rejected field is emptied
    // A marker value: it has to survive the refused Go and be gone after the accepted one.
    form->Station.AzTarget = 1;
    fix->BitBtnClick();  // the latitude is not accepted: nothing happens
    QVERIFY(fix->isVisible());
    QCOMPARE(form->Station.AzTarget, 1.0);
    fix->Edit3->setText(QStringLiteral("45"));
    QVERIFY(fix->Edit3Exit());
    fix->BitBtnClick();
    QVERIFY(!fix->isVisible());
    QCOMPARE(form->ObjektLabel->text(), QStringLiteral("Object = FixPoint"));
    QVERIFY(form->Station.AzTarget != 1.0);
  }

  // Choosing Fixpoint stops the Moon table at once, but labels and target change only when Go
  // accepts a point, so until then the station keeps the Moon's last position.
  void fixpointAfterTheMoonKeepsTheMoonsTargetUntilGo() {
    SetUtc(FindMoon(46000.0, 10, true));
    form->On1296->trigger();
    const QString az = form->TrackAzLabel->text();
    const double azTarget = form->Station.AzTarget;
    form->Fixpoint->trigger();
    QVERIFY(!data->Timer1->isActive());
    QCOMPARE(form->TrackAzLabel->text(), az);
    QCOMPARE(form->Station.AzTarget, azTarget);
    QCOMPARE(form->ObjektLabel->text(), QStringLiteral("Object = Moon"));
  }
};

// Creates the application object and runs the slots in the order of their declaration. The class
// has Q_OBJECT and is declared in a .cpp file, so the moc output has to be included below it.
QTEST_MAIN(TrackingTest)
#include "TrackingTest.moc"
