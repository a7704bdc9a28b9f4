// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SkyViewPainter.h"

#include <QFontMetricsF>
#include <QPolygonF>
#include <algorithm>
#include <cstdint>
#include <cmath>
#include <functional>
#include <vector>

#include "app/TravelRangePainter.h"
#include "common/NumberText.h"
#include "sky/SkyProjection.h"

namespace zabs::ui {

namespace {

// Turns a finished sky view state into pixels, computing no astronomy of its own. PaintSkyView
// derives one layout from the size and hands it to three painters in turn, for the chart, the
// panel and the Moon's day, which share nothing but that layout, the state and the QPainter.
// Within a painter, later drawing covers earlier drawing, so the order of the steps is the order
// of the layers. The helpers leave their pen, brush and font set on the painter, so a step has to
// set what it needs before it draws.
const QColor kText{30, 30, 30};
const QColor kFaint{110, 110, 120};
const QColor kWarning{180, 0, 0};  // a figure that warns (the Sun near the Moon)
const QColor kGrid{200, 200, 210};
const QColor kGridOnShade{140, 200, 140};
const QColor kHorizon{60, 60, 60};
const QColor kSky{247, 250, 255};
const QColor kBelowHorizon{228, 228, 228};
const QColor kBelowStop{196, 196, 196};
const QColor kLimit = sky_colour::Limit;
const QColor kPast{238, 238, 238};
const QColor kCommonText{0, 110, 0};

QString Qs(const std::string& s) { return QString::fromStdString(s); }

// Size and weight are both replaced, so making a font from one set earlier does not add up the
// scaling. Qt accepts only pixel sizes above 0, hence the floor of 1.
QFont FontOf(const QPainter& painter, double pixels, bool bold = false) {
  QFont f = painter.font();
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
  f.setBold(bold);
  return f;
}

QColor BodyColour(SkyBody body) {
  switch (body) {
    case SkyBody::Moon: return sky_colour::Moon;
    case SkyBody::Sun: return sky_colour::Sun;
    case SkyBody::Cassiopeia: return sky_colour::Cassiopeia;
    case SkyBody::Cygnus: return sky_colour::Cygnus;
  }
  return kText;
}

// The path's colour: the body's, darker for the pale ones, lightened toward white
// (opaque: a translucent stroke costs several times as much to draw).
QColor PathColour(SkyBody body) {
  const QColor c = body == SkyBody::Moon  ? QColor(120, 120, 150)
                   : body == SkyBody::Sun ? QColor(230, 150, 0)
                                          : BodyColour(body);
  const double k = 0.6;  // as 60 % of the colour over white
  // Each channel moves 40 % of the way to full: 0 becomes 0.4 and 1 stays 1. The Sun's red of 230
  // is 0.902, which gives 0.4 + 0.541 = 0.941, or 240.
  return QColor::fromRgbF(static_cast<float>(1 - k + k * c.redF()),
                          static_cast<float>(1 - k + k * c.greenF()),
                          static_cast<float>(1 - k + k * c.blueF()));
}

// HorizonRadius is the length of one unit of the projection, so elevations below the horizon give
// a radius beyond it, as far as kChartOuterRadius at the chart's edge.
double Radius(const SkyViewLayout& l, double elevation) {
  return l.HorizonRadius * RadiusOfElevation(elevation);
}

QRectF Circle(QPointF centre, double r) { return {centre.x() - r, centre.y() - r, 2 * r, 2 * r}; }

// --- markers ---

void BodyMarker(QPainter& p, const SkyViewLayout& l, SkyBody body, QPointF at) {
  // Scale is all that is read from the layout, so the legend can get smaller markers by passing a
  // copy of the layout with a smaller Scale.
  const double s = l.Scale;
  const QColor fill = BodyColour(body);
  p.setBrush(fill);
  switch (body) {
    case SkyBody::Moon:
      p.setPen(QPen(QColor(60, 60, 80), 1.0 * s));
      p.drawEllipse(at, 7 * s, 7 * s);
      break;
    case SkyBody::Sun: {
      p.setPen(QPen(QColor(200, 120, 0), 1.5 * s));
      // Eight rays, 45 degrees apart, from 9 to 12 units out, which leaves a gap round the disc of
      // radius 7.
      for (int k = 0; k < 8; ++k) {
        const double a = k * M_PI / 4;
        p.drawLine(at + QPointF(std::cos(a), std::sin(a)) * 9 * s,
                   at + QPointF(std::cos(a), std::sin(a)) * 12 * s);
      }
      p.setPen(QPen(QColor(200, 120, 0), 1.0 * s));
      p.drawEllipse(at, 7 * s, 7 * s);
      break;
    }
    case SkyBody::Cassiopeia: {
      p.setPen(QPen(fill.darker(150), 1.0 * s));
      QPolygonF tri;
      tri << at + QPointF(0, -8 * s) << at + QPointF(7 * s, 5 * s) << at + QPointF(-7 * s, 5 * s);
      p.drawPolygon(tri);
      break;
    }
    case SkyBody::Cygnus: {
      p.setPen(QPen(fill.darker(150), 1.0 * s));
      QPolygonF diamond;
      diamond << at + QPointF(0, -8 * s) << at + QPointF(7 * s, 0) << at + QPointF(0, 8 * s)
              << at + QPointF(-7 * s, 0);
      p.drawPolygon(diamond);
      break;
    }
  }
}

void AntennaMarker(QPainter& p, double s, QPointF at) {
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(sky_colour::Antenna, 2.5 * s));
  p.drawEllipse(at, 10 * s, 10 * s);
  p.setPen(Qt::NoPen);
  p.setBrush(sky_colour::Antenna);
  p.drawEllipse(at, 3 * s, 3 * s);
}

// Square and antenna ring are both unfilled and differ in reach, so both can be read when the
// antenna is on the target: the square's sides lie 9 units out and its corners 12.7, the ring 10.
void TargetMarker(QPainter& p, double s, QPointF at) {
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(sky_colour::Target, 3 * s, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.drawRect(QRectF(at.x() - 9 * s, at.y() - 9 * s, 18 * s, 18 * s));
}

// The disc follows Scale but the letter follows FontPixels, which stops shrinking at 11, so in a
// small window the letter fills more of the disc.
void ParkMarker(QPainter& p, const SkyViewLayout& l, QPointF at) {
  const double s = l.Scale;
  p.setPen(Qt::NoPen);
  p.setBrush(sky_colour::Park);
  p.drawEllipse(at, 9 * s, 9 * s);
  p.setPen(QColor(90, 50, 10));
  p.setFont(FontOf(p, l.FontPixels * 0.8, true));
  p.drawText(Circle(at, 9 * s), Qt::AlignCenter, QStringLiteral("P"));
}

// --- the rotator's travel ---

// The horizon mask and the keep-out zones shaded on the chart, the travel's rings
// around it, and the side and the plan in words at the chart's top left.
// The planned pass over the bodies' paths, its unwind marked.
template <typename At>
void PaintPlan(QPainter& p, const SkyViewLayout& l, const SkyTravelView& t, At at) {
  const double s = l.Scale;
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0, 120, 60), 2.0 * s, Qt::DotLine));
  // Each stretch is a polyline of its own; joining them would draw a line across the chart from
  // the end of one to the start of the next.
  for (const auto& stretch : t.PlannedTrack) {
    QPolygonF line;
    for (const SkyDirection& d : stretch) line << at(d);
    p.drawPolyline(line);
  }
  if (t.Unwind) {
    const QPointF q = at(*t.Unwind);
    p.setPen(QPen(ui::travel_colour::Overlap.darker(130), 2.0 * s));
    p.setBrush(QColor(255, 240, 200));
    p.drawEllipse(q, 8 * s, 8 * s);
    p.setFont(FontOf(p, l.FontPixels * 0.8, true));
    p.drawText(Circle(q, 8 * s), Qt::AlignCenter, QStringLiteral("U"));
  }
}

