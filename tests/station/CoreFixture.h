// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A station core on a recording port, a manual clock and manual timers, in a
// temporary folder, with a scripted satellite tracker; the listener records what the
// core tells its windows.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GuardsOff.h"
#include "RecordingBus.h"
#include "link/ScriptedConversation.h"
#include "support/TempFolder.h"
#include "station/NetworkRotator.h"
#include "station/StationAssembly.h"

namespace zabs::test {

struct RecordedEvents : StationListener {
  void ViewChanged() override { ++changes; }
  void WindowRequested(WindowRequest r) override { requests.push_back(r); }
  void Notice(NoticeKind kind, const std::string& text) override {
    notices.push_back((kind == NoticeKind::Error ? "error: " : "warning: ") + text);
  }
  void Log(const std::string& text) override { logs.push_back(text); }
  void SettingsSaved() override { ++saves; }
  void PollTickDone() override { ++ticks; }

  int changes = 0;
  int saves = 0;
  int ticks = 0;
  std::vector<WindowRequest> requests;
  std::vector<std::string> notices;
  std::vector<std::string> logs;
};

// Local time is UTC + 1 hour.
inline constexpr double kUtcOffset = -1.0 / 24.0;

class CoreFixture : public ::testing::Test {
 protected:
  void SetUp() override { Make(); }

  // A new core (the old one goes first, zeroing its port) reading the folder's
  // settings file as it stands, with the motion guards off unless the file has a
  // [Motion] section.
  void Make(PollWaits waits = PollWaits::Clock) {
    core = nullptr;
    station.reset();
    SwitchGuardsOff(SettingsPath());
    events = RecordedEvents{};
    AssemblyOptions options;
    options.Waits = waits;
    options.MakeConversation = [this] {
      auto conversation = std::make_unique<ScriptedConversation>();
      tracker = conversation.get();
      return conversation;
    };
    station =
        std::make_unique<StationAssembly>(bus, nullptr, SettingsPath(), clock, timers, std::move(options));
    core = &station->Core();
    core->AddListener(&events);
    core->Start();
  }

  std::string SettingsPath() const { return folder.File("ZentavorABS.ini"); }
  void SetUtc(double utc) { clock.SetLocalNow(utc - kUtcOffset); }
  double Utc() { return clock.LocalNow() + kUtcOffset; }
  // The encoders at `az` and `el` degrees in the default code (Gray, 360 pulses).
  void PutAntennaAt(unsigned az, unsigned el) {
    bus.azWord = static_cast<std::uint16_t>(az ^ (az >> 1));
    bus.elWord = static_cast<std::uint16_t>(el ^ (el >> 1));
  }
  // Fires a timer as its time comes: the clock moves on by the timer's interval.
  void Fire(StationTimer timer) {
    clock.Advance(static_cast<std::int64_t>(timers.IntervalMs(timer)) * 1000);
    timers.Fired(timer);
    core->OnTimer(timer);
  }
  const StationView& View() const { return core->View(); }
  const StationState& State() const { return core->State(); }

  TempFolder folder;
  RecordingBus bus;
  ManualClock clock{46000.5, kUtcOffset};
  ManualTimerService timers;
  RecordedEvents events;
  ScriptedConversation* tracker = nullptr;
  std::unique_ptr<StationAssembly> station;
  StationCore* core = nullptr;  // the assembly's
};

}  // namespace zabs::test
