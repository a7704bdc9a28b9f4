// The window program: the safety nets, the application, the port backend, the
// station core, the windows, the message loop.

#include <QDir>

#include "app/Application.h"
#include "app/Windows.h"
#include "port/PortFactory.h"
#include "port/SimulatedRotator.h"
#include "settings/Settings.h"
#include "settings/SimulatorSection.h"
#include "settings/StartSettings.h"
#include "station/StationCore.h"
#include "stationqt/QtTimerService.h"
#include "stationqt/SafetyNets.h"

int main(int argc, char** argv) {
  // Before anything else: no signal may find its default action in place.
  zabs::InstallSafetyNets();
  zabs::ZentavorApplication app(argc, argv);
  zabs::ZentavorApplication::setApplicationName(QStringLiteral("Zentavor_Abs"));

  zabs::SystemClock clock;
  const std::string folder = QDir::currentPath().toStdString();
  zabs::StartSettings start = zabs::ReadStartSettings(folder);
  // "--driver NAME" chooses the port's backend for this run, whatever the settings
  // file says: "--driver simulator" tries the program out without touching a port.
  const QStringList args = QCoreApplication::arguments();
  const qsizetype driver = args.indexOf(QStringLiteral("--driver"));
  if (driver > 0 && driver + 1 < args.size()) start.Interface.Driver = args[driver + 1].toStdString();
  zabs::PortBackend backend = zabs::CreatePortBackend(start.Interface, start.LptPort, clock);
  zabs::SetSafetyTargets({backend.Bus.get(), {}, {}});
  // The simulated rotator's faults, for seeing the motion guards at work.
  std::string simulatorProblems;
  if (backend.Simulator) {
    const zabs::SimulatorLoad faults = zabs::LoadSimulatorFaults(zabs::SettingsFilePath(folder));
    backend.Simulator->SetFaults(faults.Faults);
    for (const std::string& p : faults.Problems) simulatorProblems += (simulatorProblems.empty() ? "" : "\n") + p;
  }

  int result = 0;
  {
    zabs::QtTimerService timers({});
    zabs::StationSetup setup;
    setup.Bus = backend.Bus.get();
    setup.Time = &clock;
    setup.Timers = &timers;
    setup.SettingsPath = zabs::SettingsFilePath(folder);
    zabs::StationCore core(setup);
    timers.SetDue([&core](zabs::StationTimer timer) { core.OnTimer(timer); });
    if (backend.Simulator) backend.Simulator->FollowStation(core.StateForFollowers());

    zabs::MainWindowSetup windowSetup = zabs::SetupForBackend(backend);
    if (!simulatorProblems.empty()) {
      if (!windowSetup.PortProblem.isEmpty()) windowSetup.PortProblem += QStringLiteral("\n");
      windowSetup.PortProblem += QString::fromStdString(simulatorProblems);
    }
    const std::unique_ptr<zabs::MainWindow> main = zabs::CreateWindows(core, windowSetup);
    core.Start();
    main->StartNetworkControl();
    app.SetMainWindow(main.get());
    zabs::SetSafetyTargets({backend.Bus.get(), [&main](int) { main->EndBySignal(); },
                            [&main] { main->SaveOnAbruptExit(); }});
    main->show();
    result = app.exec();
    zabs::SetSafetyTargets({backend.Bus.get(), {}, {}});
    app.SetMainWindow(nullptr);
    if (backend.Simulator) backend.Simulator->FollowStation(nullptr);
  }
  zabs::ClearSafetyTargets();
  return result;
}
