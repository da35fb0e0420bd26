#pragma once

#include "BaseSocketClient.h"
#include "Completion.h"
#include "PropertyModel.h"

// Reads one camera property by its command number (4001 shooting program,
// 4003 shutter speed, ...), with the brand's reshaping of the reply.
class GetCameraPropertySocketClient : public BaseSocketClient {
public:
    static GetCameraPropertySocketClient& sharedClient();

    void cameraPropertyWithRequestCMD(long number, Completion<PropertyModel> completionBlock);

private:
    GetCameraPropertySocketClient() = default;
};
