#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

class QFile;
class QSocketNotifier;

// Hands a track's bytes to the audio back end through a pipe, which the back end reads as the
// address "fd://N". The bytes are written from this thread, and only once start() is called.
class TrackFeed final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrackFeed)

public:
    // Reads the file from the given byte on. problem() is empty when the pipe is ready.
    explicit TrackFeed(QFile &file, qint64 from = 0);
    ~TrackFeed() override;

    QString problem() const { return m_problem; }
    QUrl source() const;
    // Begins writing; the pipe ends when the file does.
    void start();

private:
    void write();
    void finish();

    QFile &m_file;
    QString m_problem;
    int m_readEnd = -1;
    int m_writeEnd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QByteArray m_pending; // read from the file, not yet taken by the pipe
};