// Runs after the bands and the grid and before the paths and markers, so its shading hides the
// former and never the latter. `at` is the chart's own projection, passed in so that shapes and
// markers land on the same pixels.
template <typename At>
void PaintTravel(QPainter& p, const SkyViewLayout& l, const SkyTravelView& t, At at) {
  const double s = l.Scale;
  const Mechanics& m = t.Mech;
  p.setPen(Qt::NoPen);
  if (!m.HorizonMask.empty()) {
    QPolygonF mask;
    // The outline follows the mask's elevation once round, then comes back along the horizon,
    // enclosing what lies between the two. Both runs include 0 and 360 so that the shape closes at
    // north.
    for (int az = 0; az <= 360; az += 2) mask << at({static_cast<double>(az), m.MaskElevation(az)});
    for (int az = 360; az >= 0; az -= 2) mask << at({static_cast<double>(az), 0.0});
    p.setBrush(ui::travel_colour::Mask);
    p.drawPolygon(mask);
  }
  for (const KeepOutZone& z : m.KeepOut) {
    // The zone is walked upward in azimuth from AzFrom, along the lower edge and back along the
    // upper one. Its edges are arcs on the chart, so they are cut into steps of about 2 degrees: a
    // span of 30 gives 15 steps and 16 points an edge. At least 2 steps are taken, which also
    // keeps the division by `steps` valid for a very narrow zone.
    const double span = NormalizeSkyAz(z.AzTo - z.AzFrom);
    QPolygonF zone;
    const int steps = std::max(2, static_cast<int>(span / 2));
    for (int i = 0; i <= steps; ++i)
      zone << at({z.AzFrom + span * i / steps, std::max(z.ElFrom, kChartLowestElevation)});
    for (int i = steps; i >= 0; --i) zone << at({z.AzFrom + span * i / steps, std::min(z.ElTo, 90.0)});
    p.setBrush(QBrush(ui::travel_colour::KeepOut.darker(130), Qt::BDiagPattern));
    p.setPen(QPen(ui::travel_colour::KeepOut.darker(150), 1.0 * s));
    p.drawPolygon(zone);
    p.setPen(Qt::NoPen);
  }
  ui::TravelPosition position;
  position.TravelAz = t.TravelAz;
  position.Reading = t.Reading;
  position.Candidates = t.Candidates;
  const double outer = l.HorizonRadius * kChartOuterRadius;
  // The rings start 3 units outside the chart's edge, so they do not cover its outermost band.
  ui::TravelRangePainter(m, position).PaintRings(p, l.ChartCentre, outer + 3 * s, s * 0.8);
  p.setFont(FontOf(p, l.FontPixels * 0.85));
  p.setPen(kText);
  const QPointF corner(l.ChartCentre.x() - outer - l.FontPixels * 1.5,
                       l.ChartCentre.y() - outer - l.FontPixels * 1.2);
  p.drawText(corner, Qs(t.SideText));
  if (!t.PlanText.empty()) p.drawText(corner + QPointF(0, l.FontPixels * 1.1), Qs(t.PlanText));
}

