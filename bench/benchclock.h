#pragma once

// The clock of the start-up benchmarks: milliseconds since the moment the driving script started
// the process (BENCH_T0_NS, nanoseconds of the real-time clock, as `date +%s%N` prints them), so
// that the program and the floor are timed from the same point. Without it, since this process
// started, to the kernel's 10 ms.

#include <QByteArray>
#include <QFile>
#include <QtGlobal>

#include <ctime>
#include <unistd.h>

namespace BenchClock {

inline qint64 nowNs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

inline double msSinceStart()
{
    const QByteArray t0 = qgetenv("BENCH_T0_NS");
    if (!t0.isEmpty())
        return (nowNs(CLOCK_REALTIME) - t0.toLongLong()) / 1e6;
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // Field 22, after the command name in parentheses, is the start in clock ticks since boot.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double startMs = fields.value(19).toDouble() * 1000.0 / double(sysconf(_SC_CLK_TCK));
    return nowNs(CLOCK_BOOTTIME) / 1e6 - startMs;
}

} // namespace BenchClock
