#pragma once

#include "link/runner/BaseSocketClient.h"
#include "link/runner/Completion.h"

#include <QStringList>

// Fetches the card files that appeared since the last fetch (1027). Only one
// fetch is in flight: a call while one runs is dropped without completing.
// Completes on the GUI thread.
class GetCameraEventSocketClient : public BaseSocketClient {
public:
    static GetCameraEventSocketClient& sharedClient();

    void getCameraEvent(Completion<QStringList> completion);

private:
    GetCameraEventSocketClient() = default;
};
