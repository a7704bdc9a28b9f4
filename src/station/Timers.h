// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The timers the station core runs its work on. The core says which to start and
// stop; the front end runs them (on Qt's event loop, QtTimerService) and calls the
// core's OnTimer when one is due. Tests run them by hand (ManualTimerService).

#include <array>
#include <cstddef>
#include <cstdint>

namespace zabs {

enum class StationTimer : std::size_t {
  PollTick,       // single shot: the next poll tick, 200 ms after a tick's end
  PollStep,       // single shot: the next step of the running tick's read cycle
  Clock,          // every second: the status bar's clock and the commands it enables
  TrackingTable,  // the tracking table's interval: the next row
  TrackerPoll,    // every second: the satellite tracker's poll
  Count
};
// The Clock timer's period.
inline constexpr int kClockIntervalMs = 1000;

inline constexpr std::size_t kStationTimerCount = static_cast<std::size_t>(StationTimer::Count);

class TimerService {
 public:
  virtual ~TimerService() = default;
  // (Re)starts `timer`: due `intervalMs` from now, once or every `intervalMs`.
  virtual void Start(StationTimer timer, int intervalMs, bool repeating) = 0;
  virtual void Stop(StationTimer timer) = 0;
  virtual bool IsActive(StationTimer timer) const = 0;
  // The interval of the last start (0 before any).
  virtual int IntervalMs(StationTimer timer) const = 0;
};

// Timers that run only when told to, on a microsecond time line of their own: for
// tests and benchmarks. Fire() calls whatever the owner registered.
class ManualTimerService final : public TimerService {
 public:
  void Start(StationTimer timer, int intervalMs, bool repeating) override;
  void Stop(StationTimer timer) override;
  bool IsActive(StationTimer timer) const override { return slot(timer).active; }
  int IntervalMs(StationTimer timer) const override { return slot(timer).intervalMs; }

  // When an active timer is due, in microseconds of this time line.
  std::int64_t DueMicros(StationTimer timer) const { return slot(timer).due; }
  // The active timer due first (the lowest number on a tie), or Count when none.
  StationTimer Earliest() const;
  // The time line's present; Start counts from it.
  std::int64_t NowMicros() const { return now_; }
  void SetNowMicros(std::int64_t now) { now_ = now; }
  // Marks `timer` as fired: a single shot stops, a repeating one is due again one
  // interval after its due time. The caller then runs the core's OnTimer.
  void Fired(StationTimer timer);

 private:
  struct Slot {
    bool active = false;
    bool repeating = false;
    int intervalMs = 0;
    std::int64_t due = 0;
  };
  Slot& slot(StationTimer timer) { return slots_[static_cast<std::size_t>(timer)]; }
  const Slot& slot(StationTimer timer) const { return slots_[static_cast<std::size_t>(timer)]; }
  std::array<Slot, kStationTimerCount> slots_{};
  std::int64_t now_ = 0;
};

}  // namespace zabs
