/*
 * Sends the record-start request through the inherited sender; its completion is requested on the
 * link thread, so it must not touch widgets.
 */
#include "link/commands/VideoRecordStartSocketClient.h"

#include "link/table/CommandNumbers.h"

VideoRecordStartSocketClient& VideoRecordStartSocketClient::sharedClient() {
    static VideoRecordStartSocketClient client;
    return client;
}

void VideoRecordStartSocketClient::videoRecordStart(Completion<QString> completion) {
    sendBrandContent(QString::number(RequestCode::MovieRecordStart), std::move(completion),
                     Delivery::LinkThread);
}