// --- the chart ---

void PaintChart(QPainter& p, const SkyViewLayout& l, const SkyViewState& st) {
  const double s = l.Scale;
  const double outer = l.HorizonRadius * kChartOuterRadius;
  const QPointF c = l.ChartCentre;
  // Every direction drawn on the chart goes through here and is clamped to the chart, unlike in
  // SkyChartPixel. Y is subtracted because the projection counts it toward north and the screen
  // counts it downward.
  auto at = [&l](const SkyDirection& d) {
    const DiscPoint q = ClampToChart(ProjectToDisc(d.Azimuth, d.Elevation));
    return QPointF(l.ChartCentre.x() + l.HorizonRadius * q.X, l.ChartCentre.y() - l.HorizonRadius * q.Y);
  };

  // The bands of the chart, each an opaque disc over the one outside it (cheaper
  // than ring shapes): below the elevation stop, down to it, the sky; and in place
  // of them, where the soft limits forbid, the limits' shade.
  const auto& lim = st.Limits;
  // The order of the tests is the order of precedence: the limits' shade wins over the elevation
  // stop, and the stop over the horizon, so a stop above 0 also greys the sky beneath it.
  auto bandColour = [&](double el) {
    if (lim && (el < lim->ElMin || el > lim->ElMax)) return kLimit;
    if (el < st.ElevationStop) return kBelowStop;
    return el < 0 ? kBelowHorizon : kSky;
  };
  // Ascending elevations run from the rim inward, so each smaller disc leaves only its ring of the
  // previous one visible. With a stop of 5 and limits of 20 to 80, the discs at the lowest
  // elevation, 0 and 5 all get the limits' shade, the one at 20 the sky, and the one at 80 the
  // shade again.
  std::vector<double> bounds{kChartLowestElevation, st.ElevationStop, 0.0};
  if (lim) bounds.insert(bounds.end(), {lim->ElMin, lim->ElMax});
  std::sort(bounds.begin(), bounds.end());
  p.setPen(Qt::NoPen);
  for (double b : bounds) {
    if (b < kChartLowestElevation || b >= 90.0) continue;
    // The colour is asked for just above the bound, since the disc covers what lies higher. At
    // exactly ElMax the test `el > ElMax` would fail and the forbidden cap round the zenith would
    // be painted as sky.
    p.setBrush(bandColour(b + 1e-9));
    const double r = Radius(l, b);
    p.drawEllipse(c, r, r);
  }
  if (lim) {
    // The azimuths beyond the limits: from AzMax on round to AzMin.
    const double sweep = std::clamp(360.0 - (lim->AzMax - lim->AzMin), 0.0, 360.0);
    if (sweep > 0) {
      p.setBrush(kLimit);
      // Qt counts pie angles in sixteenths of a degree, anticlockwise from three o'clock, while
      // azimuth runs clockwise from north; hence 90 minus the azimuth and a negative sweep. For
      // limits of 90 to 270 the pie starts at -180 degrees, which is west, and sweeps 180 degrees
      // clockwise through north to east. Limits spanning 360 degrees or more leave a sweep of 0
      // and no pie.
      p.drawPie(Circle(c, outer), static_cast<int>(std::lround((90.0 - lim->AzMax) * 16)),
                -static_cast<int>(std::lround(sweep * 16)));
    }
  }
  if (st.ElevationStop > kChartLowestElevation) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kFaint, 1.0 * s, Qt::DashLine));
    p.drawEllipse(c, Radius(l, st.ElevationStop), Radius(l, st.ElevationStop));
  }

  // Rings every 15 degrees, spokes every 30, labelled.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kGrid, 1.0 * s));
  for (int el = 15; el < 90; el += 15) p.drawEllipse(c, Radius(l, el), Radius(l, el));
  for (int az = 0; az < 360; az += 30) {
    p.drawLine(c,
               QPointF(c.x() + outer * std::sin(az * M_PI / 180), c.y() - outer * std::cos(az * M_PI / 180)));
  }
  p.setPen(QPen(kHorizon, 1.5 * s));
  p.drawEllipse(c, l.HorizonRadius, l.HorizonRadius);
  p.setPen(QPen(kFaint, 1.0 * s));
  p.drawEllipse(c, outer, outer);

  p.setFont(FontOf(p, l.FontPixels * 0.8));
  p.setPen(kFaint);
  // The elevation labels stand at azimuth 15, halfway between the spokes at 0 and 30, so no spoke
  // runs through the figures.
  for (int el = 15; el < 90; el += 15) {
    const QPointF q = at({15.0, static_cast<double>(el)});
    p.drawText(QRectF(q.x() - 20 * s, q.y() - 8 * s, 40 * s, 16 * s), Qt::AlignCenter,
               Qs(IntegerText(el)) + QChar(0x00B0));
  }
  p.setFont(FontOf(p, l.FontPixels, true));
  p.setPen(kText);
  const double labelRadius = outer + l.FontPixels * 0.9;
  for (int az = 0; az < 360; az += 30) {
    const QString text = az == 0     ? QStringLiteral("N")
                         : az == 90  ? QStringLiteral("E")
                         : az == 180 ? QStringLiteral("S")
                         : az == 270 ? QStringLiteral("W")
                                     : Qs(IntegerText(az));
    const QPointF q(c.x() + labelRadius * std::sin(az * M_PI / 180),
                    c.y() - labelRadius * std::cos(az * M_PI / 180));
    p.drawText(QRectF(q.x() - 2 * l.FontPixels, q.y() - l.FontPixels, 4 * l.FontPixels, 2 * l.FontPixels),
               Qt::AlignCenter, text);
  }

  if (st.Travel) PaintTravel(p, l, *st.Travel, at);
  if (st.Park.Shown) ParkMarker(p, l, at(st.Park.Direction));

  // Paths and hour ticks, under the markers.
  p.setFont(FontOf(p, l.FontPixels * 0.75));
  // Paths of all bodies are drawn before any marker, which is why the bodies are gone through
  // twice; in a single pass one body's path could cross another's marker.
  for (const SkyBodyView& b : st.Bodies) {
    if (!b.Computed) continue;
    p.setPen(QPen(PathColour(b.Body), 1.6 * s));
    p.setBrush(Qt::NoBrush);
    for (const auto& stretch : b.Path) {
      QPolygonF line;
      for (const SkyDirection& d : stretch) line << at(d);
      p.drawPolyline(line);
    }
    for (const SkyHourTick& t : b.Ticks) {
      const QPointF q = at(t.Direction);
      p.setPen(Qt::NoPen);
      p.setBrush(BodyColour(b.Body).darker(160));
      p.drawEllipse(q, 2.2 * s, 2.2 * s);
      // Ticks are drawn for every computed body, but only the Moon's carry their label.
      if (b.Body == SkyBody::Moon) {
        p.setPen(kFaint);
        p.drawText(QPointF(q.x() + 4 * s, q.y() - 3 * s), Qs(t.Label));
      }
    }
  }

  if (st.Travel) PaintPlan(p, l, *st.Travel, at);

  // The bodies where they are now, above the horizon only.
  p.setFont(FontOf(p, l.FontPixels * 0.9));
  for (const SkyBodyView& b : st.Bodies) {
    // Written as a negated comparison so that an elevation that is not a number is skipped too.
    if (!b.Computed || !(b.Now.Elevation >= 0)) continue;
    const QPointF q = at(b.Now);
    BodyMarker(p, l, b.Body, q);
    p.setPen(kText);
    p.drawText(QPointF(q.x() + 11 * s, q.y() - 6 * s), Qs(b.Name));
  }

  // The target, the antenna and the line between them while tracking.
  if (st.Tracking && st.Antenna.Shown && st.Target.Shown) {
    p.setPen(QPen(QColor(60, 60, 60), 1.5 * s, Qt::DashLine));
    p.drawLine(at(st.Antenna.Direction), at(st.Target.Direction));
  }
  if (st.Target.Shown) TargetMarker(p, s, at(st.Target.Direction));
  if (st.Antenna.Shown) AntennaMarker(p, s, at(st.Antenna.Direction));
}

