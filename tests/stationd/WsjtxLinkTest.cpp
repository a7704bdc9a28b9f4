// SPDX-License-Identifier: GPL-3.0-or-later
// The headless station with [WSJT-X] Listen=1, as WSJT-X's UDP messages reach it
// over loopback: each change of DX station, band and mode is logged once, a dial
// outside every EME band is told with the band the figures keep, a damaged datagram
// is dropped and said, and the station goes on.

#include <QProcess>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest/QtTest>
#include <optional>
#include <string>

#include "WsjtxDatagram.h"

namespace {

// A Status as an older WSJT-X sends it: every field up to the DX grid.
QByteArray StatusDatagram(std::uint64_t dialHz, const std::string& mode, const std::string& dxCall,
                          const std::string& deGrid, const std::string& dxGrid) {
  zabs::test::WsjtxDatagram d(1);
  d.U64(dialHz)
      .Utf8(mode)
      .Utf8(dxCall)
      .Utf8(std::string("-21"))
      .Utf8(mode)
      .Bool(true)
      .Bool(false)
      .Bool(false);
  d.U32(1500).U32(1500).Utf8(std::string("DL0ZZZ")).Utf8(deGrid).Utf8(dxGrid);
  return QByteArray(reinterpret_cast<const char*>(d.Bytes().data()),
                    static_cast<qsizetype>(d.Bytes().size()));
}

quint16 FreeUdpPort() {
  QUdpSocket probe;
  probe.bind(QHostAddress::LocalHost, 0);
  return probe.localPort();
}

}  // namespace

class WsjtxLinkTest : public QObject {
  Q_OBJECT

 private slots:
  void theStationFollowsWsjtxOverLoopback() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const quint16 port = FreeUdpPort();
    QVERIFY(port != 0);
    const QString ini = dir.filePath(QStringLiteral("station.ini"));
    {
      QFile f(ini);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(
          "[Interface]\nDriver=simulator\n[Zentavor ABS]\nQTH-Lat.=52.5208\nQTH-Lon.=-13.2917\n"
          "[WSJT-X]\nListen=1\nMoveRule=tx\nPort=" +
          QByteArray::number(port) + "\n");
    }
    QProcess station;
    station.start(QStringLiteral(ZABS_STATIOND),
                  {QStringLiteral("--ini"), ini, QStringLiteral("--no-rotctld"), QStringLiteral("--track"),
                   QStringLiteral("moon"), QStringLiteral("--band"), QStringLiteral("1296")});
    QVERIFY(station.waitForStarted(10000));
    QString log;
    auto waitFor = [&](const QString& text) {
      for (int i = 0; i < 100 && !log.contains(text); ++i) {
        station.waitForReadyRead(100);
        log += QString::fromUtf8(station.readAllStandardError());
      }
      return log.contains(text);
    };
    QVERIFY2(waitFor(QStringLiteral("WSJT-X link on 127.0.0.1 port ") + QString::number(port)),
             qPrintable(log));

    QUdpSocket wsjtx;
    auto send = [&](const QByteArray& bytes) {
      QCOMPARE(wsjtx.writeDatagram(bytes, QHostAddress::LocalHost, port), static_cast<qint64>(bytes.size()));
    };
    // The same Status twice (WSJT-X repeats itself), then the DX station changes.
    const QByteArray first = StatusDatagram(10368100000ULL, "Q65", "K1JT", "JO62PM", "FN20");
    send(first);
    send(first);
    send(QByteArrayLiteral("garbage, not a WSJT-X datagram"));
    send(StatusDatagram(10368100000ULL, "Q65", "W5XYZ", "JO62PM", "em10ab"));
    send(StatusDatagram(14074000ULL, "FT8", "W5XYZ", "JN58", "EM10AB"));
    send(StatusDatagram(24048100000ULL, "FT8", "W5XYZ", "JN58", "EM10AB"));
    QVERIFY2(waitFor(QStringLiteral("follow to 24048 MHz")), qPrintable(log));
    station.terminate();
    QVERIFY(station.waitForFinished(10000));
    log += QString::fromUtf8(station.readAllStandardError());

    const QStringList expected = {
        QStringLiteral("WSJT-X: DX station K1JT in FN20"),
        QStringLiteral("WSJT-X: dial 10368.100 MHz, EME band 10368 MHz"),
        QStringLiteral("WSJT-X: mode Q65"),
        // The band of the Moon's figures and the transmit cycle's rule follow.
        QStringLiteral("WSJT-X: the Moon's figures follow to 10368 MHz"),
        QStringLiteral(
            "WSJT-X: tracking moves by the rule tx (60 s periods); the Moon moves up to 0.25\u00B0 while "
            "tracking waits"),
        QStringLiteral("WSJT-X link: a datagram from 127.0.0.1 dropped (wrong magic number)"),
        QStringLiteral("WSJT-X: DX station W5XYZ in EM10AB"),
        QStringLiteral("WSJT-X's own grid JN58 is not this station's locator JO62PM"),
        QStringLiteral("WSJT-X: dial 14.074 MHz lies in no EME band; the figures keep their band"),
        QStringLiteral("WSJT-X dial 14.074 MHz is outside every EME band; the figures stay on 10368 MHz"),
        QStringLiteral("WSJT-X: mode FT8"),
        QStringLiteral("WSJT-X: dial 24048.100 MHz, EME band 24048 MHz"),
        QStringLiteral("WSJT-X: the Moon's figures follow to 24048 MHz"),
    };
    for (const QString& line : expected) {
      QVERIFY2(log.count(line) == 1, qPrintable(line + QStringLiteral("\n---\n") + log));
    }
    QVERIFY2(log.contains(QStringLiteral("Stopped; data register 0x00")), qPrintable(log));
  }
};

QTEST_GUILESS_MAIN(WsjtxLinkTest)
#include "WsjtxLinkTest.moc"
