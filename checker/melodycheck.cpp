/*
 * Tests each melody in stages and records one finding for it: the first stage that fails gives an
 * error and ends the check, and a melody that passes them all gives its length as information. The
 * stages run from cheap to costly: the player's own opening test, a full decode by MelodyDecoder,
 * then a look at what the decode measured.
 */
#include "checker/melodycheck.h"

#include "checker/contentfolder.h"
#include "checker/melodydecoder.h"
#include "common/errortext.h"
#include "content/contentfiles.h"
#include "music/trackfile.h"

namespace {

using Severity = Finding::Severity;

// Rounds to the nearest second and pads the seconds to two digits: 125400 ms gives 125 s and
// "2:05", 59500 ms gives "1:00".
QString minutes(qint64 ms)
{
    const qint64 seconds = (ms + 500) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

MelodyCheck::MelodyCheck(ContentFolder &folder, Findings &findings)
    : m_folder(folder)
    , m_findings(findings)
{
}

void MelodyCheck::add(const QString &name, Severity severity, const QString &text)
{
    m_findings.append({name, 0, severity, text});
}

void MelodyCheck::run()
{
    const QStringList melodies = ContentFiles::melodies();
    // The first melody in the list is the one treated as playing at start-up; this changes only
    // the wording of its errors.
    for (qsizetype i = 0; i < melodies.size(); ++i)
        check(melodies[i], i == 0);
}

void MelodyCheck::check(const QString &name, bool startUp)
{
    const QString path = m_folder.filePath(name);
    const QString when = startUp ? QStringLiteral("при запуске программы") : QStringLiteral("при выборе этой мелодии");
    const QString problem = TrackFile::openProblem(path);
    if (!problem.isEmpty()) {
        add(name, Severity::Error,
            QStringLiteral("Мелодия не откроется: %1 студент увидит сообщение «%2», и музыки не будет.")
                .arg(when, ErrorReport::withFinalFullStop(problem)));
        return;
    }
    // Registered before decoding, so a damaged melody still counts as reached.
    m_folder.reach(path);
    const MelodyDecoder::Result result = MelodyDecoder::decode(path);
    if (!result.decoded) {
        // Both texts go into one arg() call, so a percent sign in GStreamer's message is not taken
        // for a placeholder.
        add(name, Severity::Error,
            QStringLiteral("Мелодия не декодируется (%1): %2 студент увидит сообщение об ошибке, и музыки не будет.")
                .arg(result.error, when));
        return;
    }
    if (!result.hasAudio) {
        add(name, Severity::Error,
            QStringLiteral("В файле нет звука: %1 студент увидит сообщение «%2», и музыки не будет.")
                .arg(when, ErrorReport::withFinalFullStop(TrackFile::noAudio(path))));
        return;
    }
    // A stated length of -1 means unknown and skips this test. With 180000 ms stated, 179000 ms
    // decoded still passes, and 178900 ms is an error.
    if (result.statedMs > 0 && result.statedMs - result.lengthMs > MissingMsTolerated) {
        add(name, Severity::Error,
            QStringLiteral("Декодируется только %1 из %2: дальше файл повреждён, и мелодия будет начинаться заново "
                           "после %1.")
                .arg(minutes(result.lengthMs), minutes(result.statedMs)));
        return;
    }
    add(name, Severity::Information, QStringLiteral("Мелодия длится %1.").arg(minutes(result.lengthMs)));
}
