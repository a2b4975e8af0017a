#pragma once

#include "checker/finding.h"

#include <QList>
#include <QString>

namespace Veloris {

// The kinds of finding, each with a code that stays the same from version to version, so that a
// pipeline may filter on it and a code-scanning tool may tell one rule from another.
namespace Checks {

struct Check
{
    const char *code;
    Finding::Severity severity;
    const char *summary; // UTF-8
};

const QList<Check> &all();
// The check of a code; nullptr for an unknown one.
const Check *find(const QString &code);

} // namespace Checks

} // namespace Veloris
