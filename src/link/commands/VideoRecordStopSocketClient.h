#pragma once

#include "link/commands/MovieSwitchClient.h"

// Stops recording; completes on the GUI thread, whatever the outcome.
class VideoRecordStopSocketClient : public MovieSwitchClient {
public:
    static VideoRecordStopSocketClient& sharedClient();

    void videoRecordStop(Completion<QString> completion);

private:
    VideoRecordStopSocketClient() = default;
};
