/*
 * Sends the movie-mode-on request through the inherited sender and asks for completion on the link
 * thread, not the GUI thread.
 */
#include "link/commands/VideoModeStartSocketClient.h"

#include "link/table/CommandNumbers.h"

VideoModeStartSocketClient& VideoModeStartSocketClient::sharedClient() {
    static VideoModeStartSocketClient client;
    return client;
}

void VideoModeStartSocketClient::videoModeStart(Completion<QString> completion) {
    sendBrandContent(QString::number(RequestCode::MovieModeOn), std::move(completion),
                     Delivery::LinkThread);
}
