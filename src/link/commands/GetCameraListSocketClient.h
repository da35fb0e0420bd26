#pragma once

#include "link/runner/BaseSocketClient.h"
#include "link/runner/Completion.h"

#include <QStringList>

// Lists the files on the card (1038). An empty reply gives nothing rather
// than an empty list.
class GetCameraListSocketClient : public BaseSocketClient {
public:
    static GetCameraListSocketClient& sharedClient();

    void getCameraList(Completion<QStringList> completion);

private:
    GetCameraListSocketClient() = default;
};
