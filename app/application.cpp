#include "app/application.h"

#include "common/errorreport.h"
#include "common/programstyle.h"
#include "content/pagescheme.h"

#include <QWebEngineProfile>

void Application::prepare()
{
    PageScheme::registerScheme();
}

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // The program ends only by "Выход" or by closing the main window, never because its last
    // visible window (the test window, say) was closed.
    setQuitOnLastWindowClosed(false);
    setStyle(new ProgramStyle(style()->name()));
    setWindowIcon(QIcon(QStringLiteral(":/veloris.png")));
    PageScheme::install(QWebEngineProfile::defaultProfile());
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    ErrorReport::run([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
