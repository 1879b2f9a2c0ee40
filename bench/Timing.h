#pragma once

#include <QElapsedTimer>
#include <algorithm>
#include <functional>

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

} // namespace hacendo::bench
