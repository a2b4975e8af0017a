// Measures the content checker as a publisher runs it, the real veloris-check on the sample content
// and on a folder ten times its size (every page, the test file, every melody and every slide show
// ten times as long), run after run alternating. Prints figures; asserts nothing. Needs no display.
//   bench_checker VELORIS_CHECK SAMPLE_FOLDER [runs]

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The sample with every file ten times as long: pages and slide shows repeat their bytes, a
// melody its frames (MPEG audio frames follow each other), the test file its questions.
qint64 makeTenfold(const QString &sample, const QString &folder)
{
    QDir().mkpath(folder);
    qint64 bytes = 0;
    for (const QFileInfo &file : QDir(sample).entryInfoList(QDir::Files)) {
        const QByteArray content = readAll(file.filePath());
        QByteArray tenfold;
        if (file.fileName() == QLatin1String("128")) {
            const qsizetype afterTitle = content.indexOf('\n') + 1;
            tenfold = content.left(afterTitle) + content.mid(afterTitle).repeated(10);
        } else {
            tenfold = content.repeated(10);
        }
        write(folder + QLatin1Char('/') + file.fileName(), tenfold);
        bytes += tenfold.size();
    }
    return bytes;
}

qint64 folderBytes(const QString &folder)
{
    qint64 bytes = 0;
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files))
        bytes += file.size();
    return bytes;
}

// One run: wall time in milliseconds, and the checker's summary line.
double run(const QString &checker, const QString &folder, QByteArray *summary)
{
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(checker, {folder});
    if (!process.waitForFinished(600000))
        qFatal("the checker did not end");
    const double ms = clock.nsecsElapsed() / 1e6;
    const QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
    *summary = lines.isEmpty() ? QByteArray() : lines.last();
    return ms;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3)
        qFatal("usage: bench_checker VELORIS_CHECK SAMPLE_FOLDER [runs]");
    const QString checker = args[1];
    const QString sample = QDir(args[2]).canonicalPath();
    const int runs = args.size() > 3 ? args[3].toInt() : 5;
    QTemporaryDir dir;
    const QString tenfold = dir.filePath(QStringLiteral("htdoc"));
    const qint64 tenfoldBytes = makeTenfold(sample, tenfold);

    QList<double> sampleMs;
    QList<double> tenfoldMs;
    QByteArray sampleSummary;
    QByteArray tenfoldSummary;
    for (int i = 0; i < runs; ++i) {
        sampleMs.append(run(checker, sample, &sampleSummary));
        tenfoldMs.append(run(checker, tenfold, &tenfoldSummary));
    }
    std::printf("checker sample: %.0f ms median of %d runs (%.1f MB; %s)\n", median(sampleMs), runs, folderBytes(sample) / 1e6,
                sampleSummary.constData());
    std::printf("checker tenfold: %.0f ms median of %d runs (%.1f MB; %s)\n", median(tenfoldMs), runs, tenfoldBytes / 1e6,
                tenfoldSummary.constData());
    return 0;
}