// --- the figures and the legend ---

// The title's and the time's lines above the figures, in lines.
constexpr double kPanelHeadLines = 1.1 + 1.2;

void PaintPanel(QPainter& p, const SkyViewLayout& l, const SkyViewState& st) {
  const QRectF r = l.Panel;
  const double s = l.Scale;
  const double line = l.FontPixels * 1.35;
  double y = r.top();
  // The legend's entries: its short ones may go two to a line.
  struct Entry {
    QString text;
    std::function<void(QPointF)> draw;
    bool wide;
  };
  std::vector<Entry> legend;
  p.setPen(kText);
  p.setFont(FontOf(p, l.FontPixels * 1.1, true));
  p.drawText(QRectF(r.left(), y, r.width(), line), Qt::AlignLeft | Qt::AlignVCenter, Qs(st.FiguresTitle));
  // This step and the 1.2 after the time's line must add up to kPanelHeadLines, because
  // SkyPanelFitFor reserves the height of the head by that constant.
  y += line * 1.1;
  p.setFont(FontOf(p, l.FontPixels * 0.9));
  p.setPen(kFaint);
  p.drawText(QRectF(r.left(), y, r.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
             Qs(st.TimeText) + QStringLiteral(", ") + Qs(st.ModelText));
  y += line * 1.2;
  p.setFont(FontOf(p, l.FontPixels));
  const QFontMetricsF fm(p.font());
  const double small = 0.7;  // the legend's markers, smaller than the chart's
  // The drawing functions below hold references to this copy and to the other locals. That is
  // valid because the legend is used up before this function returns.
  SkyViewLayout markers = l;
  markers.Scale = s * small;
  legend.push_back({QStringLiteral("Antenna"), [&](QPointF at) { AntennaMarker(p, s * small, at); }, false});
  legend.push_back(
      {st.TargetName.empty() ? QStringLiteral("Target") : QStringLiteral("Target: ") + Qs(st.TargetName),
       [&](QPointF at) { TargetMarker(p, s * small, at); }, true});
  legend.push_back({QStringLiteral("Park position"),
                    [&](QPointF at) {
                      p.setPen(Qt::NoPen);
                      p.setBrush(sky_colour::Park);
                      p.drawEllipse(at, 7 * s, 7 * s);
                    },
                    false});
  for (SkyBody b : kSkyBodies) {
    // The loop variable is captured by value; by reference, it would be gone by the time the entry
    // is drawn.
    legend.push_back(
        {QString::fromLatin1(SkyBodyName(b)), [&, b](QPointF at) { BodyMarker(p, markers, b, at); }, false});
  }
  legend.push_back({QStringLiteral("Below the ") + Qs(FormatFixed(st.ElevationStop, 0)) + QChar(0x00B0) +
                        QStringLiteral(" elevation stop"),
                    [&](QPointF at) {
                      p.setPen(Qt::NoPen);
                      p.setBrush(kBelowStop);
                      p.drawRect(QRectF(at.x() - 7 * s, at.y() - 6 * s, 14 * s, 12 * s));
                    },
                    true});
  if (st.Limits) {
    legend.push_back({QStringLiteral("Beyond the soft limits"),
                      [&](QPointF at) {
                        p.setPen(Qt::NoPen);
                        p.setBrush(kLimit);
                        p.drawRect(QRectF(at.x() - 7 * s, at.y() - 6 * s, 14 * s, 12 * s));
                      },
                      true});
  }
  // Counted after the last entry is added, since the fit depends on how many of each kind there
  // are: the limits' entry, for one, is present only when limits are set.
  const int wide =
      static_cast<int>(std::count_if(legend.begin(), legend.end(), [](const Entry& e) { return e.wide; }));
  const SkyPanelFit fit =
      SkyPanelFitFor(l, static_cast<int>(st.Figures.size()), static_cast<int>(legend.size()) - wide, wide);

  for (const FigureRow& row : st.Figures) {
    const QString value = Qs(row.Value);
    p.setPen(row.Warning ? kWarning : kFaint);
    // The value is drawn whole at the right edge, and the label gets what is left less half a font
    // height, so a long label is shortened instead of running into its figure.
    const QString label = fm.elidedText(Qs(row.Label), Qt::ElideRight,
                                        r.width() - fm.horizontalAdvance(value) - l.FontPixels * 0.5);
    p.drawText(QRectF(r.left(), y, r.width(), fit.FigureLine), Qt::AlignLeft | Qt::AlignVCenter, label);
    p.setPen(row.Warning ? kWarning : kText);
    p.drawText(QRectF(r.left(), y, r.width(), fit.FigureLine), Qt::AlignRight | Qt::AlignVCenter, value);
    y += fit.FigureLine;
  }

  // The legend: each marker as the chart draws it; in the two-column form the short
  // entries first, two to a line, then the wide ones.
  y += fit.LegendGap;
  const double columnWidth = fit.LegendColumns == 2 ? r.width() / 2 : r.width();
  // Draws at the current `y`, which the callers advance. An entry whose line would end below the
  // panel is left out; the half pixel of tolerance keeps rounding from dropping a last line that
  // fits exactly. The painter's state is saved round the marker because markers change pen, brush
  // and, for some painters, more.
  auto place = [&](const Entry& e, double left, double width) {
    if (y + line > r.bottom() + 0.5) return;
    const double swatchX = left + 12 * s;
    const double textX = left + 28 * s;
    p.save();
    e.draw(QPointF(swatchX, y + line / 2));
    p.restore();
    p.setPen(kText);
    p.drawText(QRectF(textX, y, left + width - textX, line), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(e.text, Qt::ElideRight, left + width - textX));
  };
  if (fit.LegendColumns == 1) {
    for (const Entry& e : legend) {
      place(e, r.left(), r.width());
      y += line;
    }
  } else {
    // `column` flips between 0 and 1, and a line is used up on returning to 0. Three short entries
    // go left, right, left, and the step after the loop closes the half-filled line, which makes 2
    // lines, the same as (3 + 1) / 2 in SkyPanelFitFor.
    int column = 0;
    for (const Entry& e : legend) {
      if (e.wide) continue;
      place(e, r.left() + column * columnWidth, columnWidth);
      column = 1 - column;
      if (column == 0) y += line;
    }
    if (column == 1) y += line;
    for (const Entry& e : legend) {
      if (!e.wide) continue;
      place(e, r.left(), r.width());
      y += line;
    }
  }
}

// --- the Moon's day ---

void PaintMoonDay(QPainter& p, const SkyViewLayout& l, const SkyViewState& st) {
  const MoonDayView& d = st.MoonDay;
  const QRectF r = l.DayPlot;
  const double s = l.Scale;
  // An empty or reversed span draws nothing, the texts included; `x` below divides by this span.
  if (!(d.To > d.From)) return;
  auto x = [&](double t) { return r.left() + (t - d.From) / (d.To - d.From) * r.width(); };
  // The scale covers 110 degrees, from 90 at the top to -20 at the bottom, so an elevation of 35
  // falls halfway down: (90 - 35) / 110 = 0.5.
  auto y = [&](double el) { return r.top() + (90.0 - el) / (90.0 - kDayPlotLowest) * r.height(); };

  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawRect(r);
  p.setBrush(kPast);
  p.drawRect(QRectF(r.left(), r.top(), x(d.Now) - r.left(), r.height()));

  // The hours both stations see the Moon high enough, under the grid.
  p.setPen(Qt::NoPen);
  p.setBrush(sky_colour::CommonShade);
  for (const TimeWindow& w : d.Common)
    p.drawRect(QRectF(x(w.Start), r.top(), x(w.End) - x(w.Start), r.height()));
  // The bounds are exclusive, so an hour line exactly on a window's edge keeps the plain grid
  // colour.
  auto inCommon = [&d](double t) {
    return std::any_of(d.Common.begin(), d.Common.end(),
                       [t](const TimeWindow& w) { return t > w.Start && t < w.End; });
  };
  // A horizontal line: grey, and darker green across the shaded windows.
  auto across = [&](double el, const QPen& pen) {
    p.setPen(pen);
    p.drawLine(QPointF(r.left(), y(el)), QPointF(r.right(), y(el)));
    QPen shaded = pen;
    shaded.setColor(kGridOnShade);
    p.setPen(shaded);
    for (const TimeWindow& w : d.Common) p.drawLine(QPointF(x(w.Start), y(el)), QPointF(x(w.End), y(el)));
  };

  // Elevation lines with their labels left of the frame.
  p.setFont(FontOf(p, l.FontPixels * 0.8));
  for (int el = 0; el <= 90; el += 30) {
    if (el == 0) {
      p.setPen(QPen(kHorizon, 1.2 * s));
      p.drawLine(QPointF(r.left(), y(el)), QPointF(r.right(), y(el)));
    } else {
      across(el, QPen(kGrid, 1.0 * s));
    }
    p.setPen(kFaint);
    p.drawText(
        QRectF(r.left() - 3 * l.FontPixels, y(el) - l.FontPixels, 2.8 * l.FontPixels, 2 * l.FontPixels),
        Qt::AlignRight | Qt::AlignVCenter, Qs(IntegerText(el)) + QChar(0x00B0));
  }
  across(d.MinElevation, QPen(QColor(100, 150, 100), 1.0 * s, Qt::DashLine));

  // Every third whole UTC hour.
  const double firstHour = std::ceil(d.From * 8.0) / 8.0;
  for (double t = firstHour; t < d.To; t += 1.0 / 8.0) {
    const double hx = x(t);
    p.setPen(QPen(inCommon(t) ? kGridOnShade : kGrid, 1.0 * s));
    p.drawLine(QPointF(hx, r.top()), QPointF(hx, r.bottom()));
    // Rounding comes before the remainder, so a time a hair below a whole hour is not labelled
    // with the hour before; midnight comes out as 00.
    const auto hour = static_cast<std::int64_t>(std::llround(t * 24.0)) % 24;
    p.setPen(kFaint);
    p.drawText(QRectF(hx - 2 * l.FontPixels, r.bottom(), 4 * l.FontPixels, l.FontPixels * 1.35),
               Qt::AlignHCenter | Qt::AlignVCenter, Qs(IntegerText(hour, 2)));
  }
  p.drawText(QRectF(r.left() - 3 * l.FontPixels, r.bottom(), 2.8 * l.FontPixels, l.FontPixels * 1.35),
             Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("UTC"));

  p.save();
  // Samples may lie below the scale's lowest elevation, and their curve would run over the hour
  // labels without the clip. The restore after the curves lifts it again for what follows. Our
  // curve is drawn second and so lies on top where the two cross.
  p.setClipRect(r);
  auto curve = [&](const std::vector<ElevationSample>& samples, const QColor& colour) {
    QPolygonF line;
    for (const ElevationSample& e : samples) line << QPointF(x(e.Utc), y(e.Elevation));
    p.setPen(QPen(colour, 2.0 * s));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(line);
  };
  curve(d.Dx, sky_colour::DxMoonCurve);
  curve(d.Ours, sky_colour::OurMoonCurve);
  p.restore();

  p.setPen(QPen(Qt::black, 1.5 * s));
  p.drawLine(QPointF(x(d.Now), r.top()), QPointF(x(d.Now), r.bottom()));
  p.setFont(FontOf(p, l.FontPixels * 0.8));
  // The word sits in the lowest 12 degrees of the scale, from -8 down to -20, just right of the
  // line.
  p.drawText(QRectF(x(d.Now) + 3 * s, y(kDayPlotLowest + 12), 4 * l.FontPixels,
                    y(kDayPlotLowest) - y(kDayPlotLowest + 12)),
             Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("now"));
  // The frame comes last, so the fills and curves that reach the edge do not cover it.
  p.setPen(QPen(QColor(128, 128, 128), 1.0));
  p.setBrush(Qt::NoBrush);
  p.drawRect(r);

  // The texts: ours in our curve's colour, the DX station's in its, the common
  // windows in the shading's.
  p.setFont(FontOf(p, l.FontPixels));
  const QFontMetricsF fm(p.font());
  const double line = l.FontPixels * 1.35;
  // The colour goes by position, so the order of the lines matters: the first is ours, and the
  // second and third count as the DX station's and the common windows' only when there is a DX
  // curve. Otherwise all after the first are faint. DayText is three lines high.
  for (std::size_t i = 0; i < d.Lines.size(); ++i) {
    QColor colour = kText;
    if (i == 0)
      colour = sky_colour::OurMoonCurve;
    else if (!d.Dx.empty() && i == 1)
      colour = sky_colour::DxMoonCurve.darker(120);
    else if (!d.Dx.empty() && i == 2)
      colour = kCommonText;
    else
      colour = kFaint;
    p.setPen(colour);
    p.drawText(QRectF(l.DayText.left(), l.DayText.top() + i * line, l.DayText.width(), line),
               Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(Qs(d.Lines[i]), Qt::ElideRight, l.DayText.width()));
  }
}

}  // namespace

