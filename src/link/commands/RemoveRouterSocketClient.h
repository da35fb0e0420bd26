#pragma once

#include "link/runner/BaseSocketClient.h"
#include "link/runner/Completion.h"

// Tells the box to leave the network it joined (1103) and offer its own.
class RemoveRouterSocketClient : public BaseSocketClient {
public:
    static RemoveRouterSocketClient& sharedClient();

    void removeRouterCompletionBlock(Completion<QByteArray> completionBlock);

private:
    RemoveRouterSocketClient() = default;
};
