// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing the backend from the "Interface" settings. Device paths point into a
// temporary folder, at a file that exists or at one that does not, so no real
// device is opened.

#include "port/PortFactory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "TempFolder.h"

namespace zabs {
namespace {

using ::testing::HasSubstr;

// Calls CreatePortBackend with a driver name, two device paths and the selected LPT, then checks
// the kind of backend, its problem text and how its bus behaves. An existing path here is a
// regular file, so it counts as present for "auto" but cannot be opened as a parallel port. That
// is how the ppdev branch is reached and made to fail without hardware. Every outcome, a failed
// one included, must still deliver a usable bus.
class PortFactoryTest : public ::testing::Test {
 protected:
  void SetUp() override { test::WriteBytes(folder.File("present"), "not a port\n"); }

  std::string Present() const { return folder.File("present"); }
  std::string Missing() const { return folder.File("missing"); }

  ManualClock clock;
  test::TempFolder folder;
};

// One settings combination and the backend it must lead to. The two exists flags choose between
// the present and the missing path for each port separately, so a row can show which port was
// looked at.
struct ChoiceCase {
  const char* name;
  const char* driver;
  int lpt;
  bool lpt1Exists, lpt2Exists;
  PortBackendKind kind;
  std::vector<std::string> problem;  // fragments; "@" stands for the selected device path
};

// Shows the row's name in failure messages instead of a dump of the structure's bytes.
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class PortFactoryChoice : public PortFactoryTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(PortFactoryChoice, PicksTheBackendOrSaysWhyNot) {
  const ChoiceCase& c = GetParam();
  PortInterfaceSettings settings;
  settings.Driver = c.driver;
  settings.Lpt1Device = c.lpt1Exists ? Present() : Missing();
  settings.Lpt2Device = c.lpt2Exists ? Present() : Missing();
  // Worked out on its own from the row's port number, so a problem text that names the other
  // port's device fails.
  const std::string selected = c.lpt == 2 ? settings.Lpt2Device : settings.Lpt1Device;

  PortBackend backend = CreatePortBackend(settings, c.lpt, clock);
  // Required even when no device could be opened, so callers can use the bus without a null check.
  // ASSERT, because the code below dereferences it.
  ASSERT_NE(backend.Bus, nullptr);
  EXPECT_EQ(backend.Kind, c.kind);
  if (c.kind == PortBackendKind::Simulator) {
    ASSERT_NE(backend.Simulator, nullptr);
    // Simulator points at the same object that Bus holds, not at a second one, and is null for the
    // other kinds.
    EXPECT_EQ(backend.Simulator, backend.Bus.get());
    EXPECT_EQ(backend.Simulator->WiredLpt(), c.lpt);
  } else {
    EXPECT_EQ(backend.Simulator, nullptr);
  }
  // An empty list demands an empty Problem: choosing the simulator is not reported as a fault.
  // Otherwise every fragment must appear, in any order.
  if (c.problem.empty()) {
    EXPECT_EQ(backend.Problem, "");
  } else {
    for (const std::string& fragment : c.problem) {
      // "@" stands for the selected device, "ENOENT" for the system's reason in the
      // language the test runs in.
      const std::string expected = fragment == "@"        ? selected
                                   : fragment == "ENOENT" ? std::string(std::strerror(ENOENT))
                                                          : fragment;
      EXPECT_THAT(backend.Problem, HasSubstr(expected));
    }
  }
  if (c.kind == PortBackendKind::Disconnected) {
    // Nothing answers: the status reads as an unconnected port.
    const std::uint16_t status = c.lpt == 2 ? 0x279 : 0x379;
    // status + 1 is the control register, 0x37A for LPT1 or 0x27A for LPT2. The write must be
    // accepted without effect: the status still reads 0x7F afterwards.
    backend.Bus->PortOut(static_cast<std::uint16_t>(status + 1), 2);
    EXPECT_EQ(backend.Bus->PortIn(status), 0x7F);
  }
}

using K = PortBackendKind;

// "auto" goes by the selected port alone. With LPT1 selected and missing it gives the simulator
// although the LPT2 path exists. Once the selected path exists, a failure to open it ends in
// Disconnected and does not fall back to the simulator, so a faulty device is not mistaken for a
// simulated one. An empty driver name acts as "auto", and an unknown one is refused with the valid
// names listed.
INSTANTIATE_TEST_SUITE_P(
    Drivers, PortFactoryChoice,
    ::testing::Values(ChoiceCase{"Simulator", "simulator", 1, true, true, K::Simulator, {}},
                      ChoiceCase{"SimulatorAnyCaseOnLpt2", "SiMuLaToR", 2, true, true, K::Simulator, {}},
                      ChoiceCase{"AutoWithoutNode", "auto", 1, false, true, K::Simulator, {}},
                      ChoiceCase{"EmptyIsAuto", "", 2, true, false, K::Simulator, {}},
                      ChoiceCase{"AutoWithNodeUsesPpdev",
                                 "AUTO",
                                 1,
                                 true,
                                 false,
                                 K::Disconnected,
                                 {"LPT1", "@", "not a character device", "disconnected"}},
                      ChoiceCase{"AutoLooksAtTheSelectedPort",
                                 "auto",
                                 2,
                                 false,
                                 true,
                                 K::Disconnected,
                                 {"LPT2", "@", "\"LPT2-Device\""}},
                      ChoiceCase{"PpdevOnRegularFile",
                                 "ppdev",
                                 1,
                                 true,
                                 true,
                                 K::Disconnected,
                                 {"LPT1", "@", "not a character device", "\"LPT1-Device\""}},
                      ChoiceCase{"PpdevOnMissingPath",
                                 "Ppdev",
                                 2,
                                 true,
                                 false,
                                 K::Disconnected,
                                 {"LPT2", "@", "ENOENT", "modprobe ppdev"}},
                      ChoiceCase{"UnknownDriver",
                                 "parport",
                                 1,
                                 true,
                                 true,
                                 K::Disconnected,
                                 {"\"parport\"", "\"Driver\"", "\"Interface\"", "\"auto\"", "\"simulator\"",
                                  "\"ppdev\"", "\"direct\"", "disconnected"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zabs
