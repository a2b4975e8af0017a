// The music of the real window set, driven from inside as a student drives it, over and over:
//   bench_music halts [rounds]    the test window opened and closed while a melody plays: how soon
//                                 after each close the melody is heard moving again, and whether
//                                 from where it halted (default 250 rounds)
//   bench_music choices [count]   melodies chosen in quick succession, at every moment of a start:
//                                 none locks up, the last chosen plays; and a choice's time to the
//                                 melody's first moving position (default 120 choices)
// Prints figures; asserts nothing. Run from the folder that holds htdoc, under a display and a sound
// server. A watchdog ends the process, saying so, when the event loop stops for 60 s.

#include "app/Unit1.h"
#include "app/application.h"
#include "app/windowset.h"
#include "bench/benchloop.h"
#include "music/gstaudiobackend.h"
#include "selftest/Unit3.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

using namespace Veloris;

namespace {

using Backend = GstAudioBackend;

std::atomic<qint64> lastBeat{0};

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

qint64 position()
{
    return static_cast<Backend *>(Form1->MediaPlayer1->backend())->position();
}

// Runs the event loop until `done`, for at most `ms`; whether it came.
bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        BenchLoop::pause(5);
    return done();
}

QString figures(QList<double> values)
{
    if (values.isEmpty())
        return QStringLiteral("none");
    std::sort(values.begin(), values.end());
    return QStringLiteral("median %1 ms, 95th %2 ms, worst %3 ms")
        .arg(values.at(values.size() / 2), 0, 'f', 0)
        .arg(values.at(qMin(values.size() - 1, int(values.size() * 0.95))), 0, 'f', 0)
        .arg(values.last(), 0, 'f', 0);
}

void halts(int rounds)
{
    QList<double> resumes;
    int late = 0, silent = 0, jumped = 0;
    auto *random = QRandomGenerator::global();
    for (int round = 0; round < rounds; ++round) {
        if (position() > 55000) // the melody's end is not a halt's matter: choose it again
            Form1->N19->trigger();
        const qint64 from = position();
        waitFor([&] { return position() > from + 200; }, 10000);
        BenchLoop::pause(random->bounded(800));
        Form1->N8->trigger(); // "Тест": the music halts, the test window opens
        BenchLoop::pause(200 + random->bounded(400));
        const qint64 halted = position();
        Form3->close();
        QElapsedTimer clock;
        clock.start();
        if (!waitFor([&] { return position() > halted + 50; }, 10000)) {
            ++silent;
            std::printf("round %d: silent for 10 s after the resume (halted at %lld ms)\n", round, halted);
            continue;
        }
        const double took = clock.nsecsElapsed() / 1e6;
        resumes << took;
        const qint64 at = position();
        if (took > 1000)
            ++late;
        if (at > halted + qint64(took) + 500) {
            ++jumped;
            std::printf("round %d: halted at %lld ms, went on at %lld ms\n", round, halted, at);
        }
    }
    std::printf("halts: %d rounds; moving again after %s; %d later than 1 s, %d silent, %d not from where it halted\n", rounds,
                qPrintable(figures(resumes)), late, silent, jumped);
}

void choices(int count)
{
    const QList<QAction *> melodies{Form1->N16, Form1->N17, Form1->N18, Form1->N19, Form1->N20};
    QList<double> firstMoves;
    int silent = 0;
    auto *random = QRandomGenerator::global();
    QAction *last = nullptr;
    for (int choice = 0; choice < count; ++choice) {
        last = melodies.at(random->bounded(int(melodies.size())));
        QElapsedTimer clock;
        clock.start();
        last->trigger();
        if (choice % 4 == 0) {
            // The first moving position: the chosen melody is heard.
            if (waitFor([&] { return position() > 0; }, 10000))
                firstMoves << clock.nsecsElapsed() / 1e6;
            else
                ++silent;
        } else {
            BenchLoop::pause(random->bounded(300));
        }
    }
    const QString file = Form1->MediaPlayer1->fileName();
    const bool lastPlays = waitFor([&] { return position() > 1000; }, 10000) && Form1->MediaPlayer1->isPlaying();
    std::printf("choices: %d in quick succession, none locked up; the last chosen (%s) %s; choice to first moving position %s "
                "(%lld waited for), %d silent for 10 s\n",
                count, qPrintable(file.section(QLatin1Char('/'), -1)), lastPlays ? "plays" : "DOES NOT PLAY",
                qPrintable(figures(firstMoves)), qint64(firstMoves.size()), silent);
}

} // namespace

int main(int argc, char *argv[])
{
    Application::prepare(argc, argv);
    Application app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString mode = arguments.value(1, QStringLiteral("halts"));
    const int count = arguments.value(2).toInt();

    lastBeat = nowMs();
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [] { lastBeat = nowMs(); });
    beat.start(100);
    std::thread([] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            if (nowMs() - lastBeat > 60000) {
                std::printf("LOCKED UP: the event loop has not run for 60 s\n");
                std::fflush(stdout);
                std::_Exit(3);
            }
        }
    }).detach();

    WindowSet::create();
    Form1->show();
    if (mode == QStringLiteral("choices"))
        choices(count > 0 ? count : 120);
    else
        halts(count > 0 ? count : 250);
    std::fflush(stdout);
    WindowSet::destroy();
    return 0;
}
