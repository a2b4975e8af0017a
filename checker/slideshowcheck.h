#pragma once

#include "checker/finding.h"

namespace Veloris {

class ContentFolder;

// The slide shows of the presentations list: each present and a plain file, and whether this
// desktop has an application to hand them to.
class SlideShowCheck final
{
public:
    SlideShowCheck(ContentFolder &folder, Findings &findings);

    void run(bool machineChecks);

    // The desktop's application for the slide shows' type, as xdg-mime names it; empty for none.
    static QString desktopApplication(const QString &mimeType);

private:
    ContentFolder &m_folder;
    Findings &m_findings;
};

} // namespace Veloris
