#pragma once

#include <QByteArray>
#include <QtGlobal>

// The process's resident memory, on Linux, for the benchmarks that report a
// peak above a baseline.

// kB of a /proc/self/status line ("VmHWM", "VmRSS"); -1 when unknown.
qint64 statusKiB(const QByteArray& name);
// Sets VmHWM back to the current resident size (Linux clear_refs "5");
// false where that is not possible.
bool resetPeak();
