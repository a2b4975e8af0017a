#pragma once

#include <QList>
#include <QStringView>

namespace Veloris {

// Lines and columns of a text as an editor numbers them: a line ends at LF, at CR LF, or at a CR
// alone (pages saved on old Macintosh systems), and both count from 1.
class LineIndex final
{
public:
    explicit LineIndex(QStringView text);

    struct Position
    {
        int line = 1;
        int column = 1;
    };
    Position at(qsizetype offset) const;

private:
    QList<qsizetype> m_starts; // offset of each line's first character
};

} // namespace Veloris
