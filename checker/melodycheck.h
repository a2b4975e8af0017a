#pragma once

#include "checker/finding.h"

class ContentFolder;

// The five melodies: each present and a plain file, as the player demands before it opens one, and
// decodable to its end through GStreamer; the length of each.
class MelodyCheck final
{
public:
    MelodyCheck(ContentFolder &folder, Findings &findings);

    void run();

    // Sound missing from the length the file states, beyond what the decoder's rounding explains.
    static constexpr qint64 MissingMsTolerated = 1000;

private:
    void check(const QString &name, bool startUp);
    void add(const QString &name, Finding::Severity severity, const QString &text);

    ContentFolder &m_folder;
    Findings &m_findings;
};
