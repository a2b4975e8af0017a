#pragma once

#include <QString>

namespace Veloris {

// What the player says of a melody file it cannot play, and which file it plays. A melody is a
// file inside its own folder, the content folder, once symbolic links and ".." are followed, as a
// page is.
namespace TrackFile {

// The error of opening the file, or an empty text when the back end may try it.
QString openProblem(const QString &path);
// The file itself, after symbolic links: the back end reads this one, not a link's next target.
QString realPath(const QString &path);

// The back end's reports: the file holds no sound, or it failed for the reason given.
QString noAudioReason();
QString noAudio(const QString &path);
QString cannotPlay(const QString &path, const QString &reason);

} // namespace TrackFile

} // namespace Veloris
