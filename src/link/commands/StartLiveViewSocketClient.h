#pragma once

#include "BaseSocketClient.h"
#include "Completion.h"

// Switches the camera's live view on; no error means the camera is in live view.
class StartLiveViewSocketClient : public BaseSocketClient {
public:
    static StartLiveViewSocketClient& sharedClient();

    void startLiveView(Completion<QString> completion);

private:
    StartLiveViewSocketClient() = default;
};
