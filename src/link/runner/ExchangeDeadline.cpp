#include "link/runner/ExchangeDeadline.h"

#include <QString>

namespace ExchangeDeadline {

qint64 fixedPartMs(int silenceTimeoutMs) {
    // Read once: the variable is set before the program starts.
    static const qint64 shortened = [] {
        bool ok = false;
        const qint64 ms = qEnvironmentVariable(kFixedPartVariable).toLongLong(&ok);
        return ok && ms > 0 ? ms : 0;
    }();
    return shortened > 0 ? shortened : silenceTimeoutMs + kSlackMs;
}

qint64 transferMs(qint64 bytes) {
    return bytes <= 0 ? 0 : bytes * 1000 / kFloorBytesPerSecond;
}

} // namespace ExchangeDeadline
