#include "search/searchlog.h"

Q_LOGGING_CATEGORY(searchLog, "veloris.search", QtWarningMsg)
