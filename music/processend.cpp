#include "music/processend.h"

#include <cstdio>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

void endProcess(int exitCode)
{
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    // The leak check that the sanitizer build makes at a normal exit.
    __lsan_do_leak_check();
#endif
    _exit(exitCode);
}
