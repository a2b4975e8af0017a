#pragma once

namespace Veloris {

// Returns the memory that freed blocks hold to the system, as far as it can.
void giveBackFreedMemory();
// While on, a freed block joins the free blocks beside it at once, and the free end of a thread's
// heap goes back to the system as it is freed: for a build, whose threads' blocks are freed by others.
void mergeFreedBlocksAtOnce(bool merge);

} // namespace Veloris
