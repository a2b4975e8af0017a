// Linked into every program of the sanitizer build. Leaks are checked as the process exits, after
// the system's libraries have unloaded what they loaded themselves (the GL driver and its LLVM);
// an address inside an unloaded library has no name, so a leak there could neither be read nor
// suppressed by its library. Keeping every library loaded until the exit names them all.

extern "C" int dlclose(void *)
{
    return 0;
}
