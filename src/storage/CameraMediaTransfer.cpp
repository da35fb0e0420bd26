#include "CameraMediaTransfer.h"

#include "DeleteCameraPhotoSocketClient.h"
#include "GetCameraPhotoSocketClient.h"

void CameraMediaTransfer::fetchOriginal(const QString& entry, Completion<QByteArray> completion) {
    GetCameraPhotoSocketClient::sharedClient().getCameraPhotoRequestCMD(
        GetCameraPhotoSocketClient::kFullFileCode, entry, std::move(completion));
}

void CameraMediaTransfer::deleteOnCard(const QString& entry, Completion<QByteArray> completion) {
    DeleteCameraPhotoSocketClient::sharedClient().deleteCameraPhoto(
        DeleteCameraPhotoSocketClient::kDeleteCode, entry, std::move(completion));
}
