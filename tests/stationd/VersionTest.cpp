// SPDX-License-Identifier: GPL-3.0-or-later
// Every program of the package answers --version: exit 0, its name and version on
// standard output, without a display (the window program too).

#include <QProcess>
#include <QtTest/QtTest>

class VersionTest : public QObject {
  Q_OBJECT

 private slots:
  void everyProgramTellsItsVersion_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("name");
    QTest::newRow("window program") << QStringLiteral(ZABS_PROGRAM) << QStringLiteral("zentavor-abs");
    QTest::newRow("headless station") << QStringLiteral(ZABS_STATIOND) << QStringLiteral("zentavor-stationd");
    QTest::newRow("ephemeris tool") << QStringLiteral(ZABS_EPHEM_PROGRAM) << QStringLiteral("zentavor-ephem");
  }
  void everyProgramTellsItsVersion() {
    QFETCH(QString, program);
    QFETCH(QString, name);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* display : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
      env.remove(QLatin1String(display));
    p.setProcessEnvironment(env);
    // Beside other words too: the version is answered first, never a port opened.
    p.start(program, {QStringLiteral("--version"), QStringLiteral("--driver"), QStringLiteral("direct")});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), name + QStringLiteral(" (Zentavor ABS) " ZABS_VERSION));
    QVERIFY(lines.value(1).startsWith(QStringLiteral("Licence GPL-3.0-or-later")));
    QCOMPARE(p.readAllStandardError(), QByteArray());
  }
};

QTEST_GUILESS_MAIN(VersionTest)
#include "VersionTest.moc"
