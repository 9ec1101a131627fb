/* Start-up timer: runs a program and measures the time from its start until its first
 * top-level window is mapped on the X server, and the program's peak resident memory.
 *
 *   map_wait <program> [arguments...]
 *
 * Prints "<milliseconds> <peak RSS in KiB> <on-CPU milliseconds>" on one line: the wall time to
 * the map, and the program's peak memory and processor time (user and system). The program is
 * ended as soon as its window is mapped. Exits 1 when the display cannot be opened, the program cannot be
 * started, or no window is mapped within 20 seconds. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double since(const struct timespec* start)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start->tv_sec) * 1e3 + (now.tv_nsec - start->tv_nsec) / 1e6;
}

/* Waits for a MapNotify of a managed (not override-redirect) child of the root window. */
static int wait_for_map(Display* display, const struct timespec* start, double limit_ms)
{
    const int fd = ConnectionNumber(display);
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect)
                return 1;
        }
        const double left = limit_ms - since(start);
        if (left <= 0)
            return 0;
        struct pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, (int)left + 1) < 0 && errno != EINTR)
            return 0;
    }
}

int main(int argc, char* argv[])
{
    if (argc < 2) {
        fprintf(stderr, "usage: map_wait <program> [arguments...]\n");
        return 1;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "map_wait: cannot open the display\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t child = fork();
    if (child < 0) {
        perror("map_wait: fork");
        return 1;
    }
    if (child == 0) {
        close(ConnectionNumber(display));
        execvp(argv[1], argv + 1);
        perror("map_wait: exec");
        _exit(127);
    }

    const int mapped = wait_for_map(display, &start, 20000.0);
    const double elapsed = since(&start);
    kill(child, SIGKILL);
    int status = 0;
    struct rusage usage;
    if (wait4(child, &status, 0, &usage) < 0) {
        perror("map_wait: wait4");
        return 1;
    }
    XCloseDisplay(display);
    if (!mapped) {
        fprintf(stderr, "map_wait: %s mapped no window within 20 s\n", argv[1]);
        return 1;
    }
    const double cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                       (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    printf("%.2f %ld %.2f\n", elapsed, usage.ru_maxrss, cpu);
    return 0;
}
