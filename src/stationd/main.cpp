// SPDX-License-Identifier: GPL-3.0-or-later
// zentavor-stationd: the station without a window (see StationdOptions.h). Qt Core
// and Qt Network only: the event loop, the timers, the rotctld server, the signals.

#include <QCoreApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "common/NumberText.h"
#include "port/ParallelPort.h"
#include "port/PortFactory.h"
#include "port/SimulatedRotator.h"
#include "settings/SimulatorSection.h"
#include "settings/StartSettings.h"
#include "station/StationCore.h"
#include "options/StationdOptions.h"
#include "stationd/StationLog.h"
#include "stationqt/QtTimerService.h"
#include "stationqt/RotctlServer.h"
#include "stationqt/SafetyNets.h"

namespace {

const char* BackendName(zabs::PortBackendKind kind) {
  switch (kind) {
    case zabs::PortBackendKind::Simulator: return "simulated rotator";
    case zabs::PortBackendKind::Ppdev: return "ppdev";
    case zabs::PortBackendKind::Direct: return "direct port I/O";
    case zabs::PortBackendKind::Disconnected: return "port not connected";
  }
  return "";
}

// Every motor line of the port off, the data register read back: 0 when it reads 0.
int LinesOff(zabs::PortBackend& backend, int lpt, zabs::StationLog& log) {
  const std::string where = "LPT" + zabs::IntegerText(lpt) + " (" + BackendName(backend.Kind) + ")";
  if (backend.Kind == zabs::PortBackendKind::Disconnected) {
    log.Write("Motor lines not switched off: " + where + ". " + backend.Problem);
    return 1;
  }
  zabs::ParallelPort port(*backend.Bus);
  port.SelectPort(lpt);
  port.WriteData(0);
  const std::uint8_t data = backend.Bus->PortIn(port.PortBase());
  const std::string failure = backend.Bus->TakeFailure();
  if (!failure.empty()) log.Write(failure);
  log.Write("Motor lines off on " + where + "; data register 0x" + (data < 16 ? "0" : "") +
            zabs::HexText(data));
  return data == 0 && failure.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything else: no signal may find its default action in place.
  zabs::InstallSafetyNets();
  QCoreApplication app(argc, argv);

  const zabs::StationdParse parsed = zabs::ParseStationdArgs(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.Options) {
    std::fprintf(stderr, "zentavor-stationd: %s\n", parsed.Error.c_str());
    return 2;
  }
  const zabs::StationdOptions& options = *parsed.Options;
  if (options.Help) {
    std::fputs(zabs::StationdHelpText().c_str(), stdout);
    return 0;
  }

  zabs::SystemClock clock;
  zabs::StationLog log(clock);
  const zabs::StartSettings start = zabs::ReadStartSettingsFile(options.SettingsPath);
  zabs::PortBackend backend = zabs::CreatePortBackend(start.Interface, start.LptPort, clock);
  zabs::SetSafetyTargets({backend.Bus.get(), {}, {}});
  if (options.LinesOff) {
    const int status = LinesOff(backend, start.LptPort, log);
    zabs::ClearSafetyTargets();  // the bus goes with this scope
    return status;
  }
  log.Write("Started with " + options.SettingsPath + " on LPT" + zabs::IntegerText(start.LptPort) + " (" +
            BackendName(backend.Kind) + ")");
  if (!backend.Problem.empty()) log.Write(backend.Problem);
  // The simulated rotator's faults, for seeing the motion guards at work.
  if (backend.Simulator) {
    const zabs::SimulatorLoad faults = zabs::LoadSimulatorFaults(options.SettingsPath);
    backend.Simulator->SetFaults(faults.Faults);
    for (const std::string& p : faults.Problems) log.Write(p);
  }

  int result = 0;
  {
    zabs::QtTimerService timers({});
    zabs::StationSetup setup;
    setup.Bus = backend.Bus.get();
    setup.Time = &clock;
    setup.Timers = &timers;
    setup.SettingsPath = options.SettingsPath;
    setup.WritesSettings = false;  // the settings file belongs to its owner
    zabs::StationCore core(setup);
    timers.SetDue([&core](zabs::StationTimer timer) { core.OnTimer(timer); });
    core.AddListener(&log);
    if (backend.Simulator) backend.Simulator->FollowStation(core.StateForFollowers());
    core.Start();

    zabs::NetworkRotator rotator(core);
    zabs::RotctlServer server(rotator);
    QObject::connect(&server, &zabs::RotctlServer::ProblemReported,
                     [&log](const QString& text) { log.Write(text.toStdString()); });
    QObject::connect(&server, &zabs::RotctlServer::ClientConnected,
                     [&log](const QString& peer) { log.Write("Client connected: " + peer.toStdString()); });
    QObject::connect(&server, &zabs::RotctlServer::ClientDisconnected,
                     [&log](const QString& peer) { log.Write("Client gone: " + peer.toStdString()); });
    if (options.Rotctld) {
      const zabs::NetworkSettings net = core.Network();
      server.SetIdleLimit(std::chrono::seconds(net.IdleSeconds));
      if (server.Start(QString::fromStdString(net.Address), net.Port)) {
        log.Write("Network control on " + net.Address + " port " + zabs::IntegerText(server.Port()));
      }
    }

    if (options.Track != zabs::TargetKind::None) core.TrackWhenUp(options.Track, options.Band);
    if (options.Park) core.ParkAntenna();

    auto end = [&] {
      server.Stop();
      core.ShutDown();  // never saves: this station does not write the settings
      const std::uint8_t data = core.ReadBackDataRegister();
      log.Write(std::string("Stopped; data register 0x") + (data < 16 ? "0" : "") + zabs::HexText(data));
    };
    zabs::SetSafetyTargets({backend.Bus.get(),
                            [&](int sig) {
                              log.Write("Signal " + zabs::IntegerText(sig) + ": stopping");
                              end();
                              QCoreApplication::exit(0);
                            },
                            [&core] { core.AbruptShutDown(); }});
    result = app.exec();
    zabs::SetSafetyTargets({backend.Bus.get(), {}, {}});
    if (!core.IsShutDown()) end();
    core.RemoveListener(&log);
    if (backend.Simulator) backend.Simulator->FollowStation(nullptr);
  }
  zabs::ClearSafetyTargets();
  return result;
}
