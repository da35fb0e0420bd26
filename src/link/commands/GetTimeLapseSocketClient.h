#pragma once

#include "link/runner/BaseSocketClient.h"
#include "link/runner/Completion.h"

// Polls the box's time-lapse job; the reply is its progress text. Completes on the GUI thread.
class GetTimeLapseSocketClient : public BaseSocketClient {
public:
    static GetTimeLapseSocketClient& sharedClient();

    void getTimeLapse(Completion<QString> completion);

private:
    GetTimeLapseSocketClient() = default;
};
