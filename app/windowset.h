#pragma once

namespace Veloris {

// The program's six windows, each created once and reached through its global reference
// (Form1 … Form6).
namespace WindowSet {

// Creates Form1 … Form6 in this order. Each reference is set before its window's creation handler
// runs; an error in a creation handler is reported and start-up goes on with the next window.
void create();

// Destroys the windows in the same order; no window's close handler runs.
void destroy();

} // namespace WindowSet

} // namespace Veloris
