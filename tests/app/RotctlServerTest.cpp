// SPDX-License-Identifier: GPL-3.0-or-later
// The rotator control server over real loopback sockets: the exact bytes clients
// get, a satellite tracker's session, and the limits that protect the program
// (client count and eviction, line length, binary bytes, unread replies, broken
// lines) and the rate limit of the connection log signals.
// Servers listen on 127.0.0.1 port 0, so parallel tests never collide.

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QtTest>
#include <memory>
#include <vector>

#include "stationqt/RotctlServer.h"

using namespace zabs;

namespace {

class FakeRotator : public RotatorControl {
 public:
  RotatorPosition position{123.456, 7.891};
  std::uint32_t status = 0;
  std::vector<QString> calls;

  RotatorPosition GetPosition() override { return position; }
  int SetPosition(double az, double el) override {
    calls.push_back(QStringLiteral("set %1 %2").arg(az, 0, 'f', 2).arg(el, 0, 'f', 2));
    position = {az, el};
    return 0;
  }
  int Stop() override {
    calls.push_back(QStringLiteral("stop"));
    return 0;
  }
  int Park() override {
    calls.push_back(QStringLiteral("park"));
    return 0;
  }
  std::uint32_t Status() override { return status; }
  std::string Info() override { return "Test rotator"; }
  int Move(int direction, int speed) override {
    calls.push_back(QStringLiteral("move %1 %2").arg(direction).arg(speed));
    return 0;
  }
  int Reset(int what) override {
    calls.push_back(QStringLiteral("reset %1").arg(what));
    return 0;
  }
  int SetSpeed(int value) override {
    calls.push_back(QStringLiteral("speed %1").arg(value));
    speed = value;
    return 0;
  }
  int Speed() override { return speed; }
  int speed = 40;
};

constexpr int kWaitMs = 5000;

}  // namespace

class RotctlServerTest : public QObject {
  Q_OBJECT

  std::unique_ptr<FakeRotator> rotator;
  std::unique_ptr<RotctlServer> server;
  // The log clock and the log lines of the tests that use them; members, so that
  // they outlive the server, which still logs as it closes.
  std::chrono::steady_clock::time_point logNow =
      std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  QStringList logLines;

