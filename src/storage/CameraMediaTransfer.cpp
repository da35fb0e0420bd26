#include "storage/CameraMediaTransfer.h"

#include "link/commands/DeleteCameraPhotoSocketClient.h"
#include "link/commands/GetCameraPhotoSocketClient.h"

void CameraMediaTransfer::fetchOriginal(const QString& entry, Completion<QByteArray> completion) {
    GetCameraPhotoSocketClient::sharedClient().getCameraPhotoRequestCMD(
        GetCameraPhotoSocketClient::kFullFileCode, entry, std::move(completion));
}

void CameraMediaTransfer::deleteOnCard(const QString& entry, Completion<QByteArray> completion) {
    DeleteCameraPhotoSocketClient::sharedClient().deleteCameraPhoto(
        DeleteCameraPhotoSocketClient::kDeleteCode, entry, std::move(completion));
}
