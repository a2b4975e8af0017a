#include "music/trackfeed.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Room for a few seconds of music and more, so that a busy moment of this thread never lets the
// player run dry. A larger pipe is only a wish: the system may refuse it.
constexpr int pipeBytes = 1 << 20;
constexpr qint64 chunkBytes = 64 * 1024;

} // namespace

TrackFeed::TrackFeed(QFile &file, qint64 from)
    : m_file(file)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        m_problem = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_readEnd = ends[0];
    m_writeEnd = ends[1];
    ::fcntl(m_writeEnd, F_SETFL, O_NONBLOCK);
    ::fcntl(m_writeEnd, F_SETPIPE_SZ, pipeBytes);
    m_file.seek(from);
}

TrackFeed::~TrackFeed()
{
    finish();
    if (m_readEnd >= 0)
        ::close(m_readEnd);
}

QUrl TrackFeed::source() const
{
    // The back end's pipe reader takes the number after "fd://"; the dot after it keeps QUrl from
    // reading the number as an IPv4 address and turning 31 into 0.0.0.31.
    return QUrl(QStringLiteral("fd://%1.").arg(m_readEnd));
}

void TrackFeed::start()
{
    if (m_writeEnd < 0 || m_notifier)
        return;
    m_notifier = new QSocketNotifier(m_writeEnd, QSocketNotifier::Write, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TrackFeed::write);
}

void TrackFeed::write()
{
    for (;;) {
        if (m_pending.isEmpty())
            m_pending = m_file.read(chunkBytes);
        if (m_pending.isEmpty()) { // the end of the file, or a file that can no longer be read
            finish();
            return;
        }
        const ssize_t written = ::write(m_writeEnd, m_pending.constData(), size_t(m_pending.size()));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN)
                finish(); // a pipe that fails ends the track
            return;
        }
        m_pending.remove(0, qsizetype(written));
    }
}

void TrackFeed::finish()
{
    if (m_notifier) {
        m_notifier->setEnabled(false);
        m_notifier->deleteLater(); // may be in its own signal
        m_notifier = nullptr;
    }
    m_pending.clear();
    if (m_writeEnd >= 0)
        ::close(m_writeEnd);
    m_writeEnd = -1;
}
