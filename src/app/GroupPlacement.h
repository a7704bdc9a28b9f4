// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Controls inside group boxes whatever the style draws. The windows' fixed layouts
// give each control its place counted from the group box's top edge, as for a style
// that draws the title on the frame line; a style such as Fusion draws the title
// above the frame and starts the frame's inside lower, where the default places
// would put the first row on the frame line. These helpers move the rows into the
// inside the style reports (QGroupBox::contentsRect), leaving every size as it is.

#include <QGroupBox>
#include <QWidget>
#include <algorithm>
#include <initializer_list>

namespace zabs::ui {

// Moves every child of `group` down by as much as the style's inside starts below
// `layoutTop`, the top the layout gives its first row (nothing when it starts
// higher). The rows keep their spacing.
inline void FitRowsIntoGroup(QGroupBox& group, int layoutTop) {
  const int shift = group.contentsRect().top() - layoutTop;
  if (shift <= 0) return;
  for (QWidget* child : group.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    child->move(child->x(), child->y() + shift);
  }
}

// Centres the one row of `group` (the given controls, each at its own height)
// vertically in the style's inside.
inline void CentreRowInGroup(QGroupBox& group, std::initializer_list<QWidget*> row) {
  const QRect inside = group.contentsRect();
  for (QWidget* w : row) {
    const int height = w->height();
    w->move(w->x(), inside.top() + std::max(0, (inside.height() - height) / 2));
  }
}

}  // namespace zabs::ui
