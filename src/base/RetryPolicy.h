#pragma once

#include <QtGlobal>

#include <climits>

// How often a failing step is tried and how long to wait before each new
// try. Failures are counted from 1 (the first try failed). The first
// `steadyFailures` failures wait `steadyDelayMs`; from the next one the wait
// starts at `firstBackOffMs` and doubles with each failure up to `maxDelayMs`.
struct RetryPolicy {
    // Tries in all, the first one included; kUnbounded tries for ever.
    static constexpr int kUnbounded = 0;

    int attempts = 1;
    qint64 steadyDelayMs = 0;
    int steadyFailures = INT_MAX;
    qint64 firstBackOffMs = 0;
    qint64 maxDelayMs = 0;

    // `attempts` tries, `delayMs` apart.
    static constexpr RetryPolicy fixed(int attempts, qint64 delayMs) {
        return RetryPolicy{attempts, delayMs, INT_MAX, 0, 0};
    }
    // Tries for ever: `steadyDelayMs` after each of the first `steadyFailures`
    // failures, then from `firstBackOffMs` doubling up to `maxDelayMs`.
    static constexpr RetryPolicy backingOff(int steadyFailures, qint64 steadyDelayMs,
                                            qint64 firstBackOffMs, qint64 maxDelayMs) {
        return RetryPolicy{kUnbounded, steadyDelayMs, steadyFailures, firstBackOffMs, maxDelayMs};
    }

    // The same tries with another steady wait (tests shorten the waits).
    constexpr RetryPolicy withDelay(qint64 delayMs) const {
        RetryPolicy shortened = *this;
        shortened.steadyDelayMs = delayMs;
        return shortened;
    }

    // Whether a step that has failed `failures` times is tried again.
    constexpr bool triesAgainAfter(int failures) const {
        return attempts == kUnbounded || failures < attempts;
    }

    // The wait before the try that follows `failures` failures.
    constexpr qint64 delayAfter(int failures) const {
        if (failures <= steadyFailures)
            return steadyDelayMs;
        qint64 delay = firstBackOffMs;
        for (int doubled = steadyFailures + 1; doubled < failures && delay < maxDelayMs; ++doubled)
            delay *= 2;
        return qMin(delay, maxDelayMs);
    }
};
