// SPDX-License-Identifier: GPL-3.0-or-later
#include "stationqt/NetworkControl.h"

#include <chrono>

#include "common/NumberText.h"
#include "settings/NetworkSettings.h"
#include "stationqt/RotctlServer.h"

namespace zabs {

NetworkControl::NetworkControl(StationCore& core, QObject* parent)
    : QObject(parent), core_(core), rotator_(core), server_(std::make_unique<RotctlServer>(rotator_)) {
  connect(server_.get(), &RotctlServer::ProblemReported, this, [this](const QString& text) {
    emit ProblemReported(text);
    emit Logged(text);
  });
  connect(server_.get(), &RotctlServer::ClientConnected, this,
          [this](const QString& peer) { emit Logged(QStringLiteral("Client connected: ") + peer); });
  connect(server_.get(), &RotctlServer::ClientDisconnected, this,
          [this](const QString& peer) { emit Logged(QStringLiteral("Client gone: ") + peer); });
  connect(server_.get(), &RotctlServer::ConnectionsSummarised, this,
          [this](const QString& line) { emit Logged(line); });
}

NetworkControl::~NetworkControl() {
  // The server's clients go quietly: nobody listens to a control that is going.
  disconnect(server_.get(), nullptr, this, nullptr);
  server_.reset();
}

bool NetworkControl::Start() {
  const NetworkSettings net = core_.Network();
  server_->SetIdleLimit(std::chrono::seconds(net.IdleSeconds));
  if (!server_->Start(QString::fromStdString(net.Address), net.Port)) return false;
  emit Logged(
      QString::fromStdString("Network control on " + net.Address + " port " + IntegerText(server_->Port())));
  return true;
}

void NetworkControl::Stop() { server_->Stop(); }

bool NetworkControl::IsListening() const { return server_->IsListening(); }

quint16 NetworkControl::Port() const { return server_->Port(); }

const QString& NetworkControl::Problem() const { return server_->Problem(); }

}  // namespace zabs
