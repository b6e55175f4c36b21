/* Starts a program and reports how long it took until its window was mapped on the X server, and its
 * resident memory a few seconds later. Usage: mapwatch TITLE-PART SETTLE-SECONDS PROGRAM [ARGS...]
 * Prints "shown_ms=<ms> rss_kb=<kB> tree_kb=<kB of it and its descendants>" and ends the program. */
#define _DEFAULT_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double NowMs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

static int TitleMatches(Display* dpy, Window w, const char* part)
{
    char* name = NULL;
    int match = XFetchName(dpy, w, &name) && name && strstr(name, part);
    if (name)
        XFree(name);
    return match;
}

static long RssKb(pid_t pid);

/* The parent of a process, or -1. */
static pid_t ParentOf(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE* f = fopen(path, "r");
    if (!f)
        return -1;
    int parent = -1;
    /* pid (comm) state ppid: comm may hold blanks, so read past the last ')'. */
    char buffer[512];
    size_t n = fread(buffer, 1, sizeof buffer - 1, f);
    fclose(f);
    buffer[n] = 0;
    char* close = strrchr(buffer, ')');
    if (!close || sscanf(close + 1, " %*c %d", &parent) != 1)
        return -1;
    return parent;
}

/* Resident memory of a process and all its descendants (the browser's helper processes). */
static long TreeRssKb(pid_t root)
{
    long total = 0;
    DIR* proc = opendir("/proc");
    if (!proc)
        return -1;
    struct dirent* entry;
    while ((entry = readdir(proc))) {
        pid_t pid = (pid_t)atoi(entry->d_name);
        if (pid <= 0)
            continue;
        for (pid_t p = pid; p > 1; p = ParentOf(p)) {
            if (p == root) {
                long kb = RssKb(pid);
                if (kb > 0)
                    total += kb;
                break;
            }
        }
    }
    closedir(proc);
    return total;
}

static long RssKb(pid_t pid)
{
    char path[64], line[256];
    long kb = -1;
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE* f = fopen(path, "r");
    if (!f)
        return -1;
    while (fgets(line, sizeof line, f))
        if (sscanf(line, "VmRSS: %ld kB", &kb) == 1)
            break;
    fclose(f);
    return kb;
}

int main(int argc, char** argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: mapwatch TITLE-PART SETTLE-SECONDS PROGRAM [ARGS...]\n");
        return 2;
    }
    const char* part = argv[1];
    const double settle = atof(argv[2]);
    Display* dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "mapwatch: no X display\n");
        return 2;
    }
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    XSync(dpy, False);

    const double start = NowMs();
    pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[3], argv + 3);
        _exit(127);
    }

    double shown = -1;
    while (shown < 0) {
        if (NowMs() - start > 30000) {
            fprintf(stderr, "mapwatch: no window within 30 s\n");
            kill(pid, SIGKILL);
            return 1;
        }
        if (!XPending(dpy)) {
            usleep(200);
            continue;
        }
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type == MapNotify && TitleMatches(dpy, ev.xmap.window, part))
            shown = NowMs() - start;
    }
    usleep((useconds_t)(settle * 1e6));
    printf("shown_ms=%.1f rss_kb=%ld tree_kb=%ld\n", shown, RssKb(pid), TreeRssKb(pid));
    kill(pid, SIGKILL);
    waitpid(pid, NULL, 0);
    XCloseDisplay(dpy);
    return 0;
}
