/* Times how soon a program's first scene reacts to input, from outside the
 * program, through the X server's test extension: from its own start it looks
 * every 10 ms for a viewable top-level window whose name contains PATTERN;
 * once that window shows something other than one flat colour, and the
 * picture holds for 30 ms (every look within a quarter of FRACTION of the
 * first: a scene that animates a little, as marching figures behind a menu
 * do, still holds, while a first frame replaced at once by the laid-out one
 * does not), that picture is the reference. From then on it sends the input
 * every 30 ms, each held for 20 ms (a click at the given fraction of the
 * window, or a key), and
 * compares the window with the reference. It prints the milliseconds from its
 * start until at least FRACTION of the window's pixels differ from the
 * reference (or -1 after TIMEOUT_MS; the reason goes to standard error: no
 * window, no steady picture, or the largest change seen). Started together
 * with the program by the measuring script, so its start is the program's
 * launch. The name is matched without regard to case.
 *
 * With "none" it sends nothing: the time at which the picture changes on its
 * own, to tell a reaction from a scene that moves on by itself. With FROM_MS
 * the reference is a picture that holds from FROM_MS on: for a program whose
 * first scene moves on by itself (a splash) before it takes input, the scene
 * after it.
 *
 * Usage: input_probe PATTERN click:FX,FY|key:KEYSYM|none [FRACTION] [TIMEOUT_MS] [FROM_MS]
 * Only for the measuring script. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double start_ms;

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static void sleep_until(double ms) {
    double left = ms - now_ms();
    if (left <= 0) return;
    struct timespec t = {(time_t)(left / 1000.0), (long)((left - (long)(left / 1000.0) * 1000.0) * 1e6)};
    nanosleep(&t, NULL);
}

static int ignore_errors(Display *d, XErrorEvent *e) {
    (void)d;
    (void)e;
    return 0;
}

/* The first viewable window below `w` whose name contains `pattern`. */
static Window find(Display *d, Window w, const char *pattern) {
    char *name = NULL;
    XWindowAttributes a;
    if (XFetchName(d, w, &name) && name) {
        int match = strcasestr(name, pattern) != NULL;
        XFree(name);
        if (match && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) return w;
    }
    Window root, parent, *children = NULL;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && !found; ++i) found = find(d, children[i], pattern);
        if (children) XFree(children);
    }
    return found;
}

static XImage *grab(Display *d, Window w, int *width, int *height) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return NULL;
    *width = a.width;
    *height = a.height;
    return XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
}

static int flat(XImage *img) {
    unsigned long first = XGetPixel(img, 0, 0);
    for (int y = 0; y < img->height; y += 4)
        for (int x = 0; x < img->width; x += 4)
            if (XGetPixel(img, x, y) != first) return 0;
    return 1;
}

static double differing(XImage *a, XImage *b) {
    if (a->width != b->width || a->height != b->height) return 1.0;
    long n = 0, total = 0;
    for (int y = 0; y < a->height; y += 2)
        for (int x = 0; x < a->width; x += 2, ++total)
            if (XGetPixel(a, x, y) != XGetPixel(b, x, y)) ++n;
    return total ? (double)n / (double)total : 0.0;
}

int main(int argc, char **argv) {
    start_ms = now_ms();
    if (argc < 3) {
        fprintf(stderr,
                "usage: %s PATTERN click:FX,FY|key:KEYSYM|none [FRACTION] [TIMEOUT_MS] [FROM_MS]\n",
                argv[0]);
        return 2;
    }
    const char *pattern = argv[1];
    double fx = 0.5, fy = 0.5;
    KeySym key = NoSymbol;
    const int none = strcmp(argv[2], "none") == 0;
    if (!none && sscanf(argv[2], "click:%lf,%lf", &fx, &fy) != 2) {
        if (strncmp(argv[2], "key:", 4) != 0 || (key = XStringToKeysym(argv[2] + 4)) == NoSymbol) {
            fprintf(stderr, "input_probe: bad input %s\n", argv[2]);
            return 2;
        }
    }
    const double fraction = argc > 3 ? atof(argv[3]) : 0.2;
    const double timeout = argc > 4 ? atof(argv[4]) : 30000.0;
    const double from = argc > 5 ? atof(argv[5]) : 0.0;
    Display *d = NULL;
    while (!(d = XOpenDisplay(NULL)) && now_ms() - start_ms < timeout) sleep_until(now_ms() + 10);
    if (!d) {
        printf("-1\n");
        return 1;
    }
    XSetErrorHandler(ignore_errors);
    int ev, er, maj, min;
    if (!XTestQueryExtension(d, &ev, &er, &maj, &min)) {
        fprintf(stderr, "input_probe: no XTest on this display\n");
        return 1;
    }
    const KeyCode code = key != NoSymbol ? XKeysymToKeycode(d, key) : 0;
    Window win = 0;
    XImage *reference = NULL, *candidate = NULL;
    double reference_ms = -1.0, largest = 0.0;
    int steady = 0, presses = 0;
    int w = 0, h = 0;
    double tick = now_ms();
    while (now_ms() - start_ms < timeout) {
        tick += 10.0;
        if (!win) win = find(d, DefaultRootWindow(d), pattern);
        if (win) {
            XImage *img = grab(d, win, &w, &h);
            if (img && !reference) {
                if (flat(img) || now_ms() - start_ms < from) {
                    XDestroyImage(img);
                } else if (candidate && differing(candidate, img) < fraction / 4.0) {
                    XDestroyImage(img);
                    if (++steady >= 3) {
                        reference = candidate;
                        reference_ms = now_ms() - start_ms;
                    }
                } else {
                    if (candidate) XDestroyImage(candidate);
                    candidate = img;
                    steady = 0;
                }
            } else if (img) {
                const double diff = differing(reference, img);
                XDestroyImage(img);
                if (diff > largest) largest = diff;
                if (diff >= fraction) {
                    printf("%.0f\n", now_ms() - start_ms);
                    XCloseDisplay(d);
                    return 0;
                }
            }
            // A click or key held for two looks, as a finger or a key is held
            // for a while: pressed and let go at once, both could reach the
            // program in one frame, which a program may take for no press.
            if (reference && !none) {
                const int phase = presses++ % 3;
                if (phase != 1) {
                    const Bool down = phase == 0;
                    if (code) {
                        // Keys go where the focus is: with no window manager
                        // on the display, nobody gives it to the window.
                        if (down) XSetInputFocus(d, win, RevertToParent, CurrentTime);
                        XTestFakeKeyEvent(d, code, down, CurrentTime);
                    } else {
                        if (down) {
                            Window child;
                            int rx = 0, ry = 0;
                            XTranslateCoordinates(d, win, DefaultRootWindow(d), (int)(fx * w),
                                                  (int)(fy * h), &rx, &ry, &child);
                            XTestFakeMotionEvent(d, -1, rx, ry, CurrentTime);
                        }
                        XTestFakeButtonEvent(d, 1, down, CurrentTime);
                    }
                    XFlush(d);
                }
            }
        }
        sleep_until(tick);
    }
    if (!win)
        fprintf(stderr, "input_probe: no window named like %s\n", pattern);
    else if (!reference)
        fprintf(stderr, "input_probe: the picture never held for 30 ms\n");
    else
        fprintf(stderr, "input_probe: reference at %.0f ms; at most %.3f of the picture changed\n",
                reference_ms, largest);
    printf("-1\n");
    XCloseDisplay(d);
    return 1;
}
