/*
 * Sends the fixed time-lapse state code with empty content and hands the reply on as text through
 * replyTextCompletion.
 */
#include "link/commands/GetTimeLapseSocketClient.h"

#include "link/table/CommandNumbers.h"

GetTimeLapseSocketClient& GetTimeLapseSocketClient::sharedClient() {
    static GetTimeLapseSocketClient client;
    return client;
}

void GetTimeLapseSocketClient::getTimeLapse(Completion<QString> completion) {
    startWith(QString::number(RequestCode::TimeLapseState), {},
              replyTextCompletion(std::move(completion)), Delivery::GuiThread);
}
