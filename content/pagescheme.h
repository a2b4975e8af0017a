#pragma once

#include <QByteArrayList>
#include <QString>

class QWebEngineProfile;
class QWebEngineView;
class QWidget;

namespace Veloris {

// The content's pages are HTML files without an extension, and the web engine shows such a file:
// page as plain text. Requests for extension-less local files are therefore redirected to a scheme of
// our own whose handler reads the file and tells its type from its content.
namespace PageScheme {

// Must run before the application object exists.
void registerScheme();

// The engine's switches that keep it off the network whatever a page tries, for the application object's arguments (which,
// unlike the environment, the desktop's browser started from the textbook does not inherit); before the engine starts.
QByteArrayList keepPagesOffline();

// The heap a page's scripts may fill, in megabytes.
inline constexpr int ScriptHeapMegabytes = 512;

// Serves the scheme and redirects extension-less file: requests to it, for every view of the profile.
void install(QWebEngineProfile *profile);

} // namespace PageScheme

// An ordinary navigation of the view to a local file path given as text.
void navigate(QWebEngineView *view, const QString &path);

// A web view for the content's pages, as the main window and the user guide show them: what a page
// does cannot reach past the textbook or hold the student (ContentPage), and its frames take a
// bounded share of the program's time (FramePacer).
QWebEngineView *newContentView(QWidget *parent);

// The same view in two steps, for a window drawn before the web engine starts: the view first,
// hidden, which starts nothing; then its page, which starts the engine the first time, and the view
// shows. Nothing may ask the view for its page in between (shown, it asks itself): it would make a
// page of its own.
QWebEngineView *newContentViewWithoutPage(QWidget *parent);
void giveContentPage(QWebEngineView *view);

} // namespace Veloris
