// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A port for tests of the station: it keeps the last byte written to each register,
// logs every access, and its status register reads the lines of two test words
// (the azimuth word in the groups of control values 2, 1, 0, the elevation word in
// 7, 6), with the pin conventions of a real port. A failure can be queued for the
// next TakeFailure, and accesses can be made to throw.

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "port/PortBus.h"

namespace zabs::test {

class RecordingBus : public PortBus {
 public:
  struct Access {
    bool out;
    std::uint16_t address;
    std::uint8_t value;
    bool operator==(const Access&) const = default;
  };

  void PortOut(std::uint16_t address, std::uint8_t value) override {
    if (throwOnAccess) throw std::runtime_error("the port went away");
    log.push_back({true, address, value});
    regs[address] = value;
  }
  std::uint8_t PortIn(std::uint16_t address) override {
    if (throwOnAccess) throw std::runtime_error("the port went away");
    const std::uint8_t status = StatusFor(regs[static_cast<std::uint16_t>(address + 1)]);
    const bool dataRegister = address == kLpt1Base || address == kLpt2Base;
    const std::uint8_t value = dataRegister ? regs[address] : status;
    log.push_back({false, address, value});
    return value;
  }
  void EmergencyStop() noexcept override { regs[kLpt1Base] = regs[kLpt2Base] = 0; }
  std::string TakeFailure() override {
    std::string f = failure;
    failure.clear();
    return f;
  }

  std::uint8_t Data(std::uint16_t base = kLpt1Base) { return regs[base]; }

  std::vector<Access> log;
  std::map<std::uint16_t, std::uint8_t> regs;
  std::uint16_t azWord = 0;
  std::uint16_t elWord = 0;
  std::string failure;
  bool throwOnAccess = false;

 private:
  std::uint8_t StatusFor(std::uint8_t control) const {
    int first = -1;
    std::uint16_t word = azWord;
    switch (control) {
      case 2: first = 0; break;
      case 1: first = 5; break;
      case 0: first = 10; break;
      case 7:
        first = 0;
        word = elWord;
        break;
      case 6:
        first = 5;
        word = elWord;
        break;
      default: break;
    }
    std::uint8_t status = 0x78;  // no line
    if (first < 0) return status;
    const int bitsHighFirst[5] = {7, 6, 5, 4, 3};
    for (int k = 0; k < 5; ++k) {
      const bool line = (word >> (first + 4 - k)) & 1;
      const int b = bitsHighFirst[k];
      if (b == 7) {
        status = static_cast<std::uint8_t>(line ? status | 0x80 : status & ~0x80);
      } else {
        status = static_cast<std::uint8_t>(line ? status & ~(1 << b) : status | (1 << b));
      }
    }
    return status;
  }
};

}  // namespace zabs::test
