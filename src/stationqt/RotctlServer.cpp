// SPDX-License-Identifier: GPL-3.0-or-later
#include "stationqt/RotctlServer.h"

#include <QPointer>
#include <algorithm>
#include <string_view>
#include <vector>

#include "common/NumberText.h"

namespace zabs {
namespace {

QString PortText(quint16 port) { return QString::fromStdString(IntegerText(port)); }

}  // namespace

QHostAddress RotctlListenAddress(const QString& text) {
  const QString t = text.trimmed();
  if (t.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
    return QHostAddress(QHostAddress::LocalHost);
  QHostAddress address;
  if (!address.setAddress(t)) return QHostAddress();
  return address;
}

RotctlServer::RotctlServer(RotatorControl& rotator, QObject* parent) : QObject(parent), rotator_(rotator) {
  connect(&server_, &QTcpServer::newConnection, this, &RotctlServer::TakeConnections);
  connect(&housekeeping_, &QTimer::timeout, this, &RotctlServer::Housekeeping);
  logSummary_.setSingleShot(true);
  connect(&logSummary_, &QTimer::timeout, this, &RotctlServer::FlushConnectionLog);
  logClock_ = [] { return std::chrono::steady_clock::now(); };
  SetIdleLimit(idleLimit_);
}

RotctlServer::~RotctlServer() { Stop(); }

void RotctlServer::SetIdleLimit(std::chrono::milliseconds limit) {
  idleLimit_ = std::max(limit, std::chrono::milliseconds(0));
  // Looked at four times per limit, at most once a second.
  const auto shortest = idleLimit_.count() > 0 ? std::min(idleLimit_, blockedLimit_) : blockedLimit_;
  housekeeping_.setInterval(static_cast<int>(std::clamp<long long>(shortest.count() / 4, 20, 1000)));
}

void RotctlServer::SetBlockedLimit(std::chrono::milliseconds limit) {
  blockedLimit_ = std::max(limit, std::chrono::milliseconds(0));
  SetIdleLimit(idleLimit_);
}

void RotctlServer::SetLogClock(std::function<ConnectionLogThrottle::TimePoint()> now) {
  logClock_ = now ? std::move(now) : [] { return std::chrono::steady_clock::now(); };
}

void RotctlServer::LogConnection(bool connected, const QString& peer) {
  const ConnectionLogThrottle::Decision d = logThrottle_.Offer(logClock_());
  if (!d.Summary.empty()) emit ConnectionsSummarised(QString::fromStdString(d.Summary));
  if (d.Write) {
    if (connected) {
      emit ClientConnected(peer);
    } else {
      emit ClientDisconnected(peer);
    }
  }
  if (!logSummary_.isActive() && logThrottle_.SummaryDue()) FlushConnectionLog();
}

void RotctlServer::FlushConnectionLog() {
  const ConnectionLogThrottle::TimePoint now = logClock_();
  const std::string summary = logThrottle_.Flush(now);
  if (!summary.empty()) emit ConnectionsSummarised(QString::fromStdString(summary));
  if (const auto due = logThrottle_.SummaryDue()) {
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - now);
    logSummary_.start(static_cast<int>(std::clamp<long long>(wait.count(), 10, 1000)));
  }
}

bool RotctlServer::Start(const QString& address, quint16 port) {
  Stop();
  problem_.clear();
  const QHostAddress host = RotctlListenAddress(address);
  if (host.isNull()) {
    Fail(QStringLiteral("Network control off: \"%1\" is not an IP address").arg(address));
    return false;
  }
  if (!server_.listen(host, port)) {
    if (server_.serverError() == QAbstractSocket::AddressInUseError) {
      Fail(QStringLiteral("Network control off: port %1 is already in use").arg(PortText(port)));
    } else {
      Fail(QStringLiteral("Network control off: %1 port %2: %3")
               .arg(address, PortText(port), server_.errorString()));
    }
    return false;
  }
  housekeeping_.start();
  return true;
}

void RotctlServer::Stop() {
  server_.close();
  housekeeping_.stop();
  while (!clients_.empty()) Close(clients_.begin()->first, true);
  // What the rate limit held back is told now rather than lost.
  logSummary_.stop();
  const std::string summary = logThrottle_.Flush(logClock_() + ConnectionLogThrottle::kWindow);
  if (!summary.empty()) emit ConnectionsSummarised(QString::fromStdString(summary));
}

void RotctlServer::Fail(const QString& text) {
  problem_ = text;
  emit ProblemReported(text);
}

void RotctlServer::TakeConnections() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    if (static_cast<int>(clients_.size()) >= kMaxClients) EvictLongestIdle();
    // The socket keeps no more of the client's bytes than one turn takes: beyond
    // that the kernel's buffers fill and the client's sending waits.
    socket->setReadBufferSize(kTurnInputBytes);
    Client& client = clients_[socket];
    client.session = std::make_unique<RotctlSession>(rotator_, rotator_.Limits());
    client.sinceCommand.start();
    client.peer = socket->peerAddress().toString() + QStringLiteral(":") +
                  QString::fromStdString(IntegerText(socket->peerPort()));
    LogConnection(true, client.peer);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(socket); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
      const auto it = clients_.find(socket);
      if (it != clients_.end() && it->second.blocked && socket->bytesToWrite() <= kMaxUnsentBytes) {
        Serve(socket);
      }
    });
    // A line the client had not finished is dropped with its session.
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { Forget(socket); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Data that arrived with the connection is read now.
    if (socket->bytesAvailable() > 0) Serve(socket);
  }
}

