// SPDX-License-Identifier: GPL-3.0-or-later
// The sky view window rendered offscreen: the Moon at the pixel its azimuth and
// elevation give, the antenna and target markers following the simulated rotator as
// the pointing step turns it, a body below the horizon not drawn, the Moon's day
// shaded exactly where the library finds the common windows, the figures and the
// legend within their panel, and no repaint for a state that did not change.

#include <QImage>
#include <QtTest>
#include <cmath>

#include "app/SkyViewPainter.h"
#include "app/SkyViewWindow.h"
#include "astro/AstroMath.h"
#include "astro/TrackRow.h"
#include "common/NumberText.h"
#include "motion/HysteresisPointing.h"
#include "port/ParallelPort.h"
#include "port/ReadCycle.h"
#include "port/SimulatedRotator.h"
#include "rotor/Decoding.h"
#include "rotor/DriveControl.h"
#include "astro/LocatorPosition.h"
#include "sky/SkyViewModel.h"

using namespace zabs;
using zabs::ui::SkyViewWindow;
namespace colour = zabs::ui::sky_colour;

namespace {

double At(int year, int month, int day, double hours) {
  return static_cast<double>(DayNumberFromDate(year, month, day)) + hours / 24.0;
}

// Berlin with a DX station near Boston; the Moon up for both in the small hours of
// 25 December 2026, the Sun down.
const double kNight = At(2026, 12, 25, 2.25);
const double kNoon = At(2026, 12, 25, 11.0);

SkyViewInput Berlin() {
  SkyViewInput in = SkyInputAt("JO62QM");
  in.Eme.DxLocator = "FN42KK";
  in.AntennaKnown = false;
  return in;
}

// The expected pixel of a direction, by the chart's own rule: north up, east right,
// zenith in the centre, the horizon at the layout's radius, elevation linear.
QPoint Expected(const ui::SkyViewLayout& l, double az, double el) {
  const double r = l.HorizonRadius * (90.0 - el) / 90.0;
  const double a = az * M_PI / 180.0;
  return {static_cast<int>(std::floor(l.ChartCentre.x() + r * std::sin(a))),
          static_cast<int>(std::floor(l.ChartCentre.y() - r * std::cos(a)))};
}

QImage Render(SkyViewWindow& window) { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); }

bool Same(const QColor& a, const QColor& b) { return a.rgb() == b.rgb(); }

bool Greenish(const QColor& c) { return c.green() - c.red() > 25 && c.green() - c.blue() > 25; }

// The pixels of exactly `colour` inside the chart's outer rim.
int CountInChart(const QImage& image, const ui::SkyViewLayout& l, const QColor& colour) {
  const double outer = l.HorizonRadius * kChartOuterRadius;
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (std::hypot(x + 0.5 - l.ChartCentre.x(), y + 0.5 - l.ChartCentre.y()) > outer) continue;
      if (Same(image.pixelColor(x, y), colour)) ++count;
    }
  }
  return count;
}

// One poll tick of the simulated rotator with the guards off: the read cycle, the
// decoding, the plain pointing rule's lines; then 200 ms until the next. (The sky
// view needs a station record that moves; the drive path itself is tested on the
// real station core.)
struct SimulatedStation {
  ManualClock clock;
  SimulatedRotator rotator{clock, 1, 60, 10};
  ParallelPort port{rotator};
  DecodeState work;
  HysteresisPointing pointing;
  std::uint16_t word = 0;

  void Tick(StationState& station) {
    const EncoderLines lines = RunReadCycle(port, clock, word);
    DecodeEncoders(station, lines, work);
    if (station.TrackingActive) {
      word = pointing.Decide(station).Word;
      port.WriteData(static_cast<std::uint8_t>(word));
    }
    clock.Advance(200000);
  }
};

}  // namespace

class SkyViewTest : public QObject {
  Q_OBJECT

