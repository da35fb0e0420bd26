#pragma once

#include "BaseSocketClient.h"
#include "Completion.h"

// Sets the live-view zoom step (0 = no zoom); completes on the GUI thread.
class SetLiveViewZoomSocketClient : public BaseSocketClient {
public:
    static SetLiveViewZoomSocketClient& sharedClient();

    void setLiveViewZoom(long number, Completion<QString> completionBlock);

private:
    SetLiveViewZoomSocketClient() = default;
};
