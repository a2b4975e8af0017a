#pragma once

#include <QString>

class QWebEngineProfile;
class QWebEngineView;
class QWidget;

// The content's pages are HTML files without an extension, and the web engine shows such a file:
// page as plain text. Requests for extension-less local files are therefore redirected to a scheme of
// our own whose handler reads the file and tells its type from its content.
namespace PageScheme {

// Must run before the application object exists.
void registerScheme();

// Serves the scheme and redirects extension-less file: requests to it, for every view of the profile.
void install(QWebEngineProfile *profile);

} // namespace PageScheme

// An ordinary navigation of the view to a local file path given as text.
void navigate(QWebEngineView *view, const QString &path);

// A web view for the content's pages, as the main window and the user guide show them: a page's
// dialogs cannot hold the program.
QWebEngineView *newContentView(QWidget *parent);
