// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The station's network control: the rotctld server (RotctlServer) in front of the
// station core's network rotator, started and stopped as a whole. Both front ends
// use it: the window program behind its "Network control (rotctld)" check mark, the
// headless station for its server. Where it listens and how long an idle client may
// stay come from the settings file's [Network] section, read through the core at
// each start.

#include <QObject>
#include <QString>
#include <memory>

#include "station/NetworkRotator.h"
#include "station/StationCore.h"

namespace zabs {

class RotctlServer;

class NetworkControl : public QObject {
  Q_OBJECT

 public:
  explicit NetworkControl(StationCore& core, QObject* parent = nullptr);
  ~NetworkControl() override;

  // Reads [Network] (address, port, idle limit) and listens there, closing any
  // earlier listening first. True when it listens: Logged then says where. False
  // when it cannot: Problem() tells why in one line, and ProblemReported and Logged
  // carry that line.
  bool Start();
  // Stops listening and closes every client connection.
  void Stop();

  bool IsListening() const;
  // The port it listens on (the one the system chose for port 0).
  quint16 Port() const;
  // Why the last start failed, or a later problem of the server; empty otherwise.
  const QString& Problem() const;
  RotctlServer& Server() { return *server_; }

 signals:
  // A problem of the server in one line, for the status line.
  void ProblemReported(const QString& text);
  // A state change of the server in words, for a log: where it listens, a client
  // taken on or gone ("Client connected: 127.0.0.1:40212", "Client gone: ..."), a
  // problem.
  void Logged(const QString& text);

 private:
  StationCore& core_;
  NetworkRotator rotator_;
  // Declared after the rotator: goes before the rotator it serves.
  std::unique_ptr<RotctlServer> server_;
};

}  // namespace zabs
