// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Outer (frame) sizes of the small windows. The window system adds its frame around
// the client area, and only knows how wide that frame is once the window is shown;
// these helpers turn a fixed outer size into the client size that gives it.

#include <QScreen>
#include <QSize>
#include <QWidget>
#include <algorithm>

namespace zabs::ui {

// The client size that makes `window`'s outer size `outer`, with the frame the
// window system gives it now (no frame before the window is first shown).
inline QSize ClientSizeForOuter(const QWidget& window, QSize outer) {
  const QSize frame = window.frameGeometry().size() - window.geometry().size();
  return outer - frame;
}

// Holds `window` at the outer size `outer`: it cannot be resized, and a resize by
// any other means is set back.
inline void HoldOuterSize(QWidget& window, QSize outer) {
  const QSize client = ClientSizeForOuter(window, outer);
  if (window.minimumSize() != client || window.maximumSize() != client) window.setFixedSize(client);
  if (window.size() != client) window.resize(client);
}

// Puts a window that is not open yet beside `near` (a little below and right of its
// top left corner), moved as far as needed to lie wholly on the screen's free area,
// so that a larger window never opens with its buttons off the screen.
inline void PlaceOnScreenNear(QWidget& window, const QWidget& near) {
  if (window.isVisible()) return;
  window.adjustSize();
  const QScreen* screen = near.screen();
  QPoint place = near.frameGeometry().topLeft() + QPoint(24, 24);
  if (screen) {
    const QRect free = screen->availableGeometry();
    const QSize outer = window.frameGeometry().size().expandedTo(window.sizeHint() + QSize(8, 32));
    place.setX(std::clamp(place.x(), free.left(), std::max(free.left(), free.right() - outer.width())));
    place.setY(std::clamp(place.y(), free.top(), std::max(free.top(), free.bottom() - outer.height())));
  }
  window.move(place);
}

}  // namespace zabs::ui
