/*
 * Waits by running a local QEventLoop that a timer ends, picks order statistics from a sorted copy
 * of the samples, and reads POSIX CPU clocks.
 */
#include "BenchMeasure.h"

#include <ctime>

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>

void runEventsFor(long long ms) {
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(ms), &loop, &QEventLoop::quit);
    loop.exec();
}

bool runUntil(const std::function<bool()>& done, int limitMs) {
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    check.start();
    loop.exec();
    // Asked once more, since the time limit may have ended the loop.
    return done();
}

double quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    // Adding 0.5 before truncating rounds to the nearest index: 10 samples with q = 0.95 give 8.55
    // + 0.5, so index 9, the largest.
    const size_t index = std::min(values.size() - 1, size_t(q * double(values.size() - 1) + 0.5));
    return values[index];
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

namespace {
double secondsOf(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}
} // namespace

double processCpuSeconds() {
    return secondsOf(CLOCK_PROCESS_CPUTIME_ID);
}

double threadCpuSeconds() {
    return secondsOf(CLOCK_THREAD_CPUTIME_ID);
}
