#pragma once

#include "link/runner/BaseSocketClient.h"
#include "link/runner/Completion.h"
#include "link/table/CommandNumbers.h"

// Deletes a card file (1014); the body is whatever the box answers.
class DeleteCameraPhotoSocketClient : public BaseSocketClient {
public:
    static DeleteCameraPhotoSocketClient& sharedClient();

    static constexpr long kDeleteCode = RequestCode::DeleteFile;

    void deleteCameraPhoto(long code, const QString& photoPath,
                           Completion<QByteArray> completionBlock);

private:
    DeleteCameraPhotoSocketClient() = default;
};
