// SPDX-License-Identifier: GPL-3.0-or-later
// The window program: the safety nets, the application, the port backend, the
// station core, the windows, the message loop.

#include <QDir>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/Windows.h"
#include "port/PortFactory.h"
#include "port/SimulatedRotator.h"
#include "settings/Settings.h"
#include "settings/SimulatorSection.h"
#include "settings/StartSettings.h"
#include "options/ProgramOptions.h"
#include "station/StationCore.h"
#include "stationqt/QtTimerService.h"
#include "stationqt/SafetyNets.h"

int main(int argc, char** argv) {
  // The usage needs no display: before the toolkit starts.
  if (zabs::AsksForHelp(std::vector<std::string>(argv + std::min(argc, 1), argv + argc))) {
    std::fputs(zabs::ProgramHelpText().c_str(), stdout);
    return 0;
  }
  // Before anything else: no signal may find its default action in place.
  zabs::InstallSafetyNets();
  zabs::ZentavorApplication app(argc, argv);
  zabs::ZentavorApplication::setApplicationName(QStringLiteral("Zentavor_Abs"));
  // The toolkit has taken its own options (-platform and the like) by now.
  std::vector<std::string> rest;
  for (const QString& a : QCoreApplication::arguments().mid(1)) rest.push_back(a.toStdString());
  const zabs::ProgramParse parsed = zabs::ParseProgramArgs(rest);
  if (!parsed.Options) {
    std::fprintf(stderr, "zentavor-abs: %s\n", parsed.Error.c_str());
    return 2;
  }

  zabs::SystemClock clock;
  const std::string folder = QDir::currentPath().toStdString();
  zabs::StartSettings start = zabs::ReadStartSettings(folder);
  if (parsed.Options->Driver) start.Interface.Driver = *parsed.Options->Driver;
  zabs::PortBackend backend = zabs::CreatePortBackend(start.Interface, start.LptPort, clock);
  zabs::SetSafetyTargets({backend.Bus.get(), {}, {}});
  // The simulated rotator's faults, for seeing the motion guards at work.
  std::string simulatorProblems;
  if (backend.Simulator) {
    const zabs::SimulatorLoad faults = zabs::LoadSimulatorFaults(zabs::SettingsFilePath(folder));
    backend.Simulator->SetFaults(faults.Faults);
    for (const std::string& p : faults.Problems)
      simulatorProblems += (simulatorProblems.empty() ? "" : "\n") + p;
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
    zabs::SetSafetyTargets(
        {backend.Bus.get(), [&main](int) { main->EndBySignal(); }, [&main] { main->SaveOnAbruptExit(); }});
    main->show();
    result = app.exec();
    zabs::SetSafetyTargets({backend.Bus.get(), {}, {}});
    app.SetMainWindow(nullptr);
    if (backend.Simulator) backend.Simulator->FollowStation(nullptr);
  }
  zabs::ClearSafetyTargets();
  return result;
}
