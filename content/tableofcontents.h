#pragma once

#include <QString>

#include <optional>
#include <span>

namespace Veloris {

// The textbook's fixed table of contents: 168 entries listed in depth-first pre-order, each with its
// depth in the tree. An entry's position in that order (its absolute index) is its only key.
class TableOfContents final
{
public:
    struct Entry
    {
        int level;
        const char16_t *caption;
    };

    static constexpr int EntryCount = 168;

    static std::span<const Entry> entries();
    static QString caption(int index);
    static int level(int index);
};

// The page file that belongs to an entry: entries 0…125 open pages 1…126, entries 126…167 open
// pages 136…177 (the numbers between are other content). No page for any other index.
std::optional<int> PageNumberForIndex(int index);

} // namespace Veloris
