// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rotator control server: Hamlib's rotctld protocol on a TCP port, run on the
// event loop of the station core's thread (in the window program and the headless
// station alike) without threads of its own. Each client gets a
// RotctlSession; what the clients ask of the rotator goes to one RotatorControl.
//
// Limits that keep any client from harming the program, and above all from holding
// up the event loop that the poll tick and the pointing step share with it:
// - at most kMaxClients at once: a newcomer beyond that takes the place of the
//   client that has sent no complete command for the longest time, which is told
//   "RPRT -9" (command rejected) and closed; so a forgotten connection never keeps
//   a tracker out;
// - a line longer than 1 KiB ends that client's connection (a line with a byte
//   that is no text is only answered "RPRT -1");
// - a client is served in turns: at most kTurnInputBytes of what it sent are taken
//   and at most about kTurnReplyBytes of replies built per turn of the event loop,
//   so every other client and every timer gets its turn in between, however cheap
//   the commands and long the replies (one byte "1" asks for 670 bytes);
// - while more than kMaxUnsentBytes of a client's replies wait unread, nothing more
//   of it is read (the socket's own buffer is kept small, so the client's sending
//   blocks), and a client that stays so for the blocked limit (10 s) is closed;
// - a client that sends no complete command for the idle limit (`[Network]`
//   `IdleSeconds`, 300 by default; 0 keeps idle clients) is closed, so forgotten or
//   hostile connections cannot hold the places for ever;
// - the connection signals, which both programs write to their logs, come at most
//   ConnectionLogThrottle's few a second; the ones held back are told as one
//   ConnectionsSummarised line once that second is over.

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

#include "net/ConnectionLogThrottle.h"
#include "net/RotctlProtocol.h"

namespace zabs {

class RotctlServer : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxClients = 8;
  static constexpr qint64 kMaxUnsentBytes = 64 * 1024;
  static constexpr qint64 kTurnInputBytes = 4096;
  static constexpr std::size_t kTurnReplyBytes = 8192;

  explicit RotctlServer(RotatorControl& rotator, QObject* parent = nullptr);
  ~RotctlServer() override;

  // Listens on `address` (an IPv4 or IPv6 address text, or "localhost") and
  // `port` (0: any free port). On failure the server stays closed, Problem() tells
  // why in one line for the status line, and the signal Problem is emitted.
  bool Start(const QString& address, quint16 port);
  // Stops listening and closes every client connection.
  void Stop();

  // How long a client may send no complete command; zero keeps idle clients.
  void SetIdleLimit(std::chrono::milliseconds limit);
  // How long a client may leave more than kMaxUnsentBytes of replies unread.
  void SetBlockedLimit(std::chrono::milliseconds limit);
  // The clock of the connection log's rate limit (the steady clock by default);
  // tests give a fixed one.
  void SetLogClock(std::function<ConnectionLogThrottle::TimePoint()> now);

  bool IsListening() const { return server_.isListening(); }
  quint16 Port() const { return server_.serverPort(); }
  int ClientCount() const { return static_cast<int>(clients_.size()); }
  const QString& Problem() const { return problem_; }
  // The most bytes of replies that ever waited unsent for one client.
  qint64 PeakUnsentBytes() const { return peakUnsent_; }

 signals:
  void ProblemReported(const QString& text);
  // A client was taken on, or has gone (its address and port, "127.0.0.1:40212").
  // Meant for log lines: beyond a few a second they are held back and counted.
  void ClientConnected(const QString& peer);
  void ClientDisconnected(const QString& peer);
  // One line for the connection signals held back in a second ("… and 12 more
  // connections in the last second"), for the same log.
  void ConnectionsSummarised(const QString& line);

 private:
  struct Client {
    std::unique_ptr<RotctlSession> session;
    QElapsedTimer sinceCommand;  // since the last complete line
    QElapsedTimer blockedFor;    // since its unsent replies went over the limit
    bool blocked = false;
    bool turnQueued = false;
    QString peer;
  };

  void TakeConnections();
  // Makes room for a newcomer: closes the client idle for the longest time.
  void EvictLongestIdle();
  // Emits a connection signal through the log's rate limit.
  void LogConnection(bool connected, const QString& peer);
  void FlushConnectionLog();
  // Serves one turn of a client: reads a chunk when no command waits, runs
  // commands up to the reply budget, writes, and queues the next turn while work
  // is left.
  void Serve(QTcpSocket* socket);
  void QueueTurn(QTcpSocket* socket);
  // Closes idle clients and clients that stay blocked.
  void Housekeeping();
  void Close(QTcpSocket* socket, bool abort);
  void Forget(QTcpSocket* socket);
  void Fail(const QString& text);

  RotatorControl& rotator_;
  QTcpServer server_;
  std::map<QTcpSocket*, Client> clients_;
  QTimer housekeeping_;
  std::chrono::milliseconds idleLimit_{std::chrono::minutes(5)};
  std::chrono::milliseconds blockedLimit_{std::chrono::seconds(10)};
  qint64 peakUnsent_ = 0;
  QString problem_;
  ConnectionLogThrottle logThrottle_;
  std::function<ConnectionLogThrottle::TimePoint()> logClock_;
  QTimer logSummary_;
};

// The address a settings text names: an IPv4 or IPv6 address, or "localhost" for
// the IPv4 loopback address. Anything else gives a null address.
QHostAddress RotctlListenAddress(const QString& text);

}  // namespace zabs
