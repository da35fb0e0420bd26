/*
 * Declares a shared client with a single request, which cancels the time-lapse and reports the
 * reply as text.
 */
#pragma once

#include "link/runner/BaseSocketClient.h"
#include "link/runner/Completion.h"

// Cancels the box's time-lapse job.
class DeleteTimeLapseSocketClient : public BaseSocketClient {
public:
    static DeleteTimeLapseSocketClient& sharedClient();

    void deleteTimeLapse(Completion<QString> completion);

private:
    DeleteTimeLapseSocketClient() = default;
};
