// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Outer (frame) sizes of the small windows. The window system adds its frame around
// the client area, and only knows how wide that frame is once the window is shown;
// these helpers turn a fixed outer size into the client size that gives it.

#include <QSize>
#include <QWidget>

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

}  // namespace zabs::ui
