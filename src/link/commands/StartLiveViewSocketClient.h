#pragma once

#include "link/runner/BaseSocketClient.h"
#include "link/runner/Completion.h"

// Switches the camera's live view on; no error means the camera is in live view.
class StartLiveViewSocketClient : public BaseSocketClient {
public:
    static StartLiveViewSocketClient& sharedClient();

    void startLiveView(Completion<QString> completion);

private:
    StartLiveViewSocketClient() = default;
};
