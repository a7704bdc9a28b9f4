// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace zabs::ui {
namespace {

// A new pixmap's contents are undefined, so it is cleared first; what a glyph leaves unpainted
// then lets the button show through.
QPixmap Canvas(int size) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  return pm;
}

// The points assume the 16 by 16 canvas of GlyphIcon. As y grows downward, the tip at y = 3 points
// up and the one at y = 13 points down. Glyph::Down is handled by the default branch, and so would
// be any other value passed in.
void Arrow(QPainter& p, Glyph g) {
  QPolygonF tri;
  switch (g) {
    case Glyph::Left: tri << QPointF(3, 8) << QPointF(12, 2) << QPointF(12, 14); break;
    case Glyph::Right: tri << QPointF(13, 8) << QPointF(4, 2) << QPointF(4, 14); break;
    case Glyph::Up: tri << QPointF(8, 3) << QPointF(2, 12) << QPointF(14, 12); break;
    default: tri << QPointF(8, 13) << QPointF(2, 4) << QPointF(14, 4); break;
  }
  p.setPen(QPen(QColor(0, 0, 128), 1));
  p.setBrush(QColor(0, 0, 128));
  p.drawPolygon(tri);
}

}  // namespace

QIcon GlyphIcon(Glyph g) {
  QPixmap pm = Canvas(16);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  switch (g) {
    case Glyph::Left:
    case Glyph::Right:
    case Glyph::Up:
    case Glyph::Down: Arrow(p, g); break;
    case Glyph::TrackOn:
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0, 140, 0));
      p.drawPolygon(QPolygonF() << QPointF(4, 2) << QPointF(14, 8) << QPointF(4, 14));
      break;
    case Glyph::TrackOff:
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(180, 0, 0));
      p.drawRect(3, 3, 10, 10);
      break;
    case Glyph::Satellite:
      p.setPen(QPen(QColor(60, 60, 60), 1));
      p.setBrush(QColor(70, 110, 200));
      p.drawRect(1, 6, 5, 4);
      p.drawRect(10, 6, 5, 4);
      p.setBrush(QColor(200, 200, 200));
      p.drawEllipse(QPointF(8, 8), 2.5, 2.5);
      break;
    case Glyph::Sun:
      p.setPen(QPen(QColor(230, 150, 0), 1.5));
      for (int i = 0; i < 8; ++i) {
        // Each ray starts from the saved, unrotated state; otherwise the turns and shifts would
        // add up. For i = 2 the turn is 90 degrees, and the ray runs from (3, 8) to (0.5, 8),
        // clear of the disc of radius 3.5.
        p.save();
        p.translate(8, 8);
        p.rotate(45.0 * i);
        p.drawLine(QPointF(0, 5), QPointF(0, 7.5));
        p.restore();
      }
      p.setBrush(QColor(250, 200, 0));
      p.drawEllipse(QPointF(8, 8), 3.5, 3.5);
      break;
    case Glyph::Moon: {
      QPainterPath disc;
      disc.addEllipse(QPointF(8, 8), 6, 6);
      QPainterPath bite;
      bite.addEllipse(QPointF(11, 6), 5.5, 5.5);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(120, 120, 140));
      // The crescent is one shape, the disc minus a circle shifted up and right. Painting the bite
      // over the disc instead would need a background colour, and the icon has none.
      p.drawPath(disc.subtracted(bite));
      break;
    }
    case Glyph::Park: {
      p.setPen(QPen(QColor(0, 0, 128), 1));
      p.setBrush(QColor(0, 0, 128));
      p.drawRoundedRect(1, 1, 14, 14, 2, 2);
      QFont f = p.font();
      f.setBold(true);
      // A size in pixels keeps the letter in proportion to the 16-pixel canvas whatever the
      // screen's resolution.
      f.setPixelSize(12);
      p.setFont(f);
      p.setPen(Qt::white);
      p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("P"));
      break;
    }
  }
  return QIcon(pm);
}

QIcon WindowIcon() {
  QPixmap pm = Canvas(32);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0, 0, 128), 2));
  p.setBrush(QColor(220, 220, 235));
  // Qt counts these angles in sixteenths of a degree, anticlockwise from three o'clock: the chord
  // starts at 30 degrees and spans 200, ending at 230.
  p.drawChord(QRectF(3, 3, 26, 26), 30 * 16, 200 * 16);  // the dish
  p.drawLine(QPointF(16, 18), QPointF(16, 30));          // the mast
  p.drawLine(QPointF(10, 30), QPointF(22, 30));
  return QIcon(pm);
}

QPixmap AboutPicture() {
  QPixmap pm = Canvas(64);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // Unlike the icons, this picture has an opaque ground, which must be painted before everything
  // else.
  p.fillRect(pm.rect(), QColor(10, 20, 60));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(235, 235, 210));
  p.drawEllipse(QPointF(46, 16), 9, 9);  // the Moon
  p.setPen(QPen(QColor(200, 200, 220), 2));
  p.setBrush(QColor(170, 170, 190));
  p.drawChord(QRectF(8, 26, 30, 30), 20 * 16, 200 * 16);  // the dish, looking up
  p.drawLine(QPointF(22, 46), QPointF(22, 62));
  p.setPen(QPen(QColor(250, 220, 120), 1, Qt::DashLine));
  // The line ends at (40, 22), about 8.5 from the Moon's centre at (46, 16) and so just inside its
  // radius of 9, leaving no gap.
  p.drawLine(QPointF(26, 36), QPointF(40, 22));  // the echo path
  return pm;
}

QFont WindowFont() {
  // The static initialiser runs on the first call only, so the substitution is registered once,
  // and before the first font is built from that name.
  static const bool substituted = [] {
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    return true;
  }();
  (void)substituted;
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSize(8);
  return font;
}

}  // namespace zabs::ui
