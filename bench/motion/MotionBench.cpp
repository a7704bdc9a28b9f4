// SPDX-License-Identifier: GPL-3.0-or-later
// How often the relays switch in thirty minutes of simulated Moon tracking with a
// noisy encoder, run by the real station core, with the motion guards off and with
// hysteresis. The counts are the figures of interest; they do
// not depend on the machine.

#include <benchmark/benchmark.h>

#include "common/NumberText.h"
#include "support/MoonSession.h"

namespace {

using zabs::SimulatorFaults;

// state.range(0): tolerance in hundredths of a degree (both axes);
// state.range(1): hysteresis in hundredths of a degree (0: every guard off).
void BM_MoonHalfHour(benchmark::State& state) {
  const double tolerance = static_cast<double>(state.range(0)) / 100;
  const double hysteresis = static_cast<double>(state.range(1)) / 100;
  // Every guard off, or hysteresis on top of the default watchdog.
  const std::string motion = hysteresis > 0 ? "HysteresisDegrees=" + zabs::FormatFixed(hysteresis, 2) + "\n"
                                            : "StallSeconds=0\nAzMin=-360\nAzMax=720\nElMin=-90\nElMax=180\n";
  SimulatorFaults noise;
  noise.EncoderNoiseDegrees = 0.2;
  zabs::test::MoonSessionResult r;
  for (auto _ : state) {
    r = zabs::test::RunMoonSession(motion, noise, tolerance);
    benchmark::DoNotOptimize(r);
  }
  state.counters["relay_switches"] = r.relaySwitches;
  state.counters["reversals"] = r.reversals;
  state.counters["worst_az_error"] = r.worstAzError;
  state.counters["worst_el_error"] = r.worstElError;
}
BENCHMARK(BM_MoonHalfHour)
    ->ArgNames({"tol_cdeg", "hyst_cdeg"})
    ->ArgsProduct({{10, 25, 50, 100}, {0, 50}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
