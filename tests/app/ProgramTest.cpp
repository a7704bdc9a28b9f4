// SPDX-License-Identifier: GPL-3.0-or-later
// The built program as a user starts it: in a folder holding its settings file, on
// Qt's offscreen platform (or on an X server of its own), ended by a termination
// signal or by the loss of its display.

#include <QFile>
#include <QProcess>
#include <QtTest>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "TestSupport.h"

namespace {

// The program, started in `folder` on the offscreen platform (unless `env` says
// otherwise) and given time to come up.
bool StartProgram(QProcess& program, const QString& folder, QProcessEnvironment env = {}) {
  if (env.isEmpty()) env = QProcessEnvironment::systemEnvironment();
  if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")) && !env.contains(QStringLiteral("DISPLAY"))) {
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  }
  program.setWorkingDirectory(folder);
  program.setProcessEnvironment(env);
  // Never a real port, whatever stands in the settings file's place.
  program.start(QStringLiteral(ZABS_PROGRAM), {QStringLiteral("--driver"), QStringLiteral("simulator")});
  if (!program.waitForStarted(10000)) return false;
  return !program.waitForFinished(1500);  // still running: poll ticks, clock, idle poll
}

QByteArray Simulated() { return "[Interface]\nDriver=simulator\n"; }

}  // namespace

class ProgramTest : public QObject {
  Q_OBJECT

 private slots:
  // The command line is judged before the port is opened or a window shown: --help
  // needs no display, and a mistyped option ends the program instead of letting it
  // run on the real port.
  void commandLineIsJudgedBeforeAnythingStarts() {
    zabs::test::TempWorkingDir workDir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess help;
    help.setWorkingDirectory(workDir.path());
    help.setProcessEnvironment(env);
    help.start(QStringLiteral(ZABS_PROGRAM), {QStringLiteral("--help")});
    QVERIFY(help.waitForFinished(10000));
    QCOMPARE(help.exitStatus(), QProcess::NormalExit);
    QCOMPARE(help.exitCode(), 0);
    QVERIFY(help.readAllStandardOutput().startsWith(
        "Usage: zentavor-abs [--driver auto|ppdev|direct|simulator] [--help] [--version]\n"));

    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess mistyped;
    mistyped.setWorkingDirectory(workDir.path());
    mistyped.setProcessEnvironment(env);
    mistyped.start(QStringLiteral(ZABS_PROGRAM), {QStringLiteral("--drivr"), QStringLiteral("simulator")});
    QVERIFY(mistyped.waitForFinished(10000));
    QCOMPARE(mistyped.exitCode(), 2);
    QVERIFY(mistyped.readAllStandardError().contains(
        "zentavor-abs: unknown argument \"--drivr\" (see --help)\n"));
    QVERIFY(!QFile::exists(workDir.settings()));  // it never came as far as the shut-down's save
  }

