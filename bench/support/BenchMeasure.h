#pragma once

#include <functional>
#include <vector>

// What the benchmarks measure with: waiting on this thread's event loop and
// the statistics of their samples.

// Runs the event loop until `done` holds or `limitMs` passes; `done` then.
bool runUntil(const std::function<bool()>& done, int limitMs);
// Runs the event loop for `ms`, sleeping between events:
// processEvents() with a time limit polls without waiting, and a bench
// that measures the processor would count its own spinning.
void runEventsFor(long long ms);

// Processor time used so far by the whole process, and by the calling
// thread, in seconds.
double processCpuSeconds();
double threadCpuSeconds();

// The value at `q` (0 to 1) of the sorted samples, the nearest rank;
// `values` is not empty.
double quantile(std::vector<double> values, double q);
// The middle sample (the upper of the two middle ones for an even count).
double median(std::vector<double> values);
