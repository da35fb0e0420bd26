#pragma once

#include "link/records/PropertyModel.h"
#include "link/runner/BaseSocketClient.h"
#include "link/runner/Completion.h"

// Reads one camera property by its command number (4001 shooting program,
// 4003 shutter speed, ...), with the brand's reshaping of the reply.
class GetCameraPropertySocketClient : public BaseSocketClient {
public:
    static GetCameraPropertySocketClient& sharedClient();

    void cameraPropertyWithRequestCMD(long number, Completion<PropertyModel> completionBlock);

private:
    GetCameraPropertySocketClient() = default;
};
