/*
 * Declares a shared client whose single request ends live view and reports the reply as text.
 */
#pragma once

#include "link/runner/BaseSocketClient.h"
#include "link/runner/Completion.h"

// Switches the camera's live view off.
class EndLiveViewSocketClient : public BaseSocketClient {
public:
    static EndLiveViewSocketClient& sharedClient();

    void endLiveView(Completion<QString> completion);

private:
    EndLiveViewSocketClient() = default;
};
