#pragma once

// Ends the process once its own objects are gone, leaving out the exit-time teardown of the
// libraries' globals. There, Qt 6.4's PulseAudio engine (QTBUG-125213, mended in later Qt)
// disconnects from the sound server without holding its main loop's lock, racing the loop's own
// thread, and libpulse now and then aborts ("Assertion 'm->io_events_please_scan == 0' failed"):
// a program closed cleanly would end in a crash.
[[noreturn]] void endProcess(int exitCode);
