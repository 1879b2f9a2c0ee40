#pragma once

#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <vector>

namespace hacendo::bench {

// How long one run of `work` takes, in ms.
inline double Millis(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The fastest of `runs` runs of `work`, in ms; the work is told which run it is.
inline double Best(int runs, const std::function<void(int run)>& work) {
    double fastest = 1e18;
    for (int i = 0; i < runs; ++i)
        fastest = std::min(fastest, Millis([&] { work(i); }));
    return fastest;
}

inline double Best(int runs, const std::function<void()>& work) {
    return Best(runs, [&](int) { work(); });
}

// The median of `runs` runs of `work`, in ms.
inline double Median(int runs, const std::function<void()>& work) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i)
        ms.push_back(Millis(work));
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace hacendo::bench
