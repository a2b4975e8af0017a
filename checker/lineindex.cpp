/*
 * Records every line start in one pass, then finds an offset's line by binary search.
 */
#include "checker/lineindex.h"

#include <algorithm>

namespace Veloris {

LineIndex::LineIndex(QStringView text)
{
    m_starts.append(0);
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 == size || text[i + 1] != u'\n')))
            m_starts.append(i + 1);
    }
}

LineIndex::Position LineIndex::at(qsizetype offset) const
{
    const auto next = std::upper_bound(m_starts.begin(), m_starts.end(), offset);
    const auto line = next - m_starts.begin();
    return {int(line), int(offset - m_starts.at(line - 1)) + 1};
}

} // namespace Veloris
