#pragma once
// Shared pieces of the window tests. They run in a temporary working folder, so that the settings file the
// main window reads and writes is never the user's.

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "app/MainUnit.h"
#include "common/Clock.h"
#include "port/PortBus.h"
#include "port/PortFactory.h"
#include "port/SimulatedRotator.h"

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

 private:
  QString previous_;
  QTemporaryDir dir_;
};

// A port that keeps the last byte written to each register and logs every access;
// its status register reads the lines of a test word (azimuth in the groups of
// control values 2, 1, 0, elevation in 7, 6).
class TestBus : public PortBus {
 public:
  struct Access {
    bool out;
    std::uint16_t address;
    std::uint8_t value;
  };
  void PortOut(std::uint16_t address, std::uint8_t value) override {
    log.push_back({true, address, value});
    regs[address] = value;
  }
  std::uint8_t PortIn(std::uint16_t address) override {
    log.push_back({false, address, 0});
    const std::uint8_t control = regs[static_cast<std::uint16_t>(address + 1)];
    int first = -1;
    std::uint16_t word = azWord;
    switch (control) {
      case 2: first = 0; break;
      case 1: first = 5; break;
      case 0: first = 10; break;
      case 7: first = 0; word = elWord; break;
      case 6: first = 5; word = elWord; break;
      default: break;
    }
    std::uint8_t status = 0x78;  // no line
    if (first >= 0) {
      const int bitsHighFirst[5] = {7, 6, 5, 4, 3};
      for (int k = 0; k < 5; ++k) {
        const bool line = (word >> (first + 4 - k)) & 1;
        const int b = bitsHighFirst[k];
        if (b == 7) status = static_cast<std::uint8_t>(line ? status | 0x80 : status & ~0x80);
        else status = static_cast<std::uint8_t>(line ? status & ~(1 << b) : status | (1 << b));
      }
    }
    return status;
  }
  void EmergencyStop() noexcept override { regs[kLpt1Base] = regs[kLpt2Base] = 0; }
  std::uint8_t Data(std::uint16_t base = kLpt1Base) { return regs[base]; }

  std::vector<Access> log;
  std::map<std::uint16_t, std::uint8_t> regs;
  std::uint16_t azWord = 0;
  std::uint16_t elWord = 0;
};

// A main window that only the test drives: on the given port and clock, with the
// idle poll off and the poll and clock timers stopped.
inline std::unique_ptr<TMainForm> QuietMainForm(PortBus& bus, Clock& clock, MainFormSetup setup = {}) {
  setup.Bus = &bus;
  setup.Time = &clock;
  setup.IdlePollEnabled = false;
  auto form = std::make_unique<TMainForm>(setup);
  form->TimerT->stop();
  form->UtcTimer->stop();
  return form;
}

// The simulated rotator's backend, as the "simulator" driver of the settings file
// gives it, on LPT1.
inline PortBackend SimulatorBackend(Clock& clock) {
  PortInterfaceSettings simulator;
  simulator.Driver = "simulator";
  return CreatePortBackend(simulator, 1, clock);
}

// A quiet main window on the simulated rotator, whose encoders follow the station's
// settings; activated once, as the window system does when it first shows it.
inline std::unique_ptr<TMainForm> QuietSimulatedMainForm(PortBackend& backend, Clock& clock) {
  MainFormSetup setup = SetupForBackend(backend, clock);
  setup.IdlePollEnabled = false;
  auto form = std::make_unique<TMainForm>(setup);
  backend.Simulator->FollowStation(&form->Station);
  form->TimerT->stop();
  form->UtcTimer->stop();
  form->FormActivate();
  return form;
}

}  // namespace zabs::test
