#pragma once

#include "link/commands/TakePhotographSocketClient.h"
#include "link/table/CommandNumbers.h"

// The workspace's shutter release (1036). Its reply text is not passed on:
// callers judge success by the absence of an error and by the new-file event.
class TriggerPhotographSocketClient : public TakePhotographSocketClient {
public:
    static TriggerPhotographSocketClient& sharedClient();

protected:
    QString releaseCode() const override { return QString::number(RequestCode::TriggerRelease); }
    RawCompletion releaseCompletion(Completion<QString> completionBlock) const override;

private:
    TriggerPhotographSocketClient() = default;
};
