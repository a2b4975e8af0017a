#include "search/searchlog.h"

namespace Veloris {

Q_LOGGING_CATEGORY(searchLog, "veloris.search", QtWarningMsg)

} // namespace Veloris
