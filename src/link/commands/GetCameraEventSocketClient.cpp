#include "link/commands/GetCameraEventSocketClient.h"

#include "base/RunFlags.h"
#include "link/parse/CameraEventListParse.h"
#include "link/runner/LinkLog.h"
#include "link/table/CommandNumbers.h"

GetCameraEventSocketClient& GetCameraEventSocketClient::sharedClient() {
    static GetCameraEventSocketClient client;
    return client;
}

void GetCameraEventSocketClient::getCameraEvent(Completion<QStringList> completion) {
    // Tested and set in one step: two callers on different threads cannot
    // both start a fetch.
    if (!markRunningAPI()) {
        qCInfo(lcLink).noquote() << QStringLiteral(
            "GetCameraEvent is running, so ignore this time.");
        return;
    }
    startWith(
        QString::number(RequestCode::EventList), std::monostate{},
        [this, completion = std::move(completion)](std::optional<QByteArray> body,
                                                   OptionalError error) {
            const QByteArray copy = body.value_or(QByteArray());
            setIsRunningAPI(false);
            if (error) {
                completion(std::nullopt, error);
                return;
            }
            // Further event flags raise no new fetch while this list is handled.
            RunFlags::sharedInstance().setIsPushDownloadImageList(true);
            completion(CameraEventListParse::parse(copy), std::nullopt);
        },
        Delivery::GuiThread);
}
