// The splash's fade-in as the X server has it: the real program started on the display with the
// window manager, and the main window's _NET_WM_WINDOW_OPACITY watched from this process through an
// X connection of its own. Each change is timed by the server, not by this process, so a test
// process slowed by a busy machine still sees when each step reached the server.

#include <QElapsedTimer>
#include <QMutex>
#include <QProcess>
#include <QTest>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <poll.h>
#include <thread>
#include <vector>

namespace {

const QByteArray MainTitle = QByteArrayLiteral("Электронное пособие \"Велорис\"");

// The opacity of each of the 25 ticks as it reaches the window: 10, 20, … 240, then 253.
QList<int> expectedSteps()
{
    QList<int> steps;
    for (int value = 10; value <= 240; value += 10)
        steps.append(value);
    steps.append(253);
    return steps;
}

// One change of the watched property, as the server reported it.
struct Change
{
    xcb_timestamp_t time = 0; // the server's clock, in milliseconds
    uint32_t sequence = 0;    // the last request of ours the server had handled before it
    std::optional<int> value; // on the scale 0 … 255; unknown when the next change came too soon to read it
};

// A reading of the property: the request's sequence number and what it gave.
struct Reading
{
    uint32_t sequence = 0;
    int value = 0;
};

struct Watched
{
    std::vector<Change> changes;
    std::vector<Reading> readings;
    std::optional<xcb_timestamp_t> mappedAt;
    bool awaitsMapTime = false;
    QByteArray title;
    uint32_t pid = 0;
};

// Records, from a thread of its own, every change of _NET_WM_WINDOW_OPACITY on every window made at
// the top of the screen, with the server's time of each, and when each window was mapped. The
// server says only that the property changed; its value is read at once, and a reading tells the
// value of the change just before it in the server's order, which the sequence numbers give.
class OpacityWatch
{
    Q_DISABLE_COPY_MOVE(OpacityWatch)

public:
    explicit OpacityWatch(const QByteArray &display)
        : m_connection(xcb_connect(display.constData(), nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_opacity = atom("_NET_WM_WINDOW_OPACITY");
        m_name = atom("_NET_WM_NAME");
        m_pid = atom("_NET_WM_PID");
        m_utf8 = atom("UTF8_STRING");
        m_clockAtom = atom("VELORIS_TEST_CLOCK");
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        // A window of our own, never mapped: a change on it tells the server's time.
        m_clock = xcb_generate_id(m_connection);
        const uint32_t clockEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_clock, m_root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &clockEvents);
        const uint32_t rootEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &rootEvents);
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        m_ready = true;
        m_thread = std::thread([this] { run(); });
    }

