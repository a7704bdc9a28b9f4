// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The WSJT-X link's socket: listens for WSJT-X's UDP messages where [WSJT-X] says
// (and in its multicast group, when one is named), decodes each datagram and hands
// the Status messages to the station core. A damaged datagram is dropped and
// counted; the first of each kind is logged.

#include <QObject>
#include <QString>
#include <QUdpSocket>

#include "station/StationCore.h"
#include "wsjtx/WsjtxFollow.h"

namespace zabs {

class WsjtxListener : public QObject {
  Q_OBJECT

 public:
  explicit WsjtxListener(StationCore& core, QObject* parent = nullptr);

  // Binds to the settings' address and port (shared with other listeners, as
  // loggers do) and joins the multicast group. True when it listens; otherwise
  // Problem() says why.
  bool Start(const wsjtx::LinkSettings& settings);
  void Stop();
  bool IsListening() const { return socket_.state() == QAbstractSocket::BoundState; }
  quint16 Port() const { return socket_.localPort(); }
  const QString& Problem() const { return problem_; }
  const wsjtx::DamageCounts& Damage() const { return damage_; }
  std::uint64_t StatusCount() const { return statusCount_; }

 signals:
  void Logged(const QString& line);

 private:
  void ReadPending();

  StationCore& core_;
  QUdpSocket socket_;
  QString problem_;
  wsjtx::DamageCounts damage_;
  std::uint64_t statusCount_ = 0;
};

}  // namespace zabs
