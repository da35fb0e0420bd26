/*
 * Sends the record-stop request through the inherited sender, asking for GUI thread delivery where
 * the record-start client asks for the link thread.
 */
#include "link/commands/VideoRecordStopSocketClient.h"

#include "link/table/CommandNumbers.h"

VideoRecordStopSocketClient& VideoRecordStopSocketClient::sharedClient() {
    static VideoRecordStopSocketClient client;
    return client;
}

void VideoRecordStopSocketClient::videoRecordStop(Completion<QString> completion) {
    sendBrandContent(QString::number(RequestCode::MovieRecordStop), std::move(completion),
                     Delivery::GuiThread);
}