    ~OpacityWatch()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        xcb_disconnect(m_connection);
    }

    bool ready() const { return m_ready; }

    // The program's mapped window of this title, with what was recorded of it.
    std::optional<Watched> window(const QByteArray &title, qint64 pid) const
    {
        QMutexLocker lock(&m_mutex);
        for (const auto &[id, watched] : m_windows) {
            if (watched.title == title && watched.pid == uint32_t(pid) && watched.mappedAt)
                return resolved(watched);
        }
        return std::nullopt;
    }

    // How many windows of this title the program has mapped so far.
    int mappedCount(const QByteArray &title, qint64 pid) const
    {
        QMutexLocker lock(&m_mutex);
        int count = 0;
        for (const auto &[id, watched] : m_windows)
            count += watched.title == title && watched.pid == uint32_t(pid) && watched.mappedAt ? 1 : 0;
        return count;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        const auto cookie = xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name);
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(xcb_intern_atom_reply(m_connection, cookie, nullptr), &free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    QByteArray property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
    {
        const auto cookie = xcb_get_property(m_connection, 0, window, name, type, 0, 1024);
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(xcb_get_property_reply(m_connection, cookie, nullptr), &free);
        if (!reply)
            return {};
        return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())), xcb_get_property_value_length(reply.get()));
    }

    void run()
    {
        pollfd socket{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        while (!m_stop && !xcb_connection_has_error(m_connection)) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                handle(event);
                free(event);
            }
            xcb_flush(m_connection);
            poll(&socket, 1, 50);
        }
    }

    void handle(const xcb_generic_event_t *event)
    {
        switch (event->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
            const auto *created = reinterpret_cast<const xcb_create_notify_event_t *>(event);
            if (created->parent != m_root)
                return;
            const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(m_connection, created->window, XCB_CW_EVENT_MASK, &events);
            xcb_flush(m_connection);
            QMutexLocker lock(&m_mutex);
            m_windows[created->window];
            return;
        }
        case XCB_MAP_NOTIFY: {
            const auto *mapped = reinterpret_cast<const xcb_map_notify_event_t *>(event);
            if (mapped->event != mapped->window)
                return;
            // The server's time now: the change comes back as an event of its own.
            xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, m_clock, m_clockAtom, XCB_ATOM_INTEGER, 32, 0, nullptr);
            xcb_flush(m_connection);
            const QByteArray title = property(mapped->window, m_name, m_utf8);
            const QByteArray pid = property(mapped->window, m_pid, XCB_ATOM_CARDINAL);
            QMutexLocker lock(&m_mutex);
            const auto at = m_windows.find(mapped->window);
            if (at == m_windows.end() || at->second.mappedAt)
                return;
            at->second.awaitsMapTime = true;
            at->second.title = title;
            if (pid.size() == 4 && at->second.pid == 0)
                at->second.pid = *reinterpret_cast<const uint32_t *>(pid.constData());
            return;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto *changed = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            if (changed->window == m_clock) {
                QMutexLocker lock(&m_mutex);
                for (auto &[id, watched] : m_windows) {
                    if (watched.awaitsMapTime) {
                        watched.awaitsMapTime = false;
                        watched.mappedAt = changed->time;
                    }
                }
                return;
            }
            if (changed->atom == m_pid) {
                const QByteArray pid = property(changed->window, m_pid, XCB_ATOM_CARDINAL);
                QMutexLocker lock(&m_mutex);
                const auto at = m_windows.find(changed->window);
                if (at != m_windows.end() && pid.size() == 4)
                    at->second.pid = *reinterpret_cast<const uint32_t *>(pid.constData());
                return;
            }
            if (changed->atom != m_opacity)
                return;
            {
                QMutexLocker lock(&m_mutex);
                const auto at = m_windows.find(changed->window);
                if (at == m_windows.end())
                    return;
                at->second.changes.push_back({changed->time, event->full_sequence, {}});
            }
            const auto cookie = xcb_get_property(m_connection, 0, changed->window, m_opacity, XCB_ATOM_CARDINAL, 0, 1);
            std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(xcb_get_property_reply(m_connection, cookie, nullptr), &free);
            if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4)
                return;
            const uint32_t raw = *static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
            QMutexLocker lock(&m_mutex);
            // Qt writes opacity × 0xffffffff, that is the value on 0 … 255 times 0x01010101.
            m_windows[changed->window].readings.push_back({cookie.sequence, int((raw + 0x00808080u) / 0x01010101u)});
            return;
        }
        default:
            return;
        }
    }

    // A reading gives the value of the last change the server made before it: the change is known
    // when the next one came only after the reading.
    static Watched resolved(Watched watched)
    {
        for (size_t i = 0; i < watched.changes.size(); ++i) {
            Change &change = watched.changes[i];
            const uint32_t nextChange = i + 1 < watched.changes.size() ? watched.changes[i + 1].sequence : UINT32_MAX;
            for (const Reading &reading : watched.readings) {
                if (reading.sequence > change.sequence && reading.sequence <= nextChange) {
                    change.value = reading.value;
                    break;
                }
            }
        }
        return watched;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_window_t m_clock = XCB_WINDOW_NONE;
    xcb_atom_t m_opacity = XCB_ATOM_NONE;
    xcb_atom_t m_name = XCB_ATOM_NONE;
    xcb_atom_t m_pid = XCB_ATOM_NONE;
    xcb_atom_t m_utf8 = XCB_ATOM_NONE;
    xcb_atom_t m_clockAtom = XCB_ATOM_NONE;
    bool m_ready = false;
    std::atomic<bool> m_stop = false;
    mutable QMutex m_mutex;
    std::map<xcb_window_t, Watched> m_windows;
    std::thread m_thread;
};

