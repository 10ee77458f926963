#include "g_trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool g_trace::enabled_ = false;

void g_trace::start()
{
    const char* value = std::getenv("BRINDLEMOOR_TRACE");
    enabled_ = value != nullptr && value[0] != 0 && std::strcmp(value, "0") != 0;
}

void g_trace::line(const char* format, ...)
{
    if (!enabled_)
        return;
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // One write per line, flushed at once: a reader sees whole lines as they happen.
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
}
