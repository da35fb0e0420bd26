#pragma once

#include "link/runner/BaseSocketClient.h"
#include "link/runner/Completion.h"

// Tells the camera to keep its pictures on the card (callers use 5015).
class SetCametaSaveToSDCard : public BaseSocketClient {
public:
    static SetCametaSaveToSDCard& sharedClient();

    void setCametaSaveToSDCardCMD(long number, Completion<QByteArray> completionBlock);

private:
    SetCametaSaveToSDCard() = default;
};
