#include "common/freedmemory.h"

#include <QtGlobal>

#include <malloc.h>

namespace Veloris {

void giveBackFreedMemory()
{
    // The many small blocks that a dictionary, a build or the start freed would otherwise stay with the process.
    ::malloc_trim(0);
}

void mergeFreedBlocksAtOnce(bool merge)
{
    // glibc raises the threshold above which the free end of a heap goes back, up to 64 MB, as
    // large blocks are freed; fixed at its first value, it stays there.
    static const bool fixed = ::mallopt(M_TRIM_THRESHOLD, 128 * 1024) == 1;
    Q_UNUSED(fixed);
    // Small blocks freed into glibc's fast bins stay apart from the free end of their thread's
    // heap, which then never goes back (malloc_trim gives back no thread's free end): a build of
    // ten times the sample kept 9 to 50 MB at rest that way, and 7.6 MB without them.
    constexpr int glibcFastBlocks = 64 * sizeof(size_t) / 4;
    ::mallopt(M_MXFAST, merge ? 0 : glibcFastBlocks);
}

} // namespace Veloris
