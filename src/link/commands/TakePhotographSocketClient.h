#pragma once

#include "link/runner/BaseSocketClient.h"
#include "link/runner/Completion.h"
#include "link/table/CommandNumbers.h"

// Releases the shutter (1006) and answers the box's reply text. Starts off the
// caller's thread and completes on the GUI thread.
class TakePhotographSocketClient : public BaseSocketClient {
public:
    static TakePhotographSocketClient& sharedClient();

    void takePhotographWithMode(long mode, Completion<QString> completionBlock);

protected:
    TakePhotographSocketClient() = default;

    virtual QString releaseCode() const { return QString::number(RequestCode::Release); }
    virtual RawCompletion releaseCompletion(Completion<QString> completionBlock) const;

    // The box answers after the exposure: cover 30 s exposures with margin.
    int silenceTimeoutMs() const override { return kReleaseTimeoutMs; }
    static constexpr int kReleaseTimeoutMs = 90000;
};
