/*
 * Requests the card's file list and hands the parsed entries to the completion; a link error is
 * passed on with no list.
 */
#include "link/commands/GetCameraListSocketClient.h"

#include "link/parse/CameraFileListParse.h"
#include "link/table/CommandNumbers.h"

GetCameraListSocketClient& GetCameraListSocketClient::sharedClient() {
    static GetCameraListSocketClient client;
    return client;
}

void GetCameraListSocketClient::getCameraList(Completion<QStringList> completion) {
    startWith(
        QString::number(RequestCode::FileList), std::monostate{},
        [completion = std::move(completion)](std::optional<QByteArray> body, OptionalError error) {
            if (error) {
                completion(std::nullopt, error);
                return;
            }
            // A missing body is parsed as an empty one and reported as a success, not as an error.
            completion(CameraFileListParse::parse(body.value_or(QByteArray())), std::nullopt);
        });
}
