#pragma once

#include <QLoggingCategory>

namespace Veloris {

// What the program refuses a page, each kind in a category of its own; all are silent unless
// QT_LOGGING_RULES turns them on ("veloris.page.*.info=true").
Q_DECLARE_LOGGING_CATEGORY(pageRequests)   // requests refused: the network, qrc:, files outside the folder
Q_DECLARE_LOGGING_CATEGORY(pageNavigation) // navigations refused, and addresses handed to the desktop
Q_DECLARE_LOGGING_CATEGORY(pageDialogs)    // a page's boxes passed over or closed
Q_DECLARE_LOGGING_CATEGORY(pageAccess)     // file pickers, permissions, protocol handlers, ended renderers

} // namespace Veloris
