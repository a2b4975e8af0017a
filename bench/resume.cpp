// Halting and resuming the melody on the audio back end alone, as the "Отключить" command and every
// pausing window do, over and over: how long the melody takes to be heard moving again after each
// resume. Prints figures; asserts nothing.
//   bench_resume [rounds] [melody]   (default 60 rounds of the sample's 133.mp3)

#include "music/gstaudiobackend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Veloris;

namespace {

bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QTest::qWait(10);
    return done();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? QByteArray(argv[1]).toInt() : 60;
    const QString melody = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(VELORIS_SAMPLE "/133.mp3");
    GstAudioBackend backend;
    QList<qint64> resumes;
    int lost = 0;
    for (int round = 0; round < rounds; ++round) {
        // A melody chosen, and halted a second or so into it, where a student's first halt falls.
        backend.load(melody);
        backend.play();
        waitFor([&] { return backend.position() > 1000; }, 10000);
        backend.pause();
        QTest::qWait(600);
        const qint64 halted = backend.position();
        QElapsedTimer clock;
        clock.start();
        backend.play();
        if (waitFor([&] { return backend.position() > halted + 100; }, 30000))
            resumes << clock.elapsed();
        else
            ++lost;
    }
    backend.unload();
    std::sort(resumes.begin(), resumes.end());
    const auto at = [&](double share) {
        return resumes.isEmpty() ? -1 : resumes.at(qMin(resumes.size() - 1, int(share * resumes.size())));
    };
    const auto slow = std::count_if(resumes.begin(), resumes.end(), [](qint64 ms) { return ms > 2000; });
    std::printf("resume: %d rounds, moving again after median %lld ms, 95th %lld ms, longest %lld ms; "
                "%lld slower than 2 s, %d never moving within 30 s\n",
                rounds, at(0.5), at(0.95), at(1.0), qint64(slow), lost);
    return 0;
}