 private slots:
  void moonMarkerAtItsPixelAtEverySize() {
    const SkyViewInput in = Berlin();
    SkyViewModel model;
    const SkyViewState& state = model.Update(in, kNight);
    // The Moon as the tracking table computes it for the same minute.
    StationState row = in.Station;
    row.TargetKind = TargetKind::Moon;
    TrackResult moon;
    QVERIFY(ComputeTrackTarget(row, in.Astronomy, state.Utc, 120, 0, moon));
    QVERIFY(moon.Elevation > 10);
    for (const QSize size : {ui::kSkyViewDefaultSize, QSize(1366, 700), QSize(480, 420)}) {
      SkyViewWindow window;
      window.resize(size);
      window.SetState(state);
      const QImage image = Render(window);
      QCOMPARE(image.size(), size);
      const ui::SkyViewLayout l = ui::SkyViewLayoutFor(size);
      const QPoint at = Expected(l, moon.Azimuth, moon.Elevation);
      QVERIFY2(Same(image.pixelColor(at), colour::Moon),
               (IntegerText(size.width()) + "x" + IntegerText(size.height()) + ": " +
                image.pixelColor(at).name().toStdString())
                   .c_str());
      // A marker, not a blot: a Moon radius and a half away it is gone.
      const int away = static_cast<int>(std::ceil(11 * l.Scale));
      QVERIFY(!Same(image.pixelColor(at + QPoint(0, away)), colour::Moon));
      QVERIFY(!Same(image.pixelColor(at - QPoint(away, 0)), colour::Moon));
    }
  }

  void markersFollowTheSimulatedAntenna() {
    SimulatedStation sim;
    SkyViewInput in = Berlin();
    StationState& st = in.Station;
    st.AzCode = st.ElCode = EncoderCode::Gray;
    st.AzPulsesPer360 = st.ElPulsesPer360 = 360;
    st.AzPrecision = st.ElPrecision = 1;
    st.AzOffset = 5;  // the reading is 5 degrees ahead of where the antenna points
    sim.rotator.FollowStation(&st);
    st.TargetKind = TargetKind::FixedPoint;
    st.AzTarget = 120;
    st.ElTarget = 30;
    st.TrackingActive = true;
    in.TargetShown = true;
    in.AntennaKnown = true;
    in.Eme.DxLocator.clear();

    SkyViewModel model;
    SkyViewWindow window;
    const ui::SkyViewLayout l = ui::SkyViewLayoutFor(window.size());
    auto antennaAt = [&](const QImage& image) {
      const QPoint at = Expected(l, st.AzActual - st.AzOffset, st.ElActual - st.ElOffset);
      return Same(image.pixelColor(at), colour::Antenna);
    };
    auto targetAt = [&](const QImage& image) {
      // The square's right edge, half its side from the centre.
      const QPoint at = Expected(l, st.AzTarget, st.ElTarget) + QPoint(static_cast<int>(9 * l.Scale), 0);
      return Same(image.pixelColor(at), colour::Target);
    };

    sim.Tick(st);
    window.SetState(model.Update(in, kNight));
    QImage image = Render(window);
    QVERIFY(antennaAt(image));
    QVERIFY(targetAt(image));
    const QPoint start = Expected(l, st.AzActual - st.AzOffset, st.ElActual);

    // About 20 s of pointing: the antenna turns toward the target, its marker with it.
    for (int i = 0; i < 100; ++i) {
      sim.Tick(st);
      window.SetState(model.Update(in, kNight));
    }
    image = Render(window);
    QVERIFY(antennaAt(image));
    QVERIFY(targetAt(image));
    const QPoint moved = Expected(l, st.AzActual - st.AzOffset, st.ElActual);
    QVERIFY((moved - start).manhattanLength() > 20);
    QVERIFY(!Same(image.pixelColor(start), colour::Antenna));

    // Until the antenna holds the target: the dot sits inside the target's square.
    for (int i = 0; i < 600 && sim.word != 0; ++i) sim.Tick(st);
    window.SetState(model.Update(in, kNight));
    image = Render(window);
    QVERIFY(sim.word == 0);
    QVERIFY(antennaAt(image));
    QVERIFY(targetAt(image));
    QVERIFY(std::fabs(st.AzActual - st.AzOffset - st.AzTarget) <= 1.0);

    // A new target: its marker moves, the antenna's stays.
    st.AzTarget = 200;
    st.ElTarget = 20;
    window.SetState(model.Update(in, kNight));
    image = Render(window);
    QVERIFY(targetAt(image));
    QVERIFY(antennaAt(image));
  }

