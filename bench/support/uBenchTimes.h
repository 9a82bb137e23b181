#pragma once
// Timing of repeated runs for the benchmarks.

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

// Milliseconds of each of ARuns runs of AWork, sorted ascending.
inline std::vector<double> SortedTimesMs(int ARuns, const std::function<void()>& AWork) {
    std::vector<double> times;
    for (int i = 0; i < ARuns; ++i) {
        QElapsedTimer t;
        t.start();
        AWork();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times;
}

// The median of ARuns runs of AWork, in milliseconds.
inline double MedianMs(int ARuns, const std::function<void()>& AWork) {
    const std::vector<double> times = SortedTimesMs(ARuns, AWork);
    return times[times.size() / 2];
}
