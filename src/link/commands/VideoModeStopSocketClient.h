#pragma once

#include "link/commands/MovieSwitchClient.h"

// Takes the camera out of movie mode.
class VideoModeStopSocketClient : public MovieSwitchClient {
public:
    static VideoModeStopSocketClient& sharedClient();

    void videoModeStop(Completion<QString> completion);

private:
    VideoModeStopSocketClient() = default;
};
