// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/PortFactory.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/AsciiLower.h"
#include "port/DirectIoBus.h"
#include "port/DisconnectedBus.h"
#include "port/PpdevBus.h"

namespace zabs {

namespace {

// Maps the configured driver name to a ready bus, with one helper per kind of backend filling in a
// PortBackend. A helper whose bus fails to open hands the bus's message to Disconnected(), so the
// caller gets a working bus object and the text to show, not an exception or a null pointer.
// CreatePortBackend() normalises the port number and the driver name before it picks the helper.
PortBackend Disconnected(std::string problem) {
  PortBackend backend;
  backend.Bus = std::make_unique<DisconnectedBus>();
  backend.Kind = PortBackendKind::Disconnected;
  backend.Problem = std::move(problem);
  return backend;
}

PortBackend Simulator(int lpt, Clock& clock) {
  auto simulator = std::make_unique<SimulatedRotator>(clock, lpt);
  PortBackend backend;
  // Taken before the move on the next line, which leaves the local pointer null. It stays valid as
  // long as Bus owns the object.
  backend.Simulator = simulator.get();
  backend.Bus = std::move(simulator);
  backend.Kind = PortBackendKind::Simulator;
  return backend;
}

PortBackend Ppdev(const PortInterfaceSettings& settings, int lpt) {
#ifdef __linux__
  auto bus = std::make_unique<PpdevBus>(settings.Lpt1Device, settings.Lpt2Device);
  // Opens the selected port only; the bus opens the other one itself if it is read later.
  std::string problem = bus->OpenPort(lpt);
  if (!problem.empty()) return Disconnected(std::move(problem));
  PortBackend backend;
  backend.Bus = std::move(bus);
  backend.Kind = PortBackendKind::Ppdev;
  return backend;
#else
  (void)settings;
  (void)lpt;
  return Disconnected(
      "The ppdev parallel-port driver (\"Driver\" = \"ppdev\" in section \"Interface\" of "
      "the settings file) exists on Linux only. The program runs with the port disconnected.");
#endif
}

PortBackend Direct() {
#ifdef ZABS_HAVE_DIRECT_IO
  auto bus = std::make_unique<DirectIoBus>();
  // Asks for both ports at once, which is why this helper needs no port number.
  std::string problem = bus->Open();
  if (!problem.empty()) return Disconnected(std::move(problem));
  PortBackend backend;
  backend.Bus = std::move(bus);
  backend.Kind = PortBackendKind::Direct;
  return backend;
#else
  return Disconnected(
      "Direct port I/O (\"Driver\" = \"direct\" in section \"Interface\" of the settings "
      "file) is not available on this processor or system; use \"ppdev\" or \"simulator\". "
      "The program runs with the port disconnected.");
#endif
}

bool NodeExists(const std::string& path) {
  // With the error_code overload a failed lookup counts as "does not exist" and does not throw.
  std::error_code error;
  return !path.empty() && std::filesystem::exists(path, error);
}

}  // namespace

PortBackend CreatePortBackend(const PortInterfaceSettings& settings, int selectedLpt, Clock& clock) {
  // Any number other than 2 means LPT1, so 0 or 3 gives 1 and the helpers see just 1 or 2.
  const int lpt = selectedLpt == 2 ? 2 : 1;
  const std::string driver = AsciiLower(settings.Driver);
  if (driver == "simulator") return Simulator(lpt, clock);
  if (driver == "ppdev") return Ppdev(settings, lpt);
  if (driver == "direct") return Direct();
  if (driver == "auto" || driver.empty()) {
    // A machine with the port's device node has the port: use it (and say so when it
    // cannot be opened) rather than quietly simulating.
#ifdef __linux__
    const std::string& device = lpt == 2 ? settings.Lpt2Device : settings.Lpt1Device;
    if (NodeExists(device)) return Ppdev(settings, lpt);
#endif
    return Simulator(lpt, clock);
  }
  // Quotes the value as the user spelled it, not the lower-case copy used for comparing.
  return Disconnected("Unknown value \"" + settings.Driver +
                      "\" for key \"Driver\" in section \"Interface\" of the settings file; "
                      "accepted values are \"auto\", \"simulator\", \"ppdev\" and \"direct\". "
                      "The program runs with the port disconnected.");
}

}  // namespace zabs
