#pragma once

#include <QLoggingCategory>

namespace Veloris {

// Pages the index leaves out and why, the dictionary it could not load: silent unless
// QT_LOGGING_RULES turns it on ("veloris.search.info=true").
Q_DECLARE_LOGGING_CATEGORY(searchLog)

} // namespace Veloris
