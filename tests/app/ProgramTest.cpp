// The built program as a user starts it: in a folder holding its settings file, on
// Qt's offscreen platform, under the system language the table names, ended by a
// termination signal. Its shut-down writes the settings back; in any language the
// file must come out as it went in.

#include <QFile>
#include <QProcess>
#include <QtTest>
#include <csignal>

#include "TestSupport.h"

class ProgramTest : public QObject {
  Q_OBJECT

 private slots:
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
    program.start(QStringLiteral(ZABS_PROGRAM), {});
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
};

QTEST_MAIN(ProgramTest)
#include "ProgramTest.moc"