  std::unique_ptr<QTcpSocket> Connect() {
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, server->Port());
    if (!QTest::qWaitFor([&] { return socket->state() == QAbstractSocket::ConnectedState; }, kWaitMs)) {
      return nullptr;
    }
    return socket;
  }

  // Waits for the first bytes of a reply and takes them in one read, as a client
  // that reads once per request does.
  static QByteArray ReadOnce(QTcpSocket& socket) {
    (void)QTest::qWaitFor([&] { return socket.bytesAvailable() > 0; }, kWaitMs);
    return socket.readAll();
  }

  // Reads until `size` bytes have come or the wait runs out.
  static QByteArray ReadBytes(QTcpSocket& socket, int size) {
    QByteArray got;
    (void)QTest::qWaitFor(
        [&] {
          got += socket.readAll();
          return got.size() >= size;
        },
        kWaitMs);
    return got;
  }

  static bool WaitClosed(QTcpSocket& socket) {
    return QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, kWaitMs);
  }

  bool WaitClientCount(int n) {
    return QTest::qWaitFor([&] { return server->ClientCount() == n; }, kWaitMs);
  }

 private slots:
  void init() {
    logLines.clear();
    logNow = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    rotator = std::make_unique<FakeRotator>();
    server = std::make_unique<RotctlServer>(*rotator);
    QVERIFY2(server->Start(QStringLiteral("127.0.0.1"), 0), qPrintable(server->Problem()));
    QVERIFY(server->Port() != 0);
  }
  void cleanup() {
    server.reset();
    rotator.reset();
  }

  void repliesWithExactBytes_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("get_pos") << QByteArray("p\n") << QByteArray("123.46\n7.89\n");
    QTest::newRow("get_pos long") << QByteArray("\\get_pos\n") << QByteArray("123.46\n7.89\n");
    QTest::newRow("set_pos") << QByteArray("P 200 30\n") << QByteArray("RPRT 0\n");
    QTest::newRow("set_pos long") << QByteArray("\\set_pos 200 30\n") << QByteArray("RPRT 0\n");
    QTest::newRow("set_pos comma") << QByteArray("P 123,45 10,00\n") << QByteArray("RPRT 0\n");
    QTest::newRow("set_pos out of range") << QByteArray("P 361 10\n") << QByteArray("RPRT -1\n");
    QTest::newRow("stop") << QByteArray("S\n") << QByteArray("RPRT 0\n");
    QTest::newRow("park") << QByteArray("\\park\n") << QByteArray("RPRT 0\n");
    QTest::newRow("get_info") << QByteArray("_\n") << QByteArray("Test rotator\n");
    QTest::newRow("get_status") << QByteArray("s\n") << QByteArray("\n");
    QTest::newRow("dump_state") << QByteArray("\\dump_state\n")
                                << QByteArray(
                                       "1\n1\nmin_az=0.000000\nmax_az=360.000000\nmin_el=0.000000\n"
                                       "max_el=90.000000\nsouth_zero=0\nrot_type=AzEl\ndone\n");
    QTest::newRow("extended get_pos")
        << QByteArray("+p\n") << QByteArray("get_pos:\nAzimuth: 123.46\nElevation: 7.89\nRPRT 0\n");
    QTest::newRow("extended set_pos ;") << QByteArray(";P 10 20\n") << QByteArray("set_pos: 10 20;RPRT 0\n");
    QTest::newRow("extended get_pos |")
        << QByteArray("|\\get_pos\n") << QByteArray("get_pos:|Azimuth: 123.46|Elevation: 7.89|RPRT 0\n");
    QTest::newRow("unknown") << QByteArray("Z\n") << QByteArray("RPRT -4\n");
    QTest::newRow("move") << QByteArray("M 8 50\n") << QByteArray("RPRT 0\n");
    QTest::newRow("reset") << QByteArray("\\reset 1\n") << QByteArray("RPRT 0\n");
    QTest::newRow("set_level") << QByteArray("V SPEED 75\n") << QByteArray("RPRT 0\n");
    QTest::newRow("get_level") << QByteArray("+v SPEED\n") << QByteArray("get_level: SPEED\n40\nRPRT 0\n");
    QTest::newRow("get_conf") << QByteArray("\\get_conf max_el\n") << QByteArray("90.000000\n");
    QTest::newRow("set_conf") << QByteArray("C max_el 180\n") << QByteArray("RPRT -9\n");
    QTest::newRow("arguments on the next line") << QByteArray("P\r\n10 20\r\n") << QByteArray("RPRT 0\n");
    QTest::newRow("CR line ends") << QByteArray("S\rK\r") << QByteArray("RPRT 0\nRPRT 0\n");
  }
  void repliesWithExactBytes() {
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    auto client = Connect();
    QVERIFY(client);
    client->write(request);
    QCOMPARE(ReadBytes(*client, static_cast<int>(reply.size())), reply);
    // Nothing more follows.
    QTest::qWait(20);
    QCOMPARE(client->readAll(), QByteArray());
  }

  void statusShowsTheRotatorsFlags() {
    rotator->status = RotStatus::Moving | RotStatus::MovingEl | RotStatus::MovingUp;
    auto client = Connect();
    QVERIFY(client);
    client->write("s\n");
    QCOMPARE(ReadOnce(*client), QByteArray("MOVING MOVING_EL MOVING_UP \n"));
  }

  // A satellite tracker: "P %.2f %.2f", then "p" again and again, one read each.
  void trackerSessionGetsEachReplyInOneRead() {
    auto client = Connect();
    QVERIFY(client);
    for (int i = 0; i < 5; ++i) {
      const double az = 180.25 + i;
      client->write(QStringLiteral("P %1 %2\n").arg(az, 0, 'f', 2).arg(45.5, 0, 'f', 2).toLatin1());
      QCOMPARE(ReadOnce(*client), QByteArray("RPRT 0\n"));
      for (int k = 0; k < 3; ++k) {
        client->write("p\n");
        QCOMPARE(ReadOnce(*client), QStringLiteral("%1\n45.50\n").arg(az, 0, 'f', 2).toLatin1());
      }
      QTest::qWait(10);
    }
    QCOMPARE(rotator->calls.size(), std::size_t{5});
    QCOMPARE(rotator->calls.back(), QStringLiteral("set 184.25 45.50"));
  }

  void aLineInPiecesRunsOnceWhenComplete() {
    auto client = Connect();
    QVERIFY(client);
    client->write("P 12");
    QTest::qWait(30);
    QVERIFY(rotator->calls.empty());
    client->write("3,45 10,00\n");
    QCOMPARE(ReadOnce(*client), QByteArray("RPRT 0\n"));
    QCOMPARE(rotator->calls, std::vector<QString>{QStringLiteral("set 123.45 10.00")});
  }

  // Eight clients, each having sent a command at a different time; a ninth takes
  // the place of the one silent the longest, which is told "RPRT -9" and closed.
  void aNewcomerEvictsTheLongestIdleClient() {
    // A second passes between connection signals: none is held back.
    server->SetLogClock([this] { return logNow += std::chrono::seconds(1); });
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < RotctlServer::kMaxClients; ++i) {
      clients.push_back(Connect());
      QVERIFY(clients.back());
    }
    QVERIFY(WaitClientCount(RotctlServer::kMaxClients));
    // Every client but the third speaks, the oldest first; the third never does.
    constexpr int kSilent = 2;
    for (int i = 0; i < RotctlServer::kMaxClients; ++i) {
      if (i == kSilent) continue;
      QTest::qWait(15);
      clients[i]->write("p\n");
      QCOMPARE(ReadOnce(*clients[i]), QByteArray("123.46\n7.89\n"));
    }
    QSignalSpy gone(server.get(), &RotctlServer::ClientDisconnected);
    auto ninth = Connect();
    QVERIFY(ninth);
    QCOMPARE(ReadBytes(*clients[kSilent], 8), QByteArray("RPRT -9\n"));
    QVERIFY(WaitClosed(*clients[kSilent]));
    QCOMPARE(gone.count(), 1);
    QCOMPARE(server->ClientCount(), RotctlServer::kMaxClients);
    ninth->write("p\n");
    QCOMPARE(ReadOnce(*ninth), QByteArray("123.46\n7.89\n"));
    // Next goes the one that spoke first, long ago; the others are served as before.
    auto tenth = Connect();
    QVERIFY(tenth);
    QCOMPARE(ReadBytes(*clients[0], 8), QByteArray("RPRT -9\n"));
    QVERIFY(WaitClosed(*clients[0]));
    for (int i = 1; i < RotctlServer::kMaxClients; ++i) {
      if (i == kSilent) continue;
      QCOMPARE(clients[i]->state(), QAbstractSocket::ConnectedState);
      clients[i]->write("S\n");
      QCOMPARE(ReadOnce(*clients[i]), QByteArray("RPRT 0\n"));
    }
    QCOMPARE(server->ClientCount(), RotctlServer::kMaxClients);
  }

  // A client that reconnects in a loop: a few connection signals a second, the
  // rest told as one line once the second is over (on a fixed clock).
  void connectionSignalsAreRateLimited() {
    server->SetLogClock([this] { return logNow; });
    connect(server.get(), &RotctlServer::ClientConnected, this,
            [this](const QString& peer) { logLines << QStringLiteral("in ") + peer; });
    connect(server.get(), &RotctlServer::ClientDisconnected, this,
            [this](const QString& peer) { logLines << QStringLiteral("out ") + peer; });
    connect(server.get(), &RotctlServer::ConnectionsSummarised, this,
            [this](const QString& line) { logLines << line; });
    constexpr int kShown = ConnectionLogThrottle::kDefaultLinesPerSecond;
    for (int i = 0; i < 10; ++i) {
      auto client = Connect();
      QVERIFY(client);
      QVERIFY(WaitClientCount(1));
      client->disconnectFromHost();
      QVERIFY(WaitClientCount(0));
    }
    // 20 signals in the one second the clock shows: the first five come.
    QCOMPARE(logLines.size(), kShown);
    QVERIFY(logLines.at(0).startsWith(QStringLiteral("in 127.0.0.1:")));
    QVERIFY(logLines.at(1).startsWith(QStringLiteral("out 127.0.0.1:")));
    QTest::qWait(100);
    QCOMPARE(logLines.size(), kShown);  // the second is not over
    logNow += std::chrono::seconds(1);
    QVERIFY(QTest::qWaitFor([&] { return logLines.size() > kShown; }, kWaitMs));
    QCOMPARE(logLines.last(), QString::fromUtf8("\u2026 and 15 more connections in the last second"));
    // The next second starts afresh.
    auto client = Connect();
    QVERIFY(client);
    QVERIFY(WaitClientCount(1));
    QCOMPARE(logLines.size(), kShown + 2);
    QVERIFY(logLines.last().startsWith(QStringLiteral("in 127.0.0.1:")));
  }

  // A byte that is no text costs its line an error reply, not the connection.
  void binaryBytesAreAnsweredAndTheClientStays_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("nul bytes") << QByteArray("S\0\0\n", 4) << QByteArray("RPRT -1\n");
    QTest::newRow("telnet negotiation") << QByteArray::fromHex("fffb01fffd030a") << QByteArray("RPRT -1\n");
    QTest::newRow("garbage after a half command") << QByteArray("P 10 20\x01\r\n") << QByteArray("RPRT -1\n");
    QTest::newRow("utf-8 degree sign") << QByteArray("P 10\xc2\xb0 20\n") << QByteArray("RPRT -1\n");
  }
  void binaryBytesAreAnsweredAndTheClientStays() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, reply);
    auto client = Connect();
    QVERIFY(client);
    client->write(bytes);
    QCOMPARE(ReadBytes(*client, static_cast<int>(reply.size())), reply);
    QVERIFY(rotator->calls.empty());
    client->write("p\n");
    QCOMPARE(ReadOnce(*client), QByteArray("123.46\n7.89\n"));
    QCOMPARE(server->ClientCount(), 1);
  }

  void aHalfLineThenDisconnectChangesNothing() {
    auto client = Connect();
    QVERIFY(client);
    QVERIFY(WaitClientCount(1));
    client->write("P 100 20");
    QVERIFY(client->waitForBytesWritten(kWaitMs));
    QTest::qWait(30);
    client->disconnectFromHost();
    QVERIFY(WaitClientCount(0));
    QTest::qWait(30);
    QVERIFY(rotator->calls.empty());
  }

  void aClientThatNeverReadsIsClosed() {
    server->SetBlockedLimit(std::chrono::milliseconds(1000));
    auto client = Connect();
    QVERIFY(client);
    client->setReadBufferSize(1024);  // the client's socket stops taking replies in
    QByteArray flood;
    for (int i = 0; i < 4000; ++i) flood += "\\dump_caps\n";
    bool closed = false;
    for (int round = 0; round < 20 && !closed; ++round) {
      client->write(flood);
      closed = QTest::qWaitFor([&] { return server->ClientCount() == 0; }, 500);
    }
    QVERIFY2(closed, "the server kept a client that never reads");
  }

  // Reply amplification: 100 lines of 1,024 command characters whose replies are
  // long (one byte "1" asks for 670 bytes), from one and from seven clients that
  // never read or read everything. A newcomer's "p" is still answered while they
  // are being served, and no client ever has more than the limit plus one turn's
  // replies waiting in the server.
  void amplificationFloodsAreServedInTurns_data() {
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<int>("attackers");
    QTest::addColumn<bool>("theyRead");
    for (const char* unit : {"1", "\\dump_caps", "\\dump_state", "_", "+p"}) {
      for (const int attackers : {1, 7}) {
        for (const bool read : {false, true}) {
          QTest::newRow(
              qPrintable(QStringLiteral("%1 x%2 %3")
                             .arg(QString::fromLatin1(unit))
                             .arg(attackers)
                             .arg(read ? QStringLiteral("reading") : QStringLiteral("not reading"))))
              << QByteArray(unit) << attackers << read;
        }
      }
    }
  }
  void amplificationFloodsAreServedInTurns() {
    QFETCH(QByteArray, unit);
    QFETCH(int, attackers);
    QFETCH(bool, theyRead);
    QByteArray line;
    while (line.size() + unit.size() <= 1024) line += unit;
    line += '\n';
    QByteArray flood;
    for (int i = 0; i < 100; ++i) flood += line;

    std::vector<std::unique_ptr<QTcpSocket>> floods;
    qint64 received = 0;
    for (int a = 0; a < attackers; ++a) {
      floods.push_back(Connect());
      QTcpSocket* s = floods.back().get();
      QVERIFY(s);
      if (theyRead) {
        connect(s, &QTcpSocket::readyRead, s, [s, &received] { received += s->readAll().size(); });
      } else {
        s->setReadBufferSize(1024);  // its socket stops taking replies in
      }
      s->write(flood);
    }
    QVERIFY(WaitClientCount(attackers));
    QTest::qWait(50);  // the flood is on

    auto fresh = Connect();
    QVERIFY(fresh);
    fresh->write("p\n");
    QCOMPARE(ReadBytes(*fresh, 12), QByteArray("123.46\n7.89\n"));
    QCOMPARE(server->ClientCount(), attackers + 1);  // the flooders are served, not dropped
    QVERIFY2(server->PeakUnsentBytes() <=
                 RotctlServer::kMaxUnsentBytes + qint64{RotctlServer::kTurnReplyBytes} + 1024,
             qPrintable(QString::number(server->PeakUnsentBytes())));
    floods.clear();
    QVERIFY(WaitClientCount(1));
  }

  void idleClientsAreClosed() {
    server->SetIdleLimit(std::chrono::milliseconds(300));
    auto silent = Connect();
    auto halfLine = Connect();
    auto talking = Connect();
    QVERIFY(silent && halfLine && talking);
    halfLine->write("P 10");  // never a complete command
    // The talking client sends a command every 100 ms for a second; the others are
    // closed meanwhile, and it is not.
    for (int i = 0; i < 10; ++i) {
      talking->write("p\n");
      QCOMPARE(ReadOnce(*talking), QByteArray("123.46\n7.89\n"));
      QTest::qWait(100);
    }
    QVERIFY(WaitClosed(*silent));
    QVERIFY(WaitClosed(*halfLine));
    QCOMPARE(talking->state(), QAbstractSocket::ConnectedState);
    QVERIFY(WaitClientCount(1));
    // The limit 0 keeps idle clients.
    server->SetIdleLimit(std::chrono::milliseconds(0));
    auto kept = Connect();
    QVERIFY(kept);
    QTest::qWait(600);
    QCOMPARE(kept->state(), QAbstractSocket::ConnectedState);
  }

  void quitClosesTheConnection() {
    auto client = Connect();
    QVERIFY(client);
    client->write("S\nq\nK\n");
    QCOMPARE(ReadBytes(*client, 7), QByteArray("RPRT 0\n"));
    QVERIFY(WaitClosed(*client));
    QCOMPARE(rotator->calls, std::vector<QString>{QStringLiteral("stop")});
  }

  void stopClosesEveryClientAndTheListener() {
    auto a = Connect();
    auto b = Connect();
    QVERIFY(a && b);
    QVERIFY(WaitClientCount(2));
    const quint16 port = server->Port();
    server->Stop();
    QVERIFY(!server->IsListening());
    QVERIFY(WaitClosed(*a));
    QVERIFY(WaitClosed(*b));
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(QTest::qWaitFor([&] { return late.state() == QAbstractSocket::UnconnectedState; }, kWaitMs));
  }

  void aPortInUseIsReportedAndTheServerStaysOff() {
    FakeRotator other;
    RotctlServer second(other);
    QSignalSpy spy(&second, &RotctlServer::ProblemReported);
    QVERIFY(!second.Start(QStringLiteral("127.0.0.1"), server->Port()));
    QVERIFY(!second.IsListening());
    const QString expected =
        QStringLiteral("Network control off: port %1 is already in use").arg(server->Port());
    QCOMPARE(second.Problem(), expected);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), expected);
    // The first server is untouched.
    auto client = Connect();
    QVERIFY(client);
    client->write("p\n");
    QCOMPARE(ReadOnce(*client), QByteArray("123.46\n7.89\n"));
  }

  // Hamlib's own network client (rotctl -m 2) with the commands beyond the
  // position: what it prints, and what reached the rotator. (Its network backend,
  // Hamlib 4.5, refuses levels itself, before sending; "V" and "v" are checked
  // with raw bytes.)
  void hamlibRotctlMovesAndResets() {
    if (QStandardPaths::findExecutable(QStringLiteral("rotctl")).isEmpty()) {
      QSKIP("rotctl is not installed (Debian package libhamlib-utils)");
    }
    const auto rotctl = [this](const QStringList& commands) {
      QProcess process;
      process.start(QStringLiteral("rotctl"),
                    QStringList{QStringLiteral("-m"), QStringLiteral("2"), QStringLiteral("-r"),
                                QStringLiteral("127.0.0.1:%1").arg(server->Port())} +
                        commands);
      const bool done = process.waitForStarted(kWaitMs) &&
                        QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000);
      if (!done) process.kill();
      process.waitForFinished(2000);
      return QString::fromLocal8Bit(process.readAllStandardOutput()) + QStringLiteral("|") +
             QString::number(done && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1);
    };
    QCOMPARE(rotctl({QStringLiteral("M"), QStringLiteral("8"), QStringLiteral("50")}), QStringLiteral("|0"));
    QCOMPARE(rotctl({QStringLiteral("R"), QStringLiteral("1")}), QStringLiteral("|0"));
    QCOMPARE(rotctl({QStringLiteral("M"), QStringLiteral("CW"), QStringLiteral("100")}),
             QStringLiteral("|0"));
    QCOMPARE(rotctl({QStringLiteral("S")}), QStringLiteral("|0"));
    QCOMPARE(rotator->calls, (std::vector<QString>{QStringLiteral("move 8 50"), QStringLiteral("reset 1"),
                                                   QStringLiteral("move 16 100"), QStringLiteral("stop")}));
  }

  void listenAddressesFromTheSettingsText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");
    QTest::newRow("loopback") << "127.0.0.1"
                              << "127.0.0.1";
    QTest::newRow("localhost") << "localhost"
                               << "127.0.0.1";
    QTest::newRow("blanks") << " 127.0.0.1 "
                            << "127.0.0.1";
    QTest::newRow("ipv6 loopback") << "::1"
                                   << "::1";
    QTest::newRow("any") << "0.0.0.0"
                         << "0.0.0.0";
    QTest::newRow("host name") << "example.org"
                               << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("bad dotted") << "127.0.0.300"
                                << "";
  }
  void listenAddressesFromTheSettingsText() {
    QFETCH(QString, text);
    QFETCH(QString, address);
    const QHostAddress got = RotctlListenAddress(text);
    QCOMPARE(got.isNull() ? QString() : got.toString(), address);
  }

  void anAddressThatIsNoAddressIsReported() {
    FakeRotator other;
    RotctlServer second(other);
    QVERIFY(!second.Start(QStringLiteral("rotator.example"), 0));
    QCOMPARE(second.Problem(),
             QStringLiteral("Network control off: \"rotator.example\" is not an IP address"));
  }
};

QTEST_MAIN(RotctlServerTest)
#include "RotctlServerTest.moc"
