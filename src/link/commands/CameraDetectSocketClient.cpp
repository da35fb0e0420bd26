#include "link/commands/CameraDetectSocketClient.h"

#include "link/parse/CameraDetectParse.h"

CameraDetectSocketClient& CameraDetectSocketClient::sharedClient() {
    static CameraDetectSocketClient client;
    return client;
}

void CameraDetectSocketClient::cameraDetect(int flag, Completion<CameraModel> completionBlock) {
    startWith(QStringLiteral("1001"), QString::number(flag),
              [completionBlock = std::move(completionBlock)](std::optional<QByteArray> body,
                                                             OptionalError error) {
                  if (error) {
                      completionBlock(std::nullopt, error);
                  } else if (!body || body->isEmpty()) {
                      completionBlock(std::nullopt, ZunoError{ZunoErrorCode::NoResponse,
                                                              QStringLiteral("No response.")});
                  } else {
                      completionBlock(CameraDetectParse(*body).parseToModel(), std::nullopt);
                  }
              });
}
