#pragma once

#include "link/runner/BaseSocketClient.h"
#include "link/runner/Completion.h"

// Sends a bare code with no content (bulb start/stop 1032/1033, continuous
// start/stop 1034/1035, bulb program 1030/1031). Reports only success or
// failure: the result is always nothing.
class CameraSendCMDClient : public BaseSocketClient {
public:
    static CameraSendCMDClient& sharedClient();

    void cameraSendRequestCMD(long code, Completion<QByteArray> completionBlock);

protected:
    // A bulb stop or a burst answers only once the camera is done.
    int silenceTimeoutMs() const override { return 90000; }

private:
    CameraSendCMDClient() = default;
};
