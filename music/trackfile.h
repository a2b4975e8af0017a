#pragma once

#include <QString>

// What the player says of a melody file it cannot play. The audio back end finds a missing or
// unreadable file only later and asynchronously, so what can be checked at once is checked here.
namespace TrackFile {

// The error of opening the file, or an empty text when the back end may try it.
QString openProblem(const QString &path);

// The back end's later reports: the file holds no sound, or it failed for the reason given.
QString noAudio(const QString &path);
QString cannotPlay(const QString &path, const QString &reason);

} // namespace TrackFile
