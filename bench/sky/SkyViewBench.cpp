// SPDX-License-Identifier: GPL-3.0-or-later
// The sky view's costs: one redraw of the whole picture at the window's default size
// (and at a maximised window on a 1366 × 768 screen), and the state the poll tick
// makes: within a minute, at a new minute, and from nothing, in both astronomy models.
// The redraw must stay under 5 ms so that it never lengthens a poll tick.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "app/SkyViewPainter.h"
#include "astro/AstroMath.h"
#include "astro/LocatorPosition.h"
#include "sky/SkyViewModel.h"

namespace {

const double kStart = static_cast<double>(zabs::DayNumberFromDate(2026, 12, 25)) + 2.25 / 24.0;

zabs::SkyViewInput Station(zabs::AstronomyModel model) {
  zabs::SkyViewInput in = zabs::SkyInputAt("JO62QM");
  zabs::StationState& s = in.Station;
  s.TargetKind = zabs::TargetKind::Moon;
  s.AzActual = 225;
  s.ElActual = 50;
  s.AzTarget = 232.3;
  s.ElTarget = 53.4;
  s.TrackingActive = true;
  in.TargetShown = true;
  in.Eme.DxLocator = "FN42KK";
  in.Limits = zabs::AntennaLimits{20, 340, 0, 85};
  in.Astronomy.Model = model;
  return in;
}

// One paint of the whole picture, as the window's paint event does it.
void BM_SkyViewRedraw(benchmark::State& state) {
  const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  zabs::SkyViewModel model;
  const zabs::SkyViewState sky = model.Update(Station(zabs::AstronomyModel::Classic), kStart);
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter painter(&image);
    zabs::ui::PaintSkyView(painter, size, sky);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_SkyViewRedraw)->Args({720, 600})->Args({1366, 700})->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A poll tick within the minute: the antenna moved, nothing else to compute.
void BM_SkyStateTick(benchmark::State& state) {
  zabs::SkyViewInput in = Station(static_cast<zabs::AstronomyModel>(state.range(0)));
  zabs::SkyViewModel model;
  model.Update(in, kStart);
  for (auto _ : state) {
    in.Station.AzActual += 0.001;
    benchmark::DoNotOptimize(&model.Update(in, kStart));
  }
}
BENCHMARK(BM_SkyStateTick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The first tick of each new minute, minute after minute.
void BM_SkyStateNewMinute(benchmark::State& state) {
  const zabs::SkyViewInput in = Station(static_cast<zabs::AstronomyModel>(state.range(0)));
  zabs::SkyViewModel model;
  double utc = kStart;
  model.Update(in, utc);
  for (auto _ : state) {
    utc += 1.0 / 1440.0;
    benchmark::DoNotOptimize(&model.Update(in, utc));
  }
}
BENCHMARK(BM_SkyStateNewMinute)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The window opened or a setting changed: everything from nothing.
void BM_SkyStateFromNothing(benchmark::State& state) {
  const zabs::SkyViewInput in = Station(static_cast<zabs::AstronomyModel>(state.range(0)));
  for (auto _ : state) {
    zabs::SkyViewModel model;
    benchmark::DoNotOptimize(&model.Update(in, kStart));
  }
}
BENCHMARK(BM_SkyStateFromNothing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setFont(QFont(QStringLiteral("Liberation Sans")));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
