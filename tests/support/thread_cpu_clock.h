#pragma once

#include <ctime>

#include <QtGlobal>

// CPU time this thread has used, in microseconds. A check that work stays linear reads this rather than
// the wall clock: on a machine shared with other work the wall clock also counts the waits for a core.
inline qint64 threadCpuMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}
