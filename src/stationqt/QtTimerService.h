// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The station core's timers on Qt's event loop: one QTimer each, precise to the
// millisecond, calling the core's OnTimer when due.

#include <QObject>
#include <QTimer>
#include <array>
#include <functional>

#include "station/Timers.h"

namespace zabs {

class QtTimerService final : public QObject, public TimerService {
  Q_OBJECT
 public:
  // `due` is called on this thread's event loop when a timer is due.
  explicit QtTimerService(std::function<void(StationTimer)> due, QObject* parent = nullptr);
  void Start(StationTimer timer, int intervalMs, bool repeating) override;
  void Stop(StationTimer timer) override;
  bool IsActive(StationTimer timer) const override;
  int IntervalMs(StationTimer timer) const override;
  // The remaining time of an active timer in ms (-1 when not active).
  int RemainingMs(StationTimer timer) const;
  // Where the due function is set later (it needs the core, which needs this).
  void SetDue(std::function<void(StationTimer)> due) { due_ = std::move(due); }

 private:
  std::array<QTimer*, kStationTimerCount> timers_{};
  std::function<void(StationTimer)> due_;
};

}  // namespace zabs
