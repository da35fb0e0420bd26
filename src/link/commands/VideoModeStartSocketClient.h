#pragma once

#include "link/commands/MovieSwitchClient.h"

// Puts the camera into movie mode.
class VideoModeStartSocketClient : public MovieSwitchClient {
public:
    static VideoModeStartSocketClient& sharedClient();

    void videoModeStart(Completion<QString> completion);

private:
    VideoModeStartSocketClient() = default;
};
