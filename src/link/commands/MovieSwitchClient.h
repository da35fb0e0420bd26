#pragma once

#include "link/runner/BaseSocketClient.h"
#include "link/runner/Completion.h"

// Base of the movie mode and recording commands: their content names the
// camera's brand, "canon" or "nikon", and is empty for any other camera.
class MovieSwitchClient : public BaseSocketClient {
public:
    // Read at each request, so a camera changed within the run is followed.
    static SocketContent brandContent();

protected:
    MovieSwitchClient() = default;
    void sendBrandContent(const QString& code, Completion<QString> completion, Delivery delivery);
};
