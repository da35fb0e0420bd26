#pragma once

#include "link/records/RouterModel.h"
#include "link/runner/BaseSocketClient.h"
#include "link/runner/Completion.h"

#include <QList>

// The networks the box can see (1101), in the box's order.
class GetAllRouterSocketClient : public BaseSocketClient {
public:
    static GetAllRouterSocketClient& sharedClient();

    void getAllRoutersCompletion(Completion<QList<RouterModel>> completionBlock);

private:
    GetAllRouterSocketClient() = default;
};
