/*
 * Callers time work as the difference of two nowMs readings and summarise the samples with median.
 */
#pragma once
// Clock and median for the benchmarks.
#include <windows.h>

#include <algorithm>
#include <vector>

inline double nowMs() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return 1000.0 * double(c.QuadPart) / double(f.QuadPart);
}

// Sorts its own copy, keeping the caller's order; an even count gives the upper middle, 3 for {1,
// 2, 3, 4}.
inline double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
}
