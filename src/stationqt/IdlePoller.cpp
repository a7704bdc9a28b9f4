// SPDX-License-Identifier: GPL-3.0-or-later
#include "stationqt/IdlePoller.h"

#include <QAbstractEventDispatcher>

#include "station/StationCore.h"

namespace zabs {

IdlePoller::IdlePoller(StationCore& core, QObject* parent) : QObject(parent), core_(core) {
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(1);
  connect(&timer_, &QTimer::timeout, this, [this] {
    if (core_.IdleRead()) timer_.stop();
  });
  if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
    connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] {
      if (enabled_ && !timer_.isActive()) timer_.start();
    });
  }
}

void IdlePoller::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (enabled) {
    timer_.start();
  } else {
    timer_.stop();
  }
}

}  // namespace zabs
