#pragma once

#include "link/runner/BaseSocketClient.h"

#include <functional>
#include <optional>

// The network the box is joined to (1104). Never reports an error: a failed
// exchange reads as "joined to none". Keeps the saved-network records in step
// with what the box reports.
class RouterConnectSocketClient : public BaseSocketClient {
public:
    static RouterConnectSocketClient& sharedClient();

    // The network name (empty when none), or nothing when the box's answer is
    // not UTF-8.
    using RouterCompletion = std::function<void(std::optional<QString> ssid)>;
    void getRouterConnectedCompletionBlock(RouterCompletion completionBlock);

    // What the reply means for the saved networks, and the result to report.
    static std::optional<QString> applyReply(const std::optional<QByteArray>& body);

private:
    RouterConnectSocketClient() = default;
};
