#pragma once

#include "link/runner/BaseSocketClient.h"
#include "link/runner/Completion.h"

// Camera summary (1002): the box's description of the camera, used when the
// detection model names no maker.
class CameraSummarySocketClient : public BaseSocketClient {
public:
    static CameraSummarySocketClient& sharedClient();

    void cameraSummary(Completion<QString> completionBlock);

private:
    CameraSummarySocketClient() = default;
};
