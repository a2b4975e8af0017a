#pragma once

// Listeners on this machine that a page must never reach, and a network of the test's own in which
// every host name is asked of one of them.

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

namespace TestSupport {

// Moves the process (as root, before any thread starts) into a network namespace with only the loopback up and 127.0.0.1 as
// its name server, so every lookup, the web engine's too, reaches NetworkProbe alone; returns why it could not, or "". The
// network is left only once the resolver's file is in place, so a failed step leaves the loopback's listeners still hearing.
inline QString isolateNetwork()
{
    const auto failed = [](const char *step) {
        return QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(errno)));
    };
    if (::unshare(CLONE_NEWNS) != 0)
        return failed("mount namespace");
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return failed("private mounts");
    char resolver[] = "/tmp/veloris-resolv-XXXXXX";
    const int fd = ::mkstemp(resolver);
    if (fd < 0)
        return failed("resolver file");
    const char text[] = "nameserver 127.0.0.1\noptions attempts:1 timeout:1\n";
    const bool written = ::write(fd, text, sizeof text - 1) == ssize_t(sizeof text - 1);
    ::close(fd);
    const bool bound = written && ::mount(resolver, "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0;
    // The mount holds the file's contents; the name may go.
    ::unlink(resolver);
    if (!bound)
        return failed("binding the resolver file");
    if (::unshare(CLONE_NEWNET) != 0)
        return failed("network namespace");
    const int control = ::socket(AF_INET, SOCK_DGRAM, 0);
    ifreq loopback{};
    std::strncpy(loopback.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = control >= 0 && ::ioctl(control, SIOCGIFFLAGS, &loopback) == 0;
    loopback.ifr_flags |= IFF_UP | IFF_RUNNING;
    up = up && ::ioctl(control, SIOCSIFFLAGS, &loopback) == 0;
    if (control >= 0)
        ::close(control);
    if (!up)
        return failed("loopback");
    // An interface with an address and a default route, as a machine on a network has: without
    // one the engine takes itself for offline, and its WebRTC tries nothing at all.
    const int routed = std::system("ip link add veloris0 type veth peer name veloris1"
                                   " && ip addr add 10.77.0.1/24 dev veloris0 && ip link set veloris0 up"
                                   " && ip link set veloris1 up && ip route add default via 10.77.0.2 dev veloris0");
    return routed == 0 ? QString() : QStringLiteral("no interface besides the loopback (ip: %1)").arg(routed);
}

// A TCP listener, a UDP listener and, inside an isolated network, the name server: what each of
// them heard, from whoever it was.
class NetworkProbe
{
public:
    explicit NetworkProbe(bool nameServer)
    {
        m_tcp.listen(QHostAddress::LocalHost);
        QObject::connect(&m_tcp, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_tcp.nextPendingConnection()) {
                m_heard << QStringLiteral("tcp connection");
                socket->deleteLater();
            }
        });
        m_udp.bind(QHostAddress::LocalHost, 0);
        QObject::connect(&m_udp, &QUdpSocket::readyRead, [this] {
            while (m_udp.hasPendingDatagrams()) {
                m_udp.receiveDatagram();
                m_heard << QStringLiteral("udp datagram");
            }
        });
        if (nameServer && m_dns.bind(QHostAddress::LocalHost, 53)) {
            QObject::connect(&m_dns, &QUdpSocket::readyRead, [this] {
                while (m_dns.hasPendingDatagrams())
                    m_heard << QStringLiteral("name asked: ") + queriedName(m_dns.receiveDatagram().data());
            });
        }
    }

    bool listening() const { return m_tcp.isListening() && m_udp.state() == QAbstractSocket::BoundState; }
    bool nameServer() const { return m_dns.state() == QAbstractSocket::BoundState; }
    quint16 tcpPort() const { return m_tcp.serverPort(); }
    quint16 udpPort() const { return m_udp.localPort(); }

    QStringList heard() const { return m_heard; }
    void clear() { m_heard.clear(); }

private:
    // The name of a DNS query: length-prefixed labels after the 12-byte header.
    static QString queriedName(const QByteArray &query)
    {
        QStringList labels;
        for (qsizetype at = 12; at < query.size() && query.at(at) != 0;) {
            const int length = quint8(query.at(at));
            labels << QString::fromLatin1(query.mid(at + 1, length));
            at += length + 1;
        }
        return labels.join(QLatin1Char('.'));
    }

    QTcpServer m_tcp;
    QUdpSocket m_udp;
    QUdpSocket m_dns;
    QStringList m_heard;
};

} // namespace TestSupport
