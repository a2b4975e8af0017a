#pragma once

#include "music/audiobackend.h"

#include <QTimer>

#include <gst/gst.h>

namespace Veloris {

// The audio back end: GStreamer's pipeline of a melody (music/gstmelody.h) into the desktop's sound
// output, its bus watched on the GLib main loop that Qt's event loop runs on Linux, so that its
// reports arrive on this thread between the program's other events.
class GstAudioBackend final : public AudioBackend
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GstAudioBackend)

public:
    enum class State { Stopped, Paused, Playing };
    Q_ENUM(State)

    GstAudioBackend();
    ~GstAudioBackend() override;

    // Returns once the track is ready to play at its start (the pipeline has prerolled); throws
    // AppError with GStreamer's description when it is not.
    void load(const QString &path) override;
    void unload() override;
    void play() override;
    void pause() override;

    // Playing only while the pipeline really plays; Stopped with no track or at the track's end.
    State state() const;
    // Where the current track is, in milliseconds from its start.
    qint64 position() const;

private:
    // A pipeline of the file, prerolled at the given moment; null, with GStreamer's words in
    // `error`, when it does not preroll.
    static GstElement *prerolled(const QString &path, qint64 fromMs, QString *error);
    void take(GstElement *pipeline);
    void drop();
    void onLook();
    static gboolean onBusMessage(GstBus *bus, GstMessage *message, gpointer self);
    void onMessage(GstMessage *message);

    GstElement *m_pipeline = nullptr;
    guint m_watch = 0;
    QString m_path;
    bool m_playing = false; // asked to play
    bool m_ended = false;
    bool m_failed = false; // a failure of this track was already reported
    mutable qint64 m_position = 0;
    qint64 m_haltedAt = 0; // where the last halt left the track
    QTimer m_looks;        // watches a playing track's position (README, workarounds)
    qint64 m_lastLook = -1;
    int m_stillLooks = 0;
};

} // namespace Veloris
