#include "content/pagelog.h"

namespace Veloris {

Q_LOGGING_CATEGORY(pageRequests, "veloris.page.requests", QtWarningMsg)
Q_LOGGING_CATEGORY(pageNavigation, "veloris.page.navigation", QtWarningMsg)
Q_LOGGING_CATEGORY(pageDialogs, "veloris.page.dialogs", QtWarningMsg)
Q_LOGGING_CATEGORY(pageAccess, "veloris.page.access", QtWarningMsg)

} // namespace Veloris
