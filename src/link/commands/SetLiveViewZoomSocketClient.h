#pragma once

#include "link/runner/BaseSocketClient.h"
#include "link/runner/Completion.h"

// Sets the live-view zoom step (0 = no zoom); completes on the GUI thread.
class SetLiveViewZoomSocketClient : public BaseSocketClient {
public:
    static SetLiveViewZoomSocketClient& sharedClient();

    void setLiveViewZoom(long number, Completion<QString> completionBlock);

private:
    SetLiveViewZoomSocketClient() = default;
};