// Works downward from fixed needs: the day plot, its hour labels and three text lines are set
// aside first, and the chart and panel share the rest. At 720 by 600 the margin is 8, the plot 132
// high and the upper part 377.8, so the chart's square has that side and the panel is 310.2 wide.
// In a narrow window the square is held to 62 % of the width. The lower bounds keep lengths
// positive at tiny sizes, where the pieces may then reach past the edge.
SkyViewLayout SkyViewLayoutFor(QSize size) {
  SkyViewLayout l;
  const double w = size.width(), h = size.height();
  l.Scale = std::clamp(std::min(w / kSkyViewDefaultSize.width(), h / kSkyViewDefaultSize.height()), 0.5, 8.0);
  // The text stops shrinking at 11 pixels, reached at a scale of about 0.85, while markers and
  // margins go on down to a scale of 0.5.
  l.FontPixels = std::max(11.0, 13.0 * l.Scale);
  const double m = 8.0 * l.Scale;
  const double line = l.FontPixels * 1.35;
  const double textH = 3 * line + m / 2;
  const double plotH = std::max(60.0, 0.22 * h);
  const double topH = std::max(60.0, h - m - (plotH + line + textH) - m);
  const double side = std::max(60.0, std::min(topH, w * 0.62));
  const double outer = std::max(10.0, side / 2 - l.FontPixels * 1.6);
  l.HorizonRadius = outer / kChartOuterRadius;
  l.ChartCentre = QPointF(m + side / 2, m + topH / 2);
  l.Panel = QRectF(m + side + 2 * m, m, std::max(10.0, w - side - 4 * m), topH);
  const double yLabels = l.FontPixels * 3.2;
  l.DayPlot = QRectF(m + yLabels, m + topH + m, std::max(10.0, w - 2 * m - yLabels - l.FontPixels), plotH);
  l.DayText = QRectF(m, l.DayPlot.bottom() + line + m / 4, w - 2 * m, 3 * line);
  return l;
}

