/*
 * Sends the detection request with the flag as its text content and turns the reply into a camera
 * record. The two capability bit sets are written to the preferences before the completion runs,
 * so a completion that reads them there finds the values of this camera. An error or an empty
 * reply leaves the stored values as they were.
 */
#include "link/commands/CameraDetectSocketClient.h"

#include "base/ZUNODefaults.h"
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
                      // An empty reply becomes an error here, so it cannot overwrite the stored
                      // capabilities.
                      completionBlock(std::nullopt, ZunoError{ZunoErrorCode::NoResponse,
                                                              QStringLiteral("No response.")});
                  } else {
                      CameraModel camera = CameraDetectParse(*body).parseToModel();
                      // Has to come before the move below, which gives the record away.
                      storeCapabilities(camera);
                      completionBlock(std::move(camera), std::nullopt);
                  }
              });
}

void CameraDetectSocketClient::storeCapabilities(const CameraModel& camera) {
    // Stored signed so that the preference store reads every bit pattern back.
    ZUNODefaults::setPropertyStatus(QVariant(static_cast<qlonglong>(camera.propertyStatus())));
    ZUNODefaults::setFunctionStatus(QVariant(static_cast<qlonglong>(camera.functionStatus())));
}
