#pragma once

#include "link/runner/BaseSocketClient.h"
#include "link/runner/Completion.h"

// Moves the camera's zoom (and focus) position; the position text is the
// brand's "x,y" or "xXy" in camera coordinates.
class SetZoomPositionSocketClient : public BaseSocketClient {
public:
    static SetZoomPositionSocketClient& sharedClient();

    void setZoomPositionWithPosition(const QString& position, Completion<QString> completionBlock);

private:
    SetZoomPositionSocketClient() = default;
};
