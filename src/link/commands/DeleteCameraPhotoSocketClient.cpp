/*
 * Sends the file path under the caller's code; kDeleteCode is not filled in here, so the caller
 * has to pass it.
 */
#include "link/commands/DeleteCameraPhotoSocketClient.h"

DeleteCameraPhotoSocketClient& DeleteCameraPhotoSocketClient::sharedClient() {
    static DeleteCameraPhotoSocketClient client;
    return client;
}

void DeleteCameraPhotoSocketClient::deleteCameraPhoto(long code, const QString& photoPath,
                                                      Completion<QByteArray> completionBlock) {
    startWith(QString::number(code), photoPath, std::move(completionBlock));
}
