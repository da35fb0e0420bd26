#pragma once

#include "link/runner/BaseSocketClient.h"
#include "link/runner/Completion.h"

// Hands a time-lapse job to the box, which runs it on its own (code 1015;
// the parameter text comes from TimeLapseParameter).
class AddTimeLapseSocketClient : public BaseSocketClient {
public:
    static AddTimeLapseSocketClient& sharedClient();

    void addTimeLapse(long code, const QString& param, Completion<QString> completionBlock);

private:
    AddTimeLapseSocketClient() = default;
};