  void bodyBelowTheHorizonIsNotDrawn() {
    const SkyViewInput in = Berlin();
    SkyViewModel model;
    SkyViewWindow window;
    const ui::SkyViewLayout l = ui::SkyViewLayoutFor(window.size());

    window.SetState(model.Update(in, kNight));
    const SkyViewState& night = window.State();
    QVERIFY(night.Bodies[1].Now.Elevation < 0);  // the Sun at 02:15 UTC in December
    QCOMPARE(CountInChart(Render(window), l, colour::Sun), 0);

    window.SetState(model.Update(in, kNoon));
    const SkyDirection sun = window.State().Bodies[1].Now;
    QVERIFY(sun.Elevation > 5);
    const QImage image = Render(window);
    QVERIFY(CountInChart(image, l, colour::Sun) > 50);
    QVERIFY(Same(image.pixelColor(Expected(l, sun.Azimuth, sun.Elevation)), colour::Sun));
  }

  void commonWindowShadedWhereTheLibraryFindsIt() {
    SkyViewInput in = Berlin();
    in.Eme.MinElevation = 5;
    SkyViewModel model;
    SkyViewWindow window;
    window.SetState(model.Update(in, kNight));
    const SkyViewState& state = window.State();

    // The windows computed from the two stations' own scans.
    const auto dxPlace = *LocatorToPosition("FN42KK");
    const BodyEphemeris ours(SkyBody::Moon, in.Station, in.Astronomy);
    const BodyEphemeris dx(SkyBody::Moon, DxStationState(in.Station, dxPlace), DxAstronomy(in.Astronomy));
    auto scan = [&](const BodyEphemeris& b) {
      const ElevationAt f = [&b](double t) { return std::optional<double>(b.Direction(t)->Elevation); };
      return ScanElevation(f, state.Utc, state.Utc + 1.0, 5.0).Above;
    };
    const std::vector<TimeWindow> common = IntersectWindows(scan(ours), scan(dx));
    QCOMPARE(common.size(), std::size_t{2});  // one open at now, one from the evening on
    QCOMPARE(state.MoonDay.Lines.back(), CommonMoonText(common, 24) + " (both above 5.0\u00B0)");

    const QImage image = Render(window);
    const ui::SkyViewLayout l = ui::SkyViewLayoutFor(window.size());
    const QRectF plot = l.DayPlot;
    const MoonDayView& day = state.MoonDay;
    auto xOf = [&](double t) { return plot.left() + (t - day.From) / (day.To - day.From) * plot.width(); };
    const int y = static_cast<int>(plot.top()) + 3;  // near 90 degrees: no curve there tonight
    int shaded = 0;
    for (int x = static_cast<int>(plot.left()) + 3; x < static_cast<int>(plot.right()) - 3; ++x) {
      bool inside = false, edge = std::fabs(x - xOf(day.Now)) < 3;
      for (const TimeWindow& w : common) {
        inside = inside || (x + 0.5 > xOf(w.Start) && x + 0.5 < xOf(w.End));
        edge = edge || std::fabs(x + 0.5 - xOf(w.Start)) < 2 || std::fabs(x + 0.5 - xOf(w.End)) < 2;
      }
      if (edge) continue;
      QVERIFY2(Greenish(image.pixelColor(x, y)) == inside,
               ("x " + IntegerText(x) + " (" + FormatFixed((x - plot.left()) / plot.width(), 3) +
                " of the plot): " + image.pixelColor(x, y).name().toStdString())
                   .c_str());
      shaded += inside;
    }
    QVERIFY(shaded > 50);
  }

