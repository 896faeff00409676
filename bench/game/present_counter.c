/* Counts the frames a program puts on screen, from outside the program: loaded
 * with LD_PRELOAD, it wraps the SDL calls that present a frame (SDL 2's
 * SDL_RenderPresent and SDL_GL_SwapWindow, SDL 1.2's SDL_Flip and
 * SDL_UpdateRect(s)) and writes to the file named by PRESENT_LOG
 * "first_ms <ms from load to the first present>" once, then every quarter
 * second "<ms since load> <frames so far>". Calls less than 2 ms apart count as
 * one frame (a frame given as several updated rectangles). Only for the
 * measuring script. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double start_ms;
static unsigned long frames;
static double last_write_ms;
static double last_present_ms = -1000.0;
static FILE *out;

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

__attribute__((constructor)) static void begin(void) {
    start_ms = now_ms();
    const char *path = getenv("PRESENT_LOG");
    if (path) out = fopen(path, "w");
}

static void presented(void) {
    double now = now_ms() - start_ms;
    if (!out) return;
    const int same_frame = now - last_present_ms < 2.0;
    last_present_ms = now;
    if (same_frame) return;
    if (frames++ == 0) {
        fprintf(out, "first_ms %.1f\n", now);
        fflush(out);
    }
    if (now - last_write_ms >= 250.0) {
        last_write_ms = now;
        fprintf(out, "%.1f %lu\n", now, frames);
        fflush(out);
    }
}

#define WRAP(ret, name, params, args)                                        \
    ret name params {                                                        \
        static ret (*next) params;                                           \
        if (!next) next = (ret(*) params)dlsym(RTLD_NEXT, #name);            \
        presented();                                                         \
        return next args;                                                    \
    }
#define WRAP_VOID(name, params, args)                                        \
    void name params {                                                       \
        static void (*next) params;                                          \
        if (!next) next = (void(*) params)dlsym(RTLD_NEXT, #name);           \
        presented();                                                         \
        next args;                                                           \
    }

WRAP_VOID(SDL_RenderPresent, (void *renderer), (renderer))
WRAP_VOID(SDL_GL_SwapWindow, (void *window), (window))
WRAP(int, SDL_Flip, (void *screen), (screen))
WRAP_VOID(SDL_UpdateRect, (void *screen, int x, int y, unsigned w, unsigned h), (screen, x, y, w, h))
WRAP_VOID(SDL_UpdateRects, (void *screen, int n, void *rects), (screen, n, rects))
