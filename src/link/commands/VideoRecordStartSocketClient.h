/*
 * Exposes one shared client whose private constructor keeps other code from creating a second one.
 */
#pragma once

#include "link/commands/MovieSwitchClient.h"

// Starts recording a movie.
class VideoRecordStartSocketClient : public MovieSwitchClient {
public:
    static VideoRecordStartSocketClient& sharedClient();

    void videoRecordStart(Completion<QString> completion);

private:
    VideoRecordStartSocketClient() = default;
};
