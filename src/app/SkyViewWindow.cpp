// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SkyViewWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <vector>

#include "app/SkyViewPainter.h"

namespace zabs::ui {

SkyViewWindow::SkyViewWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("SkyViewWindow"));
  setWindowTitle(QString::fromLatin1(kTitle));
  setMinimumSize(kSkyViewMinWidth, kSkyViewMinHeight);
  // Every pixel is painted on each paint: no background fill first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  const SkyViewGeometry defaults;
  resize(defaults.Width, defaults.Height);
}

bool SkyViewWindow::SetState(const SkyViewState& state) {
  if (state == state_) return false;
  state_ = state;
  update();
  return true;
}

void SkyViewWindow::paintEvent(QPaintEvent*) {
  ++paints_;
  QPainter painter(this);
  PaintSkyView(painter, size(), state_);
}

void SkyViewWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (event->isAccepted()) emit Closed();
}

void SkyViewWindow::RestoreGeometry(const SkyViewGeometry& geometry) {
  std::vector<ScreenArea> screens;
  if (QScreen* primary = QGuiApplication::primaryScreen()) {
    const QRect a = primary->availableGeometry();
    screens.push_back({a.x(), a.y(), a.width(), a.height()});
  }
  for (QScreen* screen : QGuiApplication::screens()) {
    if (screen == QGuiApplication::primaryScreen()) continue;
    const QRect a = screen->availableGeometry();
    screens.push_back({a.x(), a.y(), a.width(), a.height()});
  }
  const SkyViewGeometry g = FitOnScreens(geometry, screens);
  move(g.Left, g.Top);
  resize(g.Width, g.Height);
}

SkyViewGeometry SkyViewWindow::CurrentGeometry() const {
  // pos() is the frame's top-left corner for a window, size() the inside.
  return {pos().x(), pos().y(), width(), height()};
}

}  // namespace zabs::ui
