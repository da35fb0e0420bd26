/*
 * Declares a single query with a text result; the version arrives as a string, not as a number.
 */
#pragma once

#include "link/runner/BaseSocketClient.h"
#include "link/runner/Completion.h"

// The box's firmware version (1018), e.g. "2.51".
class FirmWareVersionSocketClient : public BaseSocketClient {
public:
    static FirmWareVersionSocketClient& sharedClient();

    void firmwareVersion(Completion<QString> completionBlock);

private:
    FirmWareVersionSocketClient() = default;
};
