// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small pictures of buttons, tool buttons, the window and the about box, drawn
// at run time so the program ships no image files.

#include <QFont>
#include <QIcon>
#include <QPixmap>

namespace zabs::ui {

enum class Glyph { Left, Right, Up, Down, TrackOn, TrackOff, Satellite, Sun, Moon, Park };

QIcon GlyphIcon(Glyph glyph);
QIcon WindowIcon();
QPixmap AboutPicture();

// The windows' font: "MS Sans Serif" at 8 points. Linux has no such font;
// Liberation Sans, the closest look, stands in for it.
QFont WindowFont();

}  // namespace zabs::ui
