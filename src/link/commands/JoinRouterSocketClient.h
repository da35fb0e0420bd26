#pragma once

#include "link/runner/BaseSocketClient.h"
#include "link/runner/Completion.h"

// Tells the box to join a network (1102). The caller records the network in
// the preferences once the box has answered; this command stores nothing.
class JoinRouterSocketClient : public BaseSocketClient {
public:
    static JoinRouterSocketClient& sharedClient();

    // The password is ignored for an open network (security type 0).
    void joinNewRouterWithSSID(const QString& ssid, int encryptionen, const QString& password,
                               Completion<QByteArray> completionBlock);

    // "name,security,password" in UTF-8, "none" in place of the password
    // for an open network; the security type as an unsigned number.
    static QByteArray joinContent(const QString& ssid, int encryptionen, const QString& password);

protected:
    // The content carries the network password.
    bool logsContent() const override { return false; }

private:
    JoinRouterSocketClient() = default;
};
