// SPDX-License-Identifier: GPL-3.0-or-later
// The window program: the safety nets, the application, the assembled station (the
// port backend and the core), the windows, the message loop.

#include <QDir>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/Windows.h"
#include "settings/Settings.h"
#include "settings/StationPresence.h"
#include "options/ProgramOptions.h"
#include "options/Version.h"
#include "station/StationAssembly.h"
#include "stationqt/QtTimerService.h"
#include "stationqt/SafetyNets.h"

int main(int argc, char** argv) {
  // The usage and the version need no display: before the toolkit starts.
  const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
  if (zabs::AsksForHelp(args)) {
    std::fputs(zabs::ProgramHelpText().c_str(), stdout);
    return 0;
  }
  if (zabs::AsksForVersion(args)) {
    std::fputs(zabs::VersionText("zentavor-abs").c_str(), stdout);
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
  const std::string path = zabs::SettingsFilePath(QDir::currentPath().toStdString());
  zabs::StationPort port = zabs::OpenStationPort(path, parsed.Options->Driver, clock);
  zabs::PortBus* bus = port.Backend.Bus.get();
  zabs::SetSafetyTargets({bus, {}, {}});

  int result = 0;
  {
    zabs::QtTimerService timers({});
    zabs::StationAssembly station(port, path, clock, timers);
    zabs::StationCore& core = station.Core();
    timers.SetDue([&core](zabs::StationTimer timer) { core.OnTimer(timer); });

    zabs::MainWindowSetup setup = zabs::SetupForStation(station);
    setup.StationSet = zabs::StationIsSet(path);
    const std::unique_ptr<zabs::MainWindow> main = zabs::CreateWindows(core, setup);
    core.Start();
    main->StartNetworkControl();
    app.SetMainWindow(main.get());
    zabs::SetSafetyTargets({bus, [&main](int) { main->EndBySignal(); }, [&main] { main->SaveOnAbruptExit(); },
                            [&core] { core.LinesWereSwitchedOff(); }});
    main->show();
    result = app.exec();
    zabs::SetSafetyTargets({bus, {}, {}});
    app.SetMainWindow(nullptr);
  }
  zabs::ClearSafetyTargets();
  return result;
}
