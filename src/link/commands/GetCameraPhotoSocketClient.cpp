/*
 * Requests one card file from the box by its reported path, either collected for the completion or
 * streamed into a sink. The code a request starts with also decides its reply ceiling, which
 * maxReplyBytes works out from socketCMDCode.
 */
#include "link/commands/GetCameraPhotoSocketClient.h"

GetCameraPhotoSocketClient& GetCameraPhotoSocketClient::sharedClient() {
    static GetCameraPhotoSocketClient client;
    return client;
}

void GetCameraPhotoSocketClient::getCameraPhotoRequestCMD(long code, const QString& photoPath,
                                                          Completion<QByteArray> completionBlock) {
    startWith(QString::number(code), photoPath, std::move(completionBlock));
}

void GetCameraPhotoSocketClient::getCameraFullFile(const QString& photoPath,
                                                   std::shared_ptr<ReplySink> sink,
                                                   StreamCompletion completion) {
    startWith(QString::number(kFullFileCode), photoPath, std::move(sink),
              [completion = std::move(completion)](std::optional<QByteArray>, OptionalError error) {
                  // The caller may pass an empty completion here, so it is tested first; calling
                  // an empty std::function would throw.
                  if (completion)
                      completion(std::move(error));
              });
}

qint64 GetCameraPhotoSocketClient::maxReplyBytes() const {
    // Called while the request is prepared, under the preparation lock.
    return socketCMDCode == QString::number(kThumbnailCode) ? ReplyLimit::kFrame
                                                            : ReplyLimit::kFile;
}
