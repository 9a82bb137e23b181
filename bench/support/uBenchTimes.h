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

// The value at AShare (0 to 1) of AValues in ascending order, 0.5 the median; 0 without values.
template <typename TValues> double Percentile(TValues AValues, double AShare) {
    if (AValues.empty())
        return 0;
    std::sort(AValues.begin(), AValues.end());
    const size_t count = size_t(AValues.size());
    return AValues[std::min(count - 1, size_t(double(count) * AShare))];
}

template <typename TValues> double Median(TValues AValues) { return Percentile(std::move(AValues), 0.5); }

// The median of ARuns runs of AWork, in milliseconds.
inline double MedianMs(int ARuns, const std::function<void()>& AWork) { return Median(SortedTimesMs(ARuns, AWork)); }
