// Watches the screen from outside while it starts a program: prints
//   screen <ms>
// the milliseconds from the start until every given point of the screen shows its given colour
// (each channel within 2), or "screen -1" after 60 s; then ends the program. With --sample <ms>
// instead prints the colours of the points that long after the start, to learn them.
//   bench_screenwatch x,y=rrggbb ... -- program [arguments]
//   bench_screenwatch --sample <ms> x,y ... -- program [arguments]
// Needs nothing of Qt: the watcher must not share the watched program's start-up costs.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Point
{
    int x = 0;
    int y = 0;
    unsigned long colour = 0;
};

double msSince(const timespec &start)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1e3 + (now.tv_nsec - start.tv_nsec) / 1e6;
}

unsigned long pixel(Display *display, int x, int y)
{
    XImage *image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    const unsigned long value = XGetPixel(image, 0, 0) & 0xffffff;
    XDestroyImage(image);
    return value;
}

bool near(unsigned long a, unsigned long b)
{
    for (int shift : {0, 8, 16}) {
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 2)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    int sampleMs = -1;
    std::vector<Point> points;
    int at = 1;
    if (at + 1 < argc && std::strcmp(argv[at], "--sample") == 0) {
        sampleMs = std::atoi(argv[at + 1]);
        at += 2;
    }
    for (; at < argc && std::strcmp(argv[at], "--") != 0; ++at) {
        Point point;
        char colour[7] = {};
        if (std::sscanf(argv[at], "%d,%d=%6s", &point.x, &point.y, colour) < 2) {
            std::fprintf(stderr, "not a point: %s\n", argv[at]);
            return 2;
        }
        point.colour = std::strtoul(colour, nullptr, 16);
        points.push_back(point);
    }
    if (at + 1 >= argc || points.empty()) {
        std::fprintf(stderr, "usage: %s [--sample ms] x,y[=rrggbb] ... -- program [arguments]\n", argv[0]);
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }

    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t child = fork();
    if (child == 0) {
        // Only the watcher's own figures go to its output.
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        execvp(argv[at + 1], argv + at + 1);
        _exit(127);
    }
    if (sampleMs >= 0) {
        usleep(useconds_t(sampleMs) * 1000);
        for (const Point &point : points)
            std::printf("%d,%d=%06lx ", point.x, point.y, pixel(display, point.x, point.y));
        std::printf("\n");
    } else {
        double shown = -1;
        while (msSince(start) < 60000) {
            bool all = true;
            for (const Point &point : points)
                all = all && near(pixel(display, point.x, point.y), point.colour);
            if (all) {
                shown = msSince(start);
                break;
            }
            usleep(2000);
        }
        std::printf("screen %.1f\n", shown);
    }
    std::fflush(stdout);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    return 0;
}
