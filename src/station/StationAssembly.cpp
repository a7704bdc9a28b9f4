// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/StationAssembly.h"

#include <utility>

#include "settings/SimulatorSection.h"
#include "settings/SimulatorState.h"
#include "settings/StartSettings.h"

namespace zabs {

StationPort OpenStationPort(const std::string& settingsPath, const std::optional<std::string>& driver,
                            Clock& clock, const SimulatedMechanics& mechanics) {
  StartSettings start = ReadStartSettingsFile(settingsPath);
  if (driver) start.Interface.Driver = *driver;
  StationPort port;
  port.Lpt = start.LptPort;
  port.Backend = CreatePortBackend(start.Interface, start.LptPort, clock);
  if (!port.Backend.Problem.empty()) port.Problems.push_back(port.Backend.Problem);
  // The simulated rotator's faults, for seeing the motion guards at work.
  if (SimulatedRotator* simulator = port.Backend.Simulator) {
    SimulatorLoad faults = LoadSimulatorFaults(settingsPath);
    simulator->SetFaults(faults.Faults);
    for (std::string& p : faults.Problems) port.Problems.push_back(std::move(p));
    // The travel first, then the place on it: where the antenna stood at the end of
    // the last run.
    simulator->SetMechanics(mechanics);
    const SimulatorPlacement place = ReadSimulatorState(faults.StateFile, faults.StartAz, faults.StartEl);
    simulator->SetTruePosition(place.Azimuth, place.Elevation);
    if (!place.Problem.empty()) port.Problems.push_back(place.Problem);
    port.SimulatorState = SimulatorStateKeeper(simulator, faults.StateFile);
  }
  return port;
}

const char* BackendKindName(PortBackendKind kind) {
  switch (kind) {
    case PortBackendKind::Simulator: return "simulated rotator";
    case PortBackendKind::Ppdev: return "ppdev";
    case PortBackendKind::Direct: return "direct port I/O";
    case PortBackendKind::Disconnected: return "port not connected";
  }
  return "";
}

StationAssembly::StationAssembly(const std::string& settingsPath, const std::optional<std::string>& driver,
                                 Clock& clock, TimerService& timers, AssemblyOptions options)
    : ownPort_(OpenStationPort(settingsPath, driver, clock)),
      port_(&ownPort_),
      bus_(ownPort_.Backend.Bus.get()),
      simulator_(ownPort_.Backend.Simulator) {
  Build(settingsPath, clock, timers, std::move(options));
}

StationAssembly::StationAssembly(StationPort& port, const std::string& settingsPath, Clock& clock,
                                 TimerService& timers, AssemblyOptions options)
    : port_(&port), bus_(port.Backend.Bus.get()), simulator_(port.Backend.Simulator) {
  Build(settingsPath, clock, timers, std::move(options));
}

StationAssembly::StationAssembly(PortBus& bus, SimulatedRotator* simulator, const std::string& settingsPath,
                                 Clock& clock, TimerService& timers, AssemblyOptions options)
    : bus_(&bus), simulator_(simulator) {
  Build(settingsPath, clock, timers, std::move(options));
}

void StationAssembly::Build(const std::string& settingsPath, Clock& clock, TimerService& timers,
                            AssemblyOptions options) {
  StationSetup setup;
  setup.Bus = bus_;
  setup.Time = &clock;
  setup.Timers = &timers;
  setup.SettingsPath = settingsPath;
  setup.WritesSettings = options.WritesSettings;
  setup.Waits = options.Waits;
  setup.MakeConversation = std::move(options.MakeConversation);
  core_ = std::make_unique<StationCore>(setup);
  if (simulator_) simulator_->FollowStation(core_->StateForFollowers());
}

StationAssembly::~StationAssembly() {
  // The station record goes with the core: the rotator stops following it first.
  if (simulator_) simulator_->FollowStation(nullptr);
  // The core switches every motor line off through the bus, which is still there.
  core_.reset();
}

const std::vector<std::string>& StationAssembly::StartProblems() const {
  static const std::vector<std::string> none;
  return port_ ? port_->Problems : none;
}

std::string StationAssembly::BackendName() const {
  if (port_) return BackendKindName(port_->Backend.Kind);
  return simulator_ ? BackendKindName(PortBackendKind::Simulator) : "external port";
}

}  // namespace zabs
