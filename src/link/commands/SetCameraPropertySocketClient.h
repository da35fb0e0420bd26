#pragma once

#include "link/runner/BaseSocketClient.h"
#include "link/runner/Completion.h"

// Sets one camera property to the choice with the camera's index (5003
// shutter speed, ...); index -1 sends the table content unchanged.
class SetCameraPropertySocketClient : public BaseSocketClient {
public:
    static SetCameraPropertySocketClient& sharedClient();

    void setCameraPropertyWithRequestCMD(long number, long index,
                                         Completion<QString> completionBlock);

private:
    SetCameraPropertySocketClient() = default;
};
