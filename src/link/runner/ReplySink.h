#pragma once

#include "link/ZunoError.h"

#include <QtGlobal>
#include <memory>

class ExchangeCancel;

// Takes a reply body piece by piece as it is read, on the link thread, so a
// whole card file is never held in memory. For every exchange that carries a
// sink the runner calls begin() once a success header is accepted, append()
// for each piece of the body, and then exactly one of commit() (the body is
// complete) or abort() (the exchange failed, or the sink did; also when
// begin() never ran). An error a sink returns ends the exchange with that
// error (ZunoErrorCode::SinkFailed by convention); a sink whose commit()
// fails has cleaned up after itself and is not aborted.
class ReplySink {
public:
    virtual ~ReplySink() = default;

    // `announcedSize` is the header's size field, -1 when it gives none.
    virtual OptionalError begin(qint64 announcedSize) = 0;
    virtual OptionalError append(const char* data, qint64 size) = 0;
    // `bodySize`: every byte appended.
    virtual OptionalError commit(qint64 bodySize) = 0;
    virtual void abort() = 0;
    // Ends the sink's exchange when cancelled (ExchangeCancel); none by default.
    virtual std::shared_ptr<ExchangeCancel> cancel() const { return {}; }
};
