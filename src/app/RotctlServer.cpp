#include "app/RotctlServer.h"

#include "common/NumberText.h"

namespace zabs {
namespace {

QString PortText(quint16 port) { return QString::fromStdString(IntegerText(port)); }

}  // namespace

QHostAddress RotctlListenAddress(const QString& text) {
  const QString t = text.trimmed();
  if (t.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return QHostAddress(QHostAddress::LocalHost);
  QHostAddress address;
  if (!address.setAddress(t)) return QHostAddress();
  return address;
}

RotctlServer::RotctlServer(RotatorControl& rotator, QObject* parent) : QObject(parent), rotator_(rotator) {
  connect(&server_, &QTcpServer::newConnection, this, &RotctlServer::TakeConnections);
}

RotctlServer::~RotctlServer() { Stop(); }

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
      Fail(QStringLiteral("Network control off: %1 port %2: %3").arg(address, PortText(port), server_.errorString()));
    }
    return false;
  }
  return true;
}

void RotctlServer::Stop() {
  server_.close();
  // Forgetting a client deletes its session; the sockets go with the event loop.
  while (!clients_.empty()) {
    QTcpSocket* socket = clients_.begin()->first;
    Forget(socket);
    socket->abort();
  }
}

void RotctlServer::Fail(const QString& text) {
  problem_ = text;
  emit ProblemReported(text);
}

void RotctlServer::TakeConnections() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    if (static_cast<int>(clients_.size()) >= kMaxClients) {
      // Told why, then closed once the reply is out; never read.
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      socket->write(QByteArray::fromStdString("RPRT " + IntegerText(-RotErr::Rejected) + "\n"));
      socket->disconnectFromHost();
      continue;
    }
    clients_.emplace(socket, std::make_unique<RotctlSession>(rotator_));
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      // A line the client had not finished is dropped with its session.
      Forget(socket);
    });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Data that arrived with the connection is read now.
    if (socket->bytesAvailable() > 0) Read(socket);
  }
}

void RotctlServer::Read(QTcpSocket* socket) {
  const auto it = clients_.find(socket);
  if (it == clients_.end()) {
    socket->readAll();  // a client on its way out
    return;
  }
  if (socket->bytesToWrite() > kMaxUnsentBytes) {
    // It does not read its replies; keeping them would let it fill the memory.
    Forget(socket);
    socket->abort();
    return;
  }
  const QByteArray bytes = socket->readAll();
  std::string reply;
  const SessionEnd end = it->second->Feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), reply);
  // All replies to one read go out in one write, so a client that reads once per
  // request gets the whole reply (the two lines of "p" together).
  if (!reply.empty()) {
    socket->write(reply.data(), static_cast<qint64>(reply.size()));
    // Out now rather than on the next turn of the event loop: a tracker waits for
    // this reply before it sends anything else.
    socket->flush();
  }
  switch (end) {
    case SessionEnd::Open:
      break;
    case SessionEnd::Quit:
      Forget(socket);
      socket->disconnectFromHost();
      break;
    case SessionEnd::LineTooLong:
    case SessionEnd::Garbage:
      Forget(socket);
      socket->abort();
      break;
  }
}

void RotctlServer::Forget(QTcpSocket* socket) {
  const auto it = clients_.find(socket);
  if (it == clients_.end()) return;
  clients_.erase(it);
  socket->disconnect(this);
  // An open socket is deleted when it emits disconnected after abort() or
  // disconnectFromHost(); one already closed is deleted here.
  if (socket->state() == QAbstractSocket::UnconnectedState) socket->deleteLater();
}

}  // namespace zabs
