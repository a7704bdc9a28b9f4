// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/Timers.h"

namespace zabs {

void ManualTimerService::Start(StationTimer timer, int intervalMs, bool repeating) {
  Slot& s = slot(timer);
  s.active = true;
  s.repeating = repeating;
  s.intervalMs = intervalMs;
  s.due = now_ + static_cast<std::int64_t>(intervalMs) * 1000;
}

void ManualTimerService::Stop(StationTimer timer) { slot(timer).active = false; }

StationTimer ManualTimerService::Earliest() const {
  StationTimer best = StationTimer::Count;
  for (std::size_t i = 0; i < kStationTimerCount; ++i) {
    const Slot& s = slots_[i];
    if (!s.active) continue;
    if (best == StationTimer::Count || s.due < slots_[static_cast<std::size_t>(best)].due) {
      best = static_cast<StationTimer>(i);
    }
  }
  return best;
}

void ManualTimerService::Fired(StationTimer timer) {
  Slot& s = slot(timer);
  if (s.repeating) {
    s.due += static_cast<std::int64_t>(s.intervalMs > 0 ? s.intervalMs : 1) * 1000;
  } else {
    s.active = false;
  }
}

}  // namespace zabs
