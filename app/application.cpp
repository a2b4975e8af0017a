#include "app/application.h"

#include "common/design.h"
#include "common/errorreport.h"
#include "common/programstyle.h"
#include "content/pagescheme.h"

#include <QLoggingCategory>

#include <vector>

namespace Veloris {

void Application::prepare(int &argc, char **&argv)
{
    // With no locale at all, the X libraries take the window titles for 7-bit text and the legacy
    // title property comes out garbled; C.UTF-8 is part of every Debian system.
    if (qEnvironmentVariableIsEmpty("LC_ALL") && qEnvironmentVariableIsEmpty("LC_CTYPE") && qEnvironmentVariableIsEmpty("LANG"))
        qputenv("LC_CTYPE", "C.UTF-8");
    // A normal start prints nothing: the web engine's report of its own set-up stays quiet, while
    // warnings and errors still reach the terminal.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    // On Linux the web engine keeps its pages out of the desktop's accessibility tree unless asked,
    // and a screen reader would find an empty document where the textbook's text is. The engine
    // builds that tree only once an assistive technology has switched accessibility on.
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
        qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
    PageScheme::registerScheme();
    // The application object keeps the arguments it is given for its whole life.
    static QByteArrayList switches;
    static std::vector<char *> arguments;
    switches = PageScheme::keepPagesOffline();
    arguments.assign(argv, argv + argc);
    for (QByteArray &value : switches)
        arguments.push_back(value.data());
    arguments.push_back(nullptr);
    argc = int(arguments.size()) - 1;
    argv = arguments.data();
}

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // The program ends only by "Выход" or by closing the main window, never because its last
    // visible window (the test window, say) was closed.
    setQuitOnLastWindowClosed(false);
    Design::installFontStandIns();
    setStyle(new ProgramStyle(style()->name()));
    setWindowIcon(QIcon(QStringLiteral(":/veloris.png")));
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    ErrorReport::run([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace Veloris
