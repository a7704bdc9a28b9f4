// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Draws the sky view from its state (sky/SkyViewState.h) with QPainter alone: the
// polar chart with the antenna, the target, the bodies and their paths, the park
// position and the shaded elevation stop and soft limits; beside it the Moon's
// figures and a legend; below both the Moon's day. Everything scales with the size
// drawn into; nothing is computed here but pixels.

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSize>

#include "sky/SkyViewState.h"

namespace zabs::ui {

// Where each piece of the picture goes at a given size.
struct SkyViewLayout {
  double Scale = 1;          // 1 at the default size (720 × 600)
  double FontPixels = 13;    // the text's height
  QPointF ChartCentre;       // the zenith
  double HorizonRadius = 0;  // pixels from the zenith to the horizon
  QRectF Panel;              // the figures and the legend
  QRectF DayPlot;            // the Moon's day: its frame
  QRectF DayText;            // the lines under it
};

inline constexpr QSize kSkyViewDefaultSize{720, 600};

SkyViewLayout SkyViewLayoutFor(QSize size);

// How the figures and the legend share the panel's height. At the usual spacing
// while both fit; when they do not, the legend's short entries (the markers of the
// antenna, the park position and the bodies) go two to a line; when that is not
// enough either, the figures close up, to no less than kFigureLineLeast of the
// font's height. Legend entries past the panel's bottom are left out.
inline constexpr double kFigureLineLeast = 1.15;
struct SkyPanelFit {
  double FigureLine = 0;  // pixels a figure row takes
  double LegendGap = 0;   // pixels between the figures and the legend
  int LegendColumns = 1;  // 1 or 2 (the short entries only)
  int LegendLines = 0;    // lines of the legend
  double Bottom = 0;      // where the legend's last line ends
  bool operator==(const SkyPanelFit&) const = default;
};
SkyPanelFit SkyPanelFitFor(const SkyViewLayout& layout, int figures, int shortEntries, int wideEntries);

// The pixel of a direction on the chart (north up, east to the right).
QPointF SkyChartPixel(const SkyViewLayout& layout, double azimuth, double elevation);

// The Moon's day plot: its elevation scale runs from this elevation at the bottom to
// 90 at the top, its time axis from MoonDayView::From to To.
inline constexpr double kDayPlotLowest = -20.0;

// Paints the whole view into `painter`'s device, `size` pixels large.
void PaintSkyView(QPainter& painter, QSize size, const SkyViewState& state);

// The colours that tell the markers apart (the legend shows them). All opaque: Qt's
// raster engine hands a translucent fill of any height to its thread pool, which
// costs more than the whole picture on a busy two-core machine.
namespace sky_colour {
inline const QColor Antenna{220, 0, 0};
inline const QColor Target{0, 150, 0};
inline const QColor Moon{165, 165, 180};
inline const QColor Sun{255, 200, 0};
inline const QColor Cassiopeia{170, 0, 170};
inline const QColor Cygnus{0, 110, 200};
inline const QColor OurMoonCurve{0, 0, 160};
inline const QColor DxMoonCurve{220, 110, 0};
inline const QColor CommonShade{172, 228, 172};
inline const QColor Limit{238, 205, 195};
inline const QColor Park{205, 178, 150};
}  // namespace sky_colour

}  // namespace zabs::ui
