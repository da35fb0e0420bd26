#include "link/commands/GetVideoImageSocketClient.h"

#include "frames/FrameImageDecoder.h"
#include "frames/YCbCr2rgb.h"
#include "link/table/CameraConfigModel.h"
#include "link/table/CommandNumbers.h"

namespace {

// A refused frame says why; one that does not convert keeps the plain text.
ZunoError conversionError(const QString& why = {}) {
    return ZunoError{ZunoErrorCode::UnknownError,
                     why.isEmpty() ? QStringLiteral("Unknow Error") : why};
}

GetVideoImageSocketClient::Brand currentBrand() {
    if (CameraConfigModel::isCanon())
        return GetVideoImageSocketClient::Brand::Canon;
    if (CameraConfigModel::isNikon())
        return GetVideoImageSocketClient::Brand::Nikon;
    return GetVideoImageSocketClient::Brand::Other;
}

} // namespace

GetVideoImageSocketClient& GetVideoImageSocketClient::sharedClient() {
    static GetVideoImageSocketClient client;
    return client;
}

void GetVideoImageSocketClient::getVideoLiveView(Completion<QImage> completion) {
    startWith(
        QString::number(RequestCode::MovieFrame), {},
        [completion = std::move(completion)](std::optional<QByteArray> body, OptionalError error) {
            if (error) {
                completion(std::nullopt, error);
                return;
            }
            auto [picture, failure] = image(body.value_or(QByteArray()), currentBrand());
            completion(std::move(picture), std::move(failure));
        });
}

std::pair<std::optional<QImage>, OptionalError>
GetVideoImageSocketClient::image(const QByteArray& body, Brand brand) {
    QByteArray file;
    switch (brand) {
    case Brand::Other:
        return {std::nullopt, std::nullopt};
    case Brand::Nikon:
        file = body;
        break;
    case Brand::Canon: {
        std::optional<QByteArray> converted =
            YCbCr2rgb::sharedInstance().liveViewWithVideoImage(body);
        if (!converted)
            return {std::nullopt, conversionError()};
        file = std::move(*converted);
        break;
    }
    }
    FrameImageDecoder::Result decoded = FrameImageDecoder::decode(file);
    if (decoded.image.isNull())
        return {std::nullopt, conversionError(decoded.error)};
    return {std::move(decoded.image), std::nullopt};
}