SkyPanelFit SkyPanelFitFor(const SkyViewLayout& l, int figures, int shortEntries, int wideEntries) {
  const double line = l.FontPixels * 1.35;
  const double room = l.Panel.height() - kPanelHeadLines * line;
  SkyPanelFit fit;
  fit.FigureLine = line;
  fit.LegendGap = line * 0.6;
  fit.LegendLines = shortEntries + wideEntries;
  // Reads the fit's fields at the time of the call, so it must be called again after any of them
  // changes.
  auto bottom = [&] {
    return l.Panel.top() + kPanelHeadLines * line + figures * fit.FigureLine + fit.LegendGap +
           fit.LegendLines * line;
  };
  fit.Bottom = bottom();
  if (fit.Bottom <= l.Panel.bottom()) return fit;
  fit.LegendColumns = 2;
  fit.LegendLines = (shortEntries + 1) / 2 + wideEntries;
  fit.Bottom = bottom();
  if (fit.Bottom <= l.Panel.bottom()) return fit;
  fit.LegendGap = line * 0.3;
  const double least = l.FontPixels * kFigureLineLeast;
  const double left = room - fit.LegendGap - fit.LegendLines * line;
  // The row height is held between the least readable spacing and the normal one. At the lower
  // bound the result may still overrun the panel; Bottom then lies below it, and PaintPanel leaves
  // out the entries that do not fit. The test for no figures avoids dividing by 0.
  fit.FigureLine = figures > 0 ? std::clamp(left / figures, least, line) : line;
  fit.Bottom = bottom();
  return fit;
}

QPointF SkyChartPixel(const SkyViewLayout& l, double azimuth, double elevation) {
  const DiscPoint q = ProjectToDisc(azimuth, elevation);
  return {l.ChartCentre.x() + l.HorizonRadius * q.X, l.ChartCentre.y() - l.HorizonRadius * q.Y};
}

// The layout depends on the size alone, so a caller can get the same pixels from SkyViewLayoutFor
// and SkyChartPixel. Saving and restoring keeps the render hints and pens from reaching the
// caller's painter.
void PaintSkyView(QPainter& p, QSize size, const SkyViewState& st) {
  const SkyViewLayout l = SkyViewLayoutFor(size);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
  PaintChart(p, l, st);
  PaintPanel(p, l, st);
  PaintMoonDay(p, l, st);
  p.restore();
}

}  // namespace zabs::ui
