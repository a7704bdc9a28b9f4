// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Chooses and opens the parallel-port backend once, at start, from the "Interface"
// section of the settings file.

#include <memory>
#include <string>

#include "common/Clock.h"
#include "port/PortBus.h"
#include "port/SimulatedRotator.h"

namespace zabs {

struct PortInterfaceSettings {
  std::string Driver = "auto";               // "auto", "simulator", "ppdev" or "direct"
  std::string Lpt1Device = "/dev/parport0";  // ppdev node of LPT1
  std::string Lpt2Device = "/dev/parport1";  // ppdev node of LPT2
};

enum class PortBackendKind { Simulator, Ppdev, Direct, Disconnected };

struct PortBackend {
  std::unique_ptr<PortBus> Bus;  // never null: a failed open gives a disconnected bus
  PortBackendKind Kind = PortBackendKind::Disconnected;
  // The same object as Bus when Kind is Simulator (to let it follow the station's
  // encoder settings and to show its state), otherwise null.
  SimulatedRotator* Simulator = nullptr;
  // Empty when all went well; otherwise one message for the user naming the device,
  // the reason and the fix (shown once at start).
  std::string Problem;
};

// `selectedLpt` is the port the station's settings select (1 or 2): "auto" looks
// for that port's device node, and the simulated rotator is wired to that port.
PortBackend CreatePortBackend(const PortInterfaceSettings& settings, int selectedLpt, Clock& clock);

}  // namespace zabs
