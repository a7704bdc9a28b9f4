// SPDX-License-Identifier: GPL-3.0-or-later
#include "stationqt/QtTimerService.h"

namespace zabs {

QtTimerService::QtTimerService(std::function<void(StationTimer)> due, QObject* parent)
    : QObject(parent), due_(std::move(due)) {
  for (std::size_t i = 0; i < timers_.size(); ++i) {
    auto* t = new QTimer(this);
    // The read cycle's waits are a few milliseconds: a coarse timer would stretch
    // them by 5 %.
    t->setTimerType(Qt::PreciseTimer);
    const auto id = static_cast<StationTimer>(i);
    connect(t, &QTimer::timeout, this, [this, id] {
      if (due_) due_(id);
    });
    timers_[i] = t;
  }
}

void QtTimerService::Start(StationTimer timer, int intervalMs, bool repeating) {
  QTimer* t = timers_[static_cast<std::size_t>(timer)];
  t->setSingleShot(!repeating);
  t->start(intervalMs);
}

void QtTimerService::Stop(StationTimer timer) { timers_[static_cast<std::size_t>(timer)]->stop(); }

bool QtTimerService::IsActive(StationTimer timer) const {
  return timers_[static_cast<std::size_t>(timer)]->isActive();
}

int QtTimerService::IntervalMs(StationTimer timer) const {
  return timers_[static_cast<std::size_t>(timer)]->interval();
}

int QtTimerService::RemainingMs(StationTimer timer) const {
  return timers_[static_cast<std::size_t>(timer)]->remainingTime();
}

}  // namespace zabs
