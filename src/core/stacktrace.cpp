/*
 * Asks glibc for at most 48 frames; with another C library the trace stays empty.
 */
#include "core/stacktrace.h"

#if defined(__GLIBC__)
#include <cstdlib>
#include <execinfo.h>
#endif

StackTrace StackTrace::current(int skipFrames)
{
    StackTrace trace;
#if defined(__GLIBC__)
    void* addresses[48];
    const int count = backtrace(addresses, 48);
    char** symbols = backtrace_symbols(addresses, count);
    if (symbols) {
        // Frame 0 is this function itself, which the default of 1 leaves out.
        for (int i = skipFrames; i < count; ++i)
            trace.m_frames.append(QString::fromLocal8Bit(symbols[i]));
        std::free(symbols);
    }
#else
    Q_UNUSED(skipFrames);
#endif
    return trace;
}
