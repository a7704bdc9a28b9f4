// SPDX-License-Identifier: GPL-3.0-or-later
// Duration of one poll tick against the simulated rotator on the real clock. The
// tick must contain 35 ms of waits (six 5 ms selects, five 1 ms status reads); the
// figure of interest is the ratio of the measured time to those 35 ms.

#include <benchmark/benchmark.h>

#include "port/ReadCycle.h"
#include "port/SimulatedRotator.h"

#include "port/PortFactory.h"
#include "station/StationCore.h"

namespace {

constexpr double kWaitsMs = 35.0;

void ReportRatio(benchmark::State& state) {
  state.counters["ratio_to_35ms"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kWaitsMs / 1000.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The logic of the tick: read cycle through the port component, decoding.
void BM_PollTickLogic(benchmark::State& state) {
  zabs::SystemClock clock;
  zabs::SimulatedRotator rotator(clock, 1, 123.4, 45.6);
  zabs::StationState station;
  station.AzCode = station.ElCode = zabs::EncoderCode::Gray;
  station.AzPulsesPer360 = station.ElPulsesPer360 = 360;
  rotator.FollowStation(&station);
  zabs::ParallelPort port(rotator);
  zabs::DecodeState work;
  for (auto _ : state) {
    const zabs::EncoderLines lines = zabs::RunReadCycle(port, clock, 0);
    benchmark::DoNotOptimize(zabs::DecodeEncoders(station, lines, work));
  }
  ReportRatio(state);
}
BENCHMARK(BM_PollTickLogic)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The whole tick of the station core (the window program's and the headless
// station's), labels and pointing step included, its waits on the clock.
void BM_PollTickStation(benchmark::State& state) {
  zabs::SystemClock clock;
  zabs::PortInterfaceSettings sim;
  sim.Driver = "simulator";
  zabs::PortBackend backend = zabs::CreatePortBackend(sim, 1, clock);
  zabs::ManualTimerService timers;
  zabs::StationSetup setup;
  setup.Bus = backend.Bus.get();
  setup.Time = &clock;
  setup.Timers = &timers;
  setup.SettingsPath = "/nonexistent/ZentavorABS.ini";  // defaults, never written
  setup.WritesSettings = false;
  zabs::StationCore core(setup);
  backend.Simulator->FollowStation(core.StateForFollowers());
  core.Start();
  core.ParkAntenna();  // the pointing step runs in every tick
  for (auto _ : state) core.RunPollTick();
  backend.Simulator->FollowStation(nullptr);
  ReportRatio(state);
}
BENCHMARK(BM_PollTickStation)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
