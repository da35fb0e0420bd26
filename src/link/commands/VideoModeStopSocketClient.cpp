/*
 * Sends the movie-mode-off request through the inherited sender and asks for completion on the
 * link thread, not the GUI thread.
 */
#include "link/commands/VideoModeStopSocketClient.h"

#include "link/table/CommandNumbers.h"

VideoModeStopSocketClient& VideoModeStopSocketClient::sharedClient() {
    static VideoModeStopSocketClient client;
    return client;
}

void VideoModeStopSocketClient::videoModeStop(Completion<QString> completion) {
    sendBrandContent(QString::number(RequestCode::MovieModeOff), std::move(completion),
                     Delivery::LinkThread);
}
