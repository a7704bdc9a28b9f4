// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The idle poll of the window program: a status read about once a millisecond while
// the event loop has nothing else to do. The 1 ms wait is the event loop's own, so a
// message that arrives meanwhile is handled at once and the wait costs one system
// call. When the port answers "done" the poll rests until the event loop wakes up
// for the next message.

#include <QObject>
#include <QTimer>

namespace zabs {

class StationCore;

class IdlePoller : public QObject {
  Q_OBJECT
 public:
  IdlePoller(StationCore& core, QObject* parent = nullptr);
  void SetEnabled(bool enabled);
  bool IsEnabled() const { return enabled_; }

 private:
  StationCore& core_;
  QTimer timer_;
  bool enabled_ = false;
};

}  // namespace zabs
