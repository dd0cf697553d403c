// Timing helpers of the frame benchmarks: the median of several runs and the
// mean time of one frame over a run.
#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace frame_timing {

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The mean time of one call of `frame` over `frames` calls, in ms.
inline double meanMs(int frames, const std::function<void(int)> &frame)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < frames; ++i) {
        frame(i);
    }
    return timer.nsecsElapsed() / 1e6 / frames;
}

} // namespace frame_timing