  // The figures and the legend share the panel: the usual spacing while they fit,
  // the legend two to a line and the figures closed up when the DX station, a band
  // and the soft limits give the panel all it can hold; at the default size and
  // larger every row and every legend entry stays inside the panel.
  void figuresAndLegendFitThePanel() {
    struct Case {
      const char* name;
      const char* dx;
      std::uint16_t band;
      bool limits;
      int legendColumns;
    };
    const Case cases[] = {
        {"alone, no band", "", 0, false, 1},
        {"DX station, band, soft limits", "FN42KK", 1296, true, 2},
    };
    for (const Case& c : cases) {
      SkyViewInput in = Berlin();
      in.Eme.DxLocator = c.dx;
      in.Station.MoonBand = c.band;
      if (c.limits) in.Limits = AntennaLimits{30, 330, -10, 90};
      SkyViewModel model;
      const SkyViewState& state = model.Update(in, kNight);
      const int figures = static_cast<int>(state.Figures.size());
      const int wide = c.limits ? 3 : 2;  // the target, the elevation stop, the soft limits
      for (const QSize size : {ui::kSkyViewDefaultSize, QSize(1366, 700), QSize(900, 900)}) {
        const std::string where =
            std::string(c.name) + ", " + IntegerText(size.width()) + "x" + IntegerText(size.height());
        const ui::SkyViewLayout l = ui::SkyViewLayoutFor(size);
        const ui::SkyPanelFit fit = ui::SkyPanelFitFor(l, figures, 6, wide);
        QVERIFY2(fit.Bottom <= l.Panel.bottom() + 1e-6, where.c_str());
        QVERIFY2(fit.FigureLine >= l.FontPixels * ui::kFigureLineLeast - 1e-9, where.c_str());
        if (size == ui::kSkyViewDefaultSize) {
          QVERIFY2(fit.LegendColumns == c.legendColumns, where.c_str());
          if (c.legendColumns == 1) QCOMPARE(fit.FigureLine, l.FontPixels * 1.35);
        }
      }
    }
  }

  // The Sun near the Moon: its row in the warning colour, inside the panel.
  void sunNearTheMoonIsDrawnAsAWarning() {
    SkyViewInput in = Berlin();
    SkyViewModel model;
    SkyViewState state = model.Update(in, kNight);
    auto warningPixels = [&state] {
      SkyViewWindow window;
      window.resize(ui::kSkyViewDefaultSize);
      window.SetState(state);
      const QImage image = Render(window);
      const QRect panel = ui::SkyViewLayoutFor(image.size()).Panel.toAlignedRect();
      int count = 0;
      for (int y = panel.top(); y <= panel.bottom() && y < image.height(); ++y) {
        for (int x = panel.left(); x <= panel.right() && x < image.width(); ++x) {
          const QColor c = image.pixelColor(x, y);
          if (c.red() > 120 && c.green() < 60 && c.blue() < 60) ++count;
        }
      }
      return count;
    };
    const int calm = warningPixels();
    for (FigureRow& row : state.Figures) {
      if (row.Label == "Sun distance") row.Warning = true;
    }
    QVERIFY(warningPixels() > calm + 20);
  }

  void repaintsOnlyWhenTheStateChanges() {
    SkyViewInput in = Berlin();
    in.AntennaKnown = true;
    SkyViewModel model;
    SkyViewWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.SetState(model.Update(in, kNight)));
    QTRY_VERIFY(window.PaintCount() > 0);
    QCoreApplication::processEvents();
    const int painted = window.PaintCount();

    // Poll ticks in the same minute with the antenna standing: nothing to draw.
    for (int i = 0; i < 5; ++i) QVERIFY(!window.SetState(model.Update(in, kNight + i * 0.2 / 86400.0)));
    QCoreApplication::processEvents();
    QCOMPARE(window.PaintCount(), painted);

    // The antenna turns: one paint, however many states came before it.
    in.Station.AzActual = 10;
    QVERIFY(window.SetState(model.Update(in, kNight)));
    in.Station.AzActual = 11;
    QVERIFY(window.SetState(model.Update(in, kNight)));
    QTRY_COMPARE(window.PaintCount(), painted + 1);
    QCoreApplication::processEvents();
    QCOMPARE(window.PaintCount(), painted + 1);
  }

  void rememberedPlaceStaysOnTheScreen() {
    SkyViewWindow window;
    window.RestoreGeometry({-5000, -5000, 600, 450});
    const SkyViewGeometry g = window.CurrentGeometry();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(screen.contains(QPoint(g.Left, g.Top)));
    QCOMPARE(g.Width, 600);
    QCOMPARE(g.Height, 450);
    window.RestoreGeometry({screen.x() + 10, screen.y() + 20, 500, 430});
    QCOMPARE(window.CurrentGeometry(), (SkyViewGeometry{screen.x() + 10, screen.y() + 20, 500, 430}));
  }
};

QTEST_MAIN(SkyViewTest)
#include "SkyViewTest.moc"