QString describe(const Watched &watched)
{
    QStringList steps;
    for (const Change &change : watched.changes) {
        steps.append(QStringLiteral("%1 at %2 ms")
                         .arg(change.value ? QString::number(*change.value) : QStringLiteral("?"))
                         .arg(qint64(change.time) - qint64(*watched.mappedAt)));
    }
    return QStringLiteral("after the map: ") + steps.join(QStringLiteral(", "));
}

} // namespace

class TestFadeIn : public QObject
{
    Q_OBJECT

private slots:
    // The steps as they reach the X server: every value of the ramp in order, each at most 150 ms
    // after the one before and none in a burst with it, the last at most 2.7 s after the map.
    void fadeIn_reachesTheServerTickByTick()
    {
        const QByteArray display = qgetenv("VELORIS_WM_DISPLAY");
        if (display.isEmpty())
            QSKIP("no display with a window manager (VELORIS_WM_DISPLAY)");
        OpacityWatch watch(display);
        QVERIFY2(watch.ready(), "no connection to the display with the window manager");

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLocal8Bit(display));
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(QStringLiteral(VELORIS_SOURCE_DIR));
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(VELORIS_PROGRAM), {});
        QVERIFY(program.waitForStarted());

        // Until the last step has come, or well after it should have.
        const QList<int> expected = expectedSteps();
        std::optional<Watched> main;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000) {
            main = watch.window(MainTitle, program.processId());
            if (main && !main->changes.empty() && main->changes.back().value == expected.last())
                break;
            QTest::qWait(50);
        }
        // Nothing may follow the last step: the fade-in stops for good (a pause, to show that
        // nothing more comes).
        QTest::qWait(500);
        main = watch.window(MainTitle, program.processId());
        const int mainWindows = watch.mappedCount(MainTitle, program.processId());
        program.kill();
        program.waitForFinished(5000);
        QVERIFY2(main, "the main window was never mapped, or its map was not seen");
        // The splash the student sees first is the window that stays: none is made anew (and mapped
        // again) as the web engine comes in after it.
        QCOMPARE(mainWindows, 1);

        // The window is made fully transparent before it maps; the ramp starts from there.
        std::vector<Change> ramp;
        for (const Change &change : main->changes) {
            if (!ramp.empty() || change.value != 0)
                ramp.push_back(change);
        }
        const QString seen = describe(*main);
        qInfo("%s", qPrintable(seen));
        QVERIFY2(qsizetype(ramp.size()) == expected.size(),
                 qPrintable(QStringLiteral("%1 steps instead of %2; %3").arg(ramp.size()).arg(expected.size()).arg(seen)));
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const Change &step = ramp[size_t(i)];
            // A step the server made before this process could read the one before it came in a
            // burst with it; its value is unknown, and the gaps below fail it.
            if (step.value) {
                QVERIFY2(*step.value == expected[i],
                         qPrintable(QStringLiteral("step %1 is %2, not %3; %4").arg(i + 1).arg(*step.value).arg(expected[i]).arg(seen)));
            }
            if (i == 0)
                continue;
            const qint64 gap = qint64(step.time) - qint64(ramp[size_t(i) - 1].time);
            QVERIFY2(gap <= 150, qPrintable(QStringLiteral("step %1 came %2 ms after the one before; %3").arg(i + 1).arg(gap).arg(seen)));
            QVERIFY2(gap >= 50,
                     qPrintable(QStringLiteral("step %1 came in a burst, %2 ms after the one before; %3").arg(i + 1).arg(gap).arg(seen)));
        }
        for (size_t i = 0; i < ramp.size(); ++i)
            QVERIFY2(ramp[i].value, qPrintable(QStringLiteral("step %1 could not be read; %2").arg(i + 1).arg(seen)));
        const qint64 last = qint64(ramp.back().time) - qint64(*main->mappedAt);
        QVERIFY2(last <= 2700, qPrintable(QStringLiteral("the last step came %1 ms after the map; %2").arg(last).arg(seen)));
    }
};

QTEST_GUILESS_MAIN(TestFadeIn)
#include "tst_fadein.moc"
