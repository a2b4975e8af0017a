// Ends through endProcess with the exit code given as its argument, after writing to standard
// output without a newline. Should the exit-time teardown run, a global object says so.

#include "music/processend.h"

#include <cstdio>
#include <cstdlib>

namespace {

struct Global
{
    ~Global() { std::fputs("torn down", stderr); }
} global;

} // namespace

int main(int argc, char *argv[])
{
    std::fputs("written", stdout);
    endProcess(argc > 1 ? std::atoi(argv[1]) : 0);
}
