// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared pieces of the window tests. They run in a temporary working folder, so that
// the settings file the station reads and writes is never the user's, and build the
// window program as its start does: a station core on a test port and a manual clock,
// with timers that run only when the test fires them, and every window over it. The
// windows' controls are private: the tests find them as a user does, by their names
// and by the menu texts.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GuardsOff.h"
#include "RecordingBus.h"
#include "app/Dialogs.h"
#include "app/Windows.h"
#include "astro/Ephemeris.h"
#include "common/Clock.h"
#include "common/NumberText.h"
#include "port/PortFactory.h"
#include "port/SimulatedRotator.h"
#include "settings/Settings.h"
#include "station/StationAssembly.h"
#include "station/StationCore.h"

namespace zabs::test {

class TempWorkingDir {
 public:
  TempWorkingDir() : previous_(QDir::currentPath()) {
    QVERIFY(dir_.isValid());
    QVERIFY(QDir::setCurrent(dir_.path()));
  }
  ~TempWorkingDir() { QDir::setCurrent(previous_); }
  QString path() const { return dir_.path(); }
  QString file(const QString& name) const { return dir_.filePath(name); }
  // The settings file of this folder.
  QString settings() const { return file(QString::fromLatin1(kSettingsFileName)); }

 private:
  QString previous_;
  QTemporaryDir dir_;
};

// A port that keeps the last byte written to each register and logs every access;
// its status register reads the lines of a test word (azimuth in the groups of
// control values 2, 1, 0, elevation in 7, 6).
using TestBus = RecordingBus;

// Writes `text` as the settings file of the working folder (before the station
// starts, which reads it).
inline bool WriteSettingsFile(const QByteArray& text) {
  QFile ini(QString::fromLatin1(kSettingsFileName));
  if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return ini.write(text) == text.size();
}

// A settings file whose station section holds the given keys (the others take their
// defaults).
inline QByteArray StationSettings(const std::vector<std::pair<std::string, std::string>>& keys) {
  QByteArray text = QByteArray("[") + kStationSection + "]\n";
  for (const auto& [key, value] : keys) text += QByteArray::fromStdString(key + "=" + value + "\n");
  return text;
}

// The simulated rotator's backend, as the "simulator" driver of the settings file
// gives it, on LPT1.
inline PortBackend SimulatorBackend(Clock& clock) {
  PortInterfaceSettings simulator;
  simulator.Driver = "simulator";
  return CreatePortBackend(simulator, 1, clock);
}

struct StationOptions {
  // The satellite tracker conversation; empty gives the platform's own.
  std::function<std::unique_ptr<TrackerConversation>()> MakeConversation;
  // The main window's setup; the fixture switches the idle poll off unless IdlePoll
  // is set here.
  MainWindowSetup Window;
  bool IdlePoll = false;
  // The simulated rotator whose encoders follow the station's settings.
  SimulatedRotator* Follower = nullptr;
  // Timers of the test's own (the real ones on the event loop); the fixture's manual
  // timers otherwise.
  TimerService* Timers = nullptr;
  // The motion guards off (unless the settings file has a [Motion] section): the
  // window tests show the plain pointing rules on a port whose encoders stand still.
  bool GuardsOff = true;
};

// The window program as its start builds it: the station assembled on `bus` and
// `clock` with the settings file of the working folder, every window over it
// (CreateWindows), then the core's start, which reads the settings.
class StationFixture {
 public:
  StationFixture(PortBus& bus, Clock& clock, StationOptions options = {})
      : guardsOff_(options.GuardsOff ? (SwitchGuardsOff(kSettingsFileName), true) : false),
        clock_(clock),
        station_(std::make_unique<StationAssembly>(
            bus, options.Follower, SettingsFilePath(QDir::currentPath().toStdString()), clock,
            options.Timers ? *options.Timers : timers, Options(options))),
        core(station_->Core()) {
    MainWindowSetup setup = options.Window;
    setup.IdlePoll = options.IdlePoll;
    main = CreateWindows(core, setup);
    core.Start();
  }
  ~StationFixture() {
    main.reset();  // the windows go before the core they listen to
  }
  StationFixture(const StationFixture&) = delete;
  StationFixture& operator=(const StationFixture&) = delete;

  // Fires `timer` by hand, as the event loop does when it is due. The manual timers'
  // time line follows the clock, so that what the core starts then is due one
  // interval after the clock's present.
  void Fire(StationTimer timer) {
    KeepTimersInStep();
    timers.Fired(timer);
    core.OnTimer(timer);
  }
  void KeepTimersInStep() { timers.SetNowMicros(std::max(timers.NowMicros(), clock_.SteadyMicros())); }
  // The status bar's clock: once a second.
  void ClockTick() { Fire(StationTimer::Clock); }
  // The next row of the tracking table, one interval later.
  void NextTableRow() {
    clock_.SleepMs(timers.IntervalMs(StationTimer::TrackingTable));
    Fire(StationTimer::TrackingTable);
  }
  // One poll period: the tick (35 ms of waits on the clock) and the 200 ms pause.
  void PollPeriod() {
    KeepTimersInStep();
    core.RunPollTick();
    clock_.SleepMs(200);
  }

  ManualTimerService timers;

