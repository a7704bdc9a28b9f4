// SPDX-License-Identifier: GPL-3.0-or-later
// The clock panels of the status bar under a locale whose short date format is
// day.month.year and whose long time format is hours:minutes:seconds with a zone
// field: the panels show UTC in those formats, with no zone name beside the time.

#include <QtTest>
#include <cstdlib>

#include "TestSupport.h"

using namespace zabs;

class ClockPanelTest : public QObject {
  Q_OBJECT

 private slots:
  void panelsShowUtcInTheSystemFormats() {
    test::TempWorkingDir workDir;
    test::TestBus bus;
    struct Case {
      double local;      // local date-time, days since 1899-12-30
      double utcOffset;  // UTC minus local time, days
      QString date, time;
    };
    // 2025-12-14 is day 46005.
    const Case cases[] = {
        {46005.0 + (16 * 3600 + 4 * 60 + 5) / 86400.0, -1.0 / 24, QStringLiteral("14.12.2025"),
         QStringLiteral("UTC = 15:04:05")},
        {46005.0 + (20 * 3600 + 34 * 60 + 5) / 86400.0, -5.5 / 24, QStringLiteral("14.12.2025"),
         QStringLiteral("UTC = 15:04:05")},
        // West of Greenwich late in the evening: UTC is already the next day.
        {46005.0 + (23 * 3600) / 86400.0, 5.0 / 24, QStringLiteral("15.12.2025"),
         QStringLiteral("UTC = 04:00:00")},
    };
    for (const Case& c : cases) {
      ManualClock clock(c.local, c.utcOffset);
      test::StationFixture station(bus, clock);
      station.ClockTick();
      QCOMPARE(test::Text(station.main.get(), "DatePanel"), c.date);
      QCOMPARE(test::Text(station.main.get(), "TimePanel"), c.time);
    }
  }
};

int main(int argc, char** argv) {
  // The system locale is read once, from the environment, when first asked.
  setenv("LC_ALL", "nb_NO.UTF-8", 1);
  QApplication app(argc, argv);
  ClockPanelTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "ClockPanelTest.moc"
