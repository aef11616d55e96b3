/* Counts a program's font searches: loaded with LD_PRELOAD, it passes every FcFontMatch on to fontconfig
 * and appends the family asked for, one line per search, to $ORVANE_FONTCONFIG_ASKS_DIR/asks.<pid> (line
 * by line: WebKit's processes do not always run exit handlers). WebKitGTK searches once per family of a
 * font list for each text size and weight a page draws; a search for a family the machine lacks costs
 * about 1.5 ms of the web process's main thread, a cost of a page's font lists that timing alone hides. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;

static FILE *asks_file(void) {
    static FILE *out;
    static int tried;
    if (tried) return out;
    tried = 1;
    const char *dir = getenv("ORVANE_FONTCONFIG_ASKS_DIR");
    if (!dir) return NULL;
    char path[4096];
    snprintf(path, sizeof path, "%s/asks.%ld", dir, (long)getpid());
    out = fopen(path, "a");
    if (out) setvbuf(out, NULL, _IOLBF, 0);
    return out;
}

FcPattern *FcFontMatch(FcConfig *config, FcPattern *pattern, FcResult *result) {
    typedef FcPattern *(*Match)(FcConfig *, FcPattern *, FcResult *);
    static Match real;
    /* POSIX guarantees dlsym's object pointer converts to a function pointer; ISO C does not say so. */
    if (!real) *(void **)&real = dlsym(RTLD_NEXT, "FcFontMatch");
    FcChar8 *family = NULL;
    /* The first family is the one asked for; fontconfig's substitutions follow it. */
    FcPatternGetString(pattern, FC_FAMILY, 0, &family);
    pthread_mutex_lock(&lock);
    FILE *out = asks_file();
    if (out) fprintf(out, "%s\n", family ? (const char *)family : "(none)");
    pthread_mutex_unlock(&lock);
    return real(config, pattern, result);
}