  void settingsSurviveStartAndSigtermInAnyLanguage_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("C.UTF-8") << QStringLiteral("C.UTF-8");
    QTest::newRow("de_DE.UTF-8") << QStringLiteral("de_DE.UTF-8");
  }
  void settingsSurviveStartAndSigtermInAnyLanguage() {
    QFETCH(QString, language);
    zabs::test::TempWorkingDir workDir;
    // The documentation's example, on the simulated rotator: decimals in every
    // number form the file has, in the forms the program writes them.
    QFile example(QStringLiteral(ZABS_SOURCE_DIR "/docs/zentavor.ini"));
    QVERIFY(example.open(QIODevice::ReadOnly));
    QByteArray text = example.readAll();
    text.replace("Driver=auto", "Driver=simulator");
    const QString path = workDir.file(QStringLiteral("ZentavorABS.ini"));
    {
      QFile ini(path);
      QVERIFY(ini.open(QIODevice::WriteOnly));
      ini.write(text);
    }

    QProcess program;
    program.setWorkingDirectory(workDir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LANG"), language);
    env.insert(QStringLiteral("LC_ALL"), language);
    program.setProcessEnvironment(env);
    // Never a real port, whatever stands in the settings file's place.
    program.start(QStringLiteral(ZABS_PROGRAM), {QStringLiteral("--driver"), QStringLiteral("simulator")});
    QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
    // Running for a while: poll ticks, the clock, the idle poll.
    QVERIFY(!program.waitForFinished(1500));
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    QVERIFY2(program.waitForFinished(10000), "the program did not end after SIGTERM");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    QFile ini(path);
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QCOMPARE(ini.readAll(), text);
  }

  // Whatever stands in the settings file's place, SIGTERM ends the program within
  // a few seconds (never a box waiting for a user nobody sees), and the failed save
  // is said on standard error.
  void sigtermEndsTheProgramWhenTheSettingsCannotBeSaved_data() {
    QTest::addColumn<QString>("fixture");
    for (const char* f : {"write-protected file", "folder", "FIFO", "link loop", "dangling link"}) {
      QTest::newRow(f) << QString::fromLatin1(f);
    }
  }
  void sigtermEndsTheProgramWhenTheSettingsCannotBeSaved() {
    QFETCH(QString, fixture);
    zabs::test::TempWorkingDir workDir;
    const QByteArray path = QFile::encodeName(workDir.file(QStringLiteral("ZentavorABS.ini")));
    if (fixture == QLatin1String("write-protected file")) {
      QFile ini(QString::fromLocal8Bit(path));
      QVERIFY(ini.open(QIODevice::WriteOnly));
      ini.write(Simulated());
      ini.close();
      QVERIFY(::chmod(path.constData(), 0444) == 0);
    } else if (fixture == QLatin1String("folder")) {
      QVERIFY(::mkdir(path.constData(), 0755) == 0);
    } else if (fixture == QLatin1String("FIFO")) {
      QVERIFY(::mkfifo(path.constData(), 0644) == 0);
    } else if (fixture == QLatin1String("link loop")) {
      QVERIFY(::symlink("ZentavorABS.ini", path.constData()) == 0);
    } else {
      QVERIFY(::symlink("missing/ZentavorABS.ini", path.constData()) == 0);
    }
    QProcess program;
    QVERIFY2(StartProgram(program, workDir.path()), "the program did not start or ended at once");
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    QVERIFY2(program.waitForFinished(5000), "the program did not end within 5 s of SIGTERM");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    const QByteArray err = program.readAllStandardError();
    QVERIFY2(err.contains("Unable to write to " + path), err.constData());
  }

  // The display going away (the X server ends): the toolkit ends the program with
  // exit(), past the shut-down; the settings are saved all the same.
  void theSettingsAreSavedWhenTheDisplayGoesAway() {
    zabs::test::TempWorkingDir workDir;
    const QString path = workDir.file(QStringLiteral("ZentavorABS.ini"));
    {
      QFile ini(path);
      QVERIFY(ini.open(QIODevice::WriteOnly));
      ini.write(Simulated());  // no station section: a save adds it
    }
    QProcess xserver;
    xserver.start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                   QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                   QStringLiteral("800x600x24")});
    QVERIFY2(xserver.waitForStarted(10000), "Xvfb (package xvfb) could not be started");
    QVERIFY(QTest::qWaitFor([&] { return xserver.canReadLine(); }, 10000));
    const QString display = QStringLiteral(":") + QString::fromLatin1(xserver.readLine().trimmed());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("DISPLAY"), display);
    QProcess program;
    QVERIFY2(StartProgram(program, workDir.path(), env), program.readAllStandardError().constData());
    xserver.terminate();
    QVERIFY(xserver.waitForFinished(10000));
    QVERIFY2(program.waitForFinished(10000), "the program did not end when its display went away");
    QFile ini(path);
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    QVERIFY2(text.startsWith(Simulated()) && text.contains("\n[Zentavor ABS]\n") &&
                 text.contains("\nAZ-Offset=0.00\n"),
             text.constData());
  }
};

QTEST_MAIN(ProgramTest)
#include "ProgramTest.moc"
