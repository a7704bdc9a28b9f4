#pragma once
// The rotator control server: Hamlib's rotctld protocol on a TCP port, run on the
// GUI thread's event loop without threads of its own. Each client gets a
// RotctlSession; what the clients ask of the rotator goes to one RotatorControl.
//
// Limits that keep any client from harming the program: at most kMaxClients at
// once (one more is told "RPRT -9", command rejected, and closed), a line longer
// than 1 KiB or a byte that is not text ends that client's connection, and so does
// a client that lets more than kMaxUnsentBytes of replies pile up unread.

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <map>
#include <memory>

#include "net/RotctlProtocol.h"

namespace zabs {

class RotctlServer : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxClients = 8;
  static constexpr qint64 kMaxUnsentBytes = 64 * 1024;

  explicit RotctlServer(RotatorControl& rotator, QObject* parent = nullptr);
  ~RotctlServer() override;

  // Listens on `address` (an IPv4 or IPv6 address text, or "localhost") and
  // `port` (0: any free port). On failure the server stays closed, Problem() tells
  // why in one line for the status line, and the signal Problem is emitted.
  bool Start(const QString& address, quint16 port);
  // Stops listening and closes every client connection.
  void Stop();

  bool IsListening() const { return server_.isListening(); }
  quint16 Port() const { return server_.serverPort(); }
  int ClientCount() const { return static_cast<int>(clients_.size()); }
  const QString& Problem() const { return problem_; }

 signals:
  void ProblemReported(const QString& text);

 private:
  void TakeConnections();
  void Read(QTcpSocket* socket);
  void Forget(QTcpSocket* socket);
  void Fail(const QString& text);

  RotatorControl& rotator_;
  QTcpServer server_;
  std::map<QTcpSocket*, std::unique_ptr<RotctlSession>> clients_;
  QString problem_;
};

// The address a settings text names: an IPv4 or IPv6 address, or "localhost" for
// the IPv4 loopback address. Anything else gives a null address.
QHostAddress RotctlListenAddress(const QString& text);

}  // namespace zabs
