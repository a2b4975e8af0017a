#pragma once

#include <QtGlobal>

// Tells when the sound output has stopped taking a melody that plays: its position has not moved
// for some looks in a row. PulseAudio's output can now and then stall for good after a halt and a
// resume (it is handed the sound far ahead of where the server reads), and only a new output brings
// the sound back. A new output may report no movement for its first second or two, so a stall takes
// longer than that, and twice as long again after each stall until the melody moves.
class OutputWatch
{
public:
    // How often the player looks while a melody plays.
    static constexpr int lookMs = 1000;

    // Starts watching a play the student asked for.
    void begin();
    // One look at the melody's position; true when the output has stalled and wants replacing.
    bool stalled(qint64 position);

private:
    static constexpr int firstPatience = 3; // looks without a move
    static constexpr int lastPatience = 48;

    qint64 m_last = -1;
    int m_stillLooks = 0;
    int m_patience = firstPatience;
};