void RotctlServer::EvictLongestIdle() {
  QTcpSocket* longest = nullptr;
  qint64 longestIdle = -1;
  for (const auto& [socket, client] : clients_) {
    const qint64 idle = client.sinceCommand.elapsed();
    if (idle > longestIdle) {
      longest = socket;
      longestIdle = idle;
    }
  }
  if (longest == nullptr) return;
  // Told why after the replies it has not read yet, then closed; what it sent
  // meanwhile is not run.
  longest->write(QByteArray::fromStdString("RPRT " + IntegerText(-RotErr::Rejected) + "\n"));
  Close(longest, false);
}

void RotctlServer::QueueTurn(QTcpSocket* socket) {
  const auto it = clients_.find(socket);
  if (it == clients_.end() || it->second.turnQueued) return;
  it->second.turnQueued = true;
  // A queued call runs on the next turn of the event loop, after the timers and
  // the other clients that are due.
  QMetaObject::invokeMethod(
      this,
      [this, guard = QPointer<QTcpSocket>(socket)] {
        if (guard) Serve(guard.data());
      },
      Qt::QueuedConnection);
}

void RotctlServer::Serve(QTcpSocket* socket) {
  const auto it = clients_.find(socket);
  if (it == clients_.end()) {
    socket->readAll();  // a client on its way out
    return;
  }
  Client& client = it->second;
  client.turnQueued = false;
  if (socket->bytesToWrite() > kMaxUnsentBytes) {
    // It does not read its replies: nothing more is read or run until it does.
    if (!client.blocked) {
      client.blocked = true;
      client.blockedFor.start();
    }
    return;
  }
  client.blocked = false;
  RotctlSession& session = *client.session;
  if (!session.HasWork() && session.End() == SessionEnd::Open && socket->bytesAvailable() > 0) {
    const QByteArray bytes = socket->read(kTurnInputBytes);
    const std::uint64_t before = session.LinesTaken();
    session.Take(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (session.LinesTaken() != before) client.sinceCommand.restart();
  }
  std::string reply;
  session.Run(reply, kTurnReplyBytes);
  const SessionEnd end = session.End();
  const bool moreWork = session.HasWork();
  if (!reply.empty()) {
    socket->write(reply.data(), static_cast<qint64>(reply.size()));
    // Out now rather than on the next turn of the event loop: a tracker waits for
    // this reply before it sends anything else.
    socket->flush();
    peakUnsent_ = std::max(peakUnsent_, socket->bytesToWrite());
    // Writing may have found the connection gone, and the client forgotten.
    if (clients_.find(socket) == clients_.end()) return;
  }
  if (end != SessionEnd::Open && !moreWork) {
    // "q" closes politely; a line too long at once.
    Close(socket, end != SessionEnd::Quit);
    return;
  }
  if (moreWork || (end == SessionEnd::Open && socket->bytesAvailable() > 0)) QueueTurn(socket);
}

void RotctlServer::Housekeeping() {
  std::vector<QTcpSocket*> idle;
  std::vector<QTcpSocket*> stuck;
  for (auto& [socket, client] : clients_) {
    if (idleLimit_.count() > 0 && client.sinceCommand.elapsed() >= idleLimit_.count()) {
      idle.push_back(socket);
    } else if (client.blocked) {
      if (socket->bytesToWrite() <= kMaxUnsentBytes) {
        QueueTurn(socket);  // it has read meanwhile
      } else if (client.blockedFor.elapsed() >= blockedLimit_.count()) {
        stuck.push_back(socket);  // keeping its replies would let it fill the memory
      }
    }
  }
  for (QTcpSocket* socket : idle) Close(socket, false);
  for (QTcpSocket* socket : stuck) Close(socket, true);
}

void RotctlServer::Close(QTcpSocket* socket, bool abort) {
  Forget(socket);
  if (abort) {
    socket->abort();
  } else {
    socket->disconnectFromHost();
  }
}

void RotctlServer::Forget(QTcpSocket* socket) {
  const auto it = clients_.find(socket);
  if (it == clients_.end()) return;
  const QString peer = it->second.peer;
  // A move the client started ends with its connection.
  const bool moving = it->second.session && it->second.session->Moving();
  clients_.erase(it);
  if (moving) rotator_.EndMove();
  socket->disconnect(this);
  LogConnection(false, peer);
  // An open socket is deleted when it emits disconnected after abort() or
  // disconnectFromHost(); one already closed is deleted here.
  if (socket->state() == QAbstractSocket::UnconnectedState) socket->deleteLater();
}

}  // namespace zabs
