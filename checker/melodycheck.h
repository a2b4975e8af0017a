#pragma once

#include "checker/finding.h"

namespace Veloris {

class ContentFolder;

// The five melodies: each present and a plain file a student may read, as the player demands
// before it opens one; MPEG audio, as the player takes nothing else; decodable to its end through
// GStreamer, all five at once; and as long as its own header says. The length of each.
class MelodyCheck final
{
public:
    MelodyCheck(ContentFolder &folder, Findings &findings);

    // Without decoding, only whether each file opens.
    void run(bool decode);

    // Sound missing from the length the file states, beyond what the decoder's rounding explains.
    static constexpr qint64 MissingMsTolerated = 1000;

private:
    void add(const QString &name, Finding::Severity severity, const QString &text, const char *code);

    ContentFolder &m_folder;
    Findings &m_findings;
};

} // namespace Veloris