 private:
  static AssemblyOptions Options(const StationOptions& options) {
    AssemblyOptions assembly;
    assembly.WritesSettings = true;
    // The poll tick waits on the manual clock: a tick runs to its end at once.
    assembly.Waits = PollWaits::Clock;
    assembly.MakeConversation = options.MakeConversation;
    return assembly;
  }

  bool guardsOff_;  // set first: the settings file has its [Motion] before the core reads it
  Clock& clock_;
  // The station on the test's bus; the simulated rotator, if any, follows it.
  std::unique_ptr<StationAssembly> station_;

 public:
  StationCore& core;
  std::unique_ptr<MainWindow> main;
};

// --- finding what the user sees ---

// The child of `root` named `name`. A window without it is a fault of the window:
// the test program stops with its name.
template <typename T = QWidget>
T* Find(const QObject* root, const char* name) {
  T* found = root->findChild<T*>(QString::fromLatin1(name));
  if (found == nullptr) {
    qFatal("no %s named \"%s\" in %s", T::staticMetaObject.className(), name, qPrintable(root->objectName()));
  }
  return found;
}

// The child of `root` of type T whose text() is `text` (labels, buttons).
template <typename T>
T* FindByText(const QObject* root, const QString& text) {
  for (T* w : root->findChildren<T*>()) {
    if (w->text() == text) return w;
  }
  qFatal("no %s with the text \"%s\" in %s", T::staticMetaObject.className(), qPrintable(text),
         qPrintable(root->objectName()));
  return nullptr;
}

// The command at `path` of the window's menu bar, by the texts the user reads:
// Action(window, {"Track", "Moon", "On 1296"}).
inline QAction* Action(const QMainWindow& window, const QStringList& path) {
  QList<QAction*> actions = window.menuBar()->actions();
  QAction* found = nullptr;
  for (const QString& text : path) {
    found = nullptr;
    for (QAction* a : actions) {
      if (!a->isSeparator() && a->text() == text) {
        found = a;
        break;
      }
    }
    if (found == nullptr) qFatal("no menu command \"%s\"", qPrintable(path.join(QStringLiteral(" > "))));
    actions = found->menu() ? found->menu()->actions() : QList<QAction*>{};
  }
  return found;
}
inline QMenu* Menu(const QMainWindow& window, const QStringList& path) {
  return Action(window, path)->menu();
}

// The user opens a menu of the menu bar (the Config menu refreshes the table's copy
// of the settings when it opens).
inline void OpenMenu(const QMainWindow& window, const QString& text) {
  emit Menu(window, {text})->aboutToShow();
}

// --- what the windows show ---

// A label's text as the source writes it in UTF-8 ("AZ = 180.0\u00B0").
inline QString Utf8(const char* text) { return QString::fromUtf8(text); }
// A whole number for a message or an expectation, through the program's number texts.
inline QString IntText(std::int64_t value) { return QString::fromStdString(IntegerText(value)); }

inline const QColor kNavy(0, 0, 128);
inline const QColor kMaroon(128, 0, 0);
inline QColor TextColour(const QWidget* w) { return w->palette().color(QPalette::WindowText); }
inline bool IsBold(const QWidget* w) { return w->font().bold(); }
inline QString Text(const QObject* root, const char* labelName) {
  return Find<QLabel>(root, labelName)->text();
}
inline QString Status(const QObject* main) { return Text(main, "StatusPanel"); }

// The message boxes of the program, answered at once and recorded while this lives.
class MessageRecorder {
 public:
  struct Message {
    ui::MessageKind kind;
    QString text;
  };
  MessageRecorder() {
    ui::SetMessageBoxHook([this](ui::MessageKind kind, const QString& text) {
      messages.push_back({kind, text});
    });
  }
  ~MessageRecorder() { ui::SetMessageBoxHook({}); }
  MessageRecorder(const MessageRecorder&) = delete;
  MessageRecorder& operator=(const MessageRecorder&) = delete;

  QStringList Texts(ui::MessageKind kind) const {
    QStringList texts;
    for (const Message& m : messages) {
      if (m.kind == kind) texts << m.text;
    }
    return texts;
  }
  QStringList Warnings() const { return Texts(ui::MessageKind::Warning); }
  QStringList Errors() const { return Texts(ui::MessageKind::Error); }

  std::vector<Message> messages;
};

// Counts the complete writes of the settings file.
class SaveCounter : public StationListener {
 public:
  explicit SaveCounter(StationCore& core) : core_(core) { core_.AddListener(this); }
  ~SaveCounter() override { core_.RemoveListener(this); }
  void SettingsSaved() override { ++saves; }
  int saves = 0;

 private:
  StationCore& core_;
};

// The first UTC instant from `start` on, in steps of 10 minutes, at which the Moon
// stands above (or, with `above` false, at or below) the given elevation for the
// default station. The tests pick their moments with it instead of hard-coding
// ephemeris values.
inline double FindMoon(double start, double elevation, bool above) {
  TrackResult r;
  for (double t = start; t < start + 40; t += 10.0 / 1440.0) {
    MoonEphemeris(1296, t, 2, -11.625, 46.7292, 0, r);
    if (above ? r.Elevation > elevation : r.Elevation <= elevation) return t;
  }
  return start;
}

}  // namespace zabs::test
